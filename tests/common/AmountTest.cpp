#include "common/Amount.h"

#include <gtest/gtest.h>

namespace {

TEST(Amount, IsAWholeNumberOfAtMostThirteenCharacters)
{
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"0", true},
        {"5", true},
        {"-5", true},
        {"007", true},             // kept as typed: a leading zero is no fault
        {"-0", true},
        {"1234567890123", true},   // 13 characters
        {"-123456789012", true},   // 13 with the sign
        {"12345678901234", false}, // 14
        {"-1234567890123", false}, // 14 with the sign
        {"", false},
        {"-", false},
        {"--5", false},
        {"5-", false},
        {"+5", false},
        {" 5", false},
        {"5 ", false},
        {"1,5", false},
        {"1.5", false},
        {"1.000", false},
        {"12abc", false},
        {"a123", false},
        {"1e3", false},
        {"€12", false},
        {"\xd9\xa5", false},       // an Arabic-Indic five: a digit, but not 0-9
        {"\xef\xbc\x95", false},   // a full-width five
    };
    for (const auto& c : cases) {
        EXPECT_EQ(amounts::isValid(QString::fromUtf8(c.text)), c.valid) << '"' << c.text << '"';
        EXPECT_EQ(amounts::isValid(QByteArrayView(c.text)), c.valid) << '"' << c.text << "\" as UTF-8";
    }
}

} // namespace
