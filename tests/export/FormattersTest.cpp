#include "export/Formatters.h"

#include "platform/Dates.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Formatter = QString (*)(const QString&, int);

struct FieldCase {
    const char* name;
    Formatter formatter;
    QString text;
    int width;
    QString expected;
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class exportFieldFormatters : public ::testing::TestWithParam<FieldCase> {};

TEST_P(exportFieldFormatters, FitTheTextToTheWidth)
{
    const FieldCase& c = GetParam();
    EXPECT_EQ(c.formatter(c.text, c.width), c.expected);
}

const FieldCase kFieldCases[] = {
    // Alphanumeric: left-aligned, space-filled, a long text keeps its leftmost characters.
    {"AnExact", Module1::CampoAN, u"GRD00"_s, 5, u"GRD00"_s},
    {"AnFilled", Module1::CampoAN, u"ROSSI"_s, 26, u"ROSSI                     "_s},
    {"AnLongFiller", Module1::CampoAN, QString(), 1483, QString(1483, u' ')},
    {"AnCut", Module1::CampoAN, u"ABCDEFGHIJ"_s, 4, u"ABCD"_s},
    {"AnBlanksKept", Module1::CampoAN, u" a "_s, 5, u" a   "_s},
    {"AnAccented", Module1::CampoAN, u"NICOLÒ"_s, 8, u"NICOLÒ  "_s},
    {"AnWidthZero", Module1::CampoAN, u"X"_s, 0, QString()},
    // Numeric of the positional part: right-aligned, zero-filled, cut on the right.
    {"NuExact", Module1::CampoNUposiz, u"27"_s, 2, u"27"_s},
    {"NuFilled", Module1::CampoNUposiz, u"5"_s, 3, u"005"_s},
    {"NuEmpty", Module1::CampoNUposiz, QString(), 8, u"00000000"_s},
    {"NuCutKeepsLeft", Module1::CampoNUposiz, u"123456"_s, 5, u"12345"_s},
    {"NuNoDigitCheck", Module1::CampoNUposiz, u"A1"_s, 4, u"00A1"_s},
    {"NuWidthZero", Module1::CampoNUposiz, u"1"_s, 0, QString()},
    {"NuFillStopsAt90", Module1::CampoNUposiz, u"7"_s, 100, QString(90, u'0') + u"7"_s},
    // Numeric of a day entry: right-aligned, space-filled, cut on the right.
    {"NoposAmount", Module1::CampoNUnoposiz, u"12345"_s, 13, u"        12345"_s},
    {"NoposEmptyAmount", Module1::CampoNUnoposiz, QString(), 13, u"             "_s},
    {"NoposEmptyDate", Module1::CampoNUnoposiz, QString(), 8, u"        "_s},
    {"NoposCutKeepsLeft", Module1::CampoNUnoposiz, u"123456789012345"_s, 13, u"1234567890123"_s},
    {"NoposExact", Module1::CampoNUnoposiz, u"15012013"_s, 8, u"15012013"_s},
    {"NoposWidthZero", Module1::CampoNUnoposiz, u"1"_s, 0, QString()},
    {"NoposFillStopsAt81", Module1::CampoNUnoposiz, u"7"_s, 90, QString(81, u' ') + u"7"_s},
};

INSTANTIATE_TEST_SUITE_P(Telematic, exportFieldFormatters, ::testing::ValuesIn(kFieldCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(exportFormattadata, TurnsADateTextIntoEightDigits)
{
    const std::pair<QString, QString> cases[] = {
        {u"15/03/1970"_s, u"15031970"_s},  // as typed through the mask 99/99/9999
        {u"29/02/2012"_s, u"29022012"_s},
        {u"1/2/2013"_s, u"01022013"_s},
        {QString(), QString()},
        {u"__/__/____"_s, QString()},  // an untouched mask
        {u"ab/cd/efgh"_s, QString()},
        {u"31/02/2013"_s, QString()},
        {u"15/03/70"_s, QString()},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Module2::formattadata(text), expected) << text.toStdString();
}

TEST(exportFormattadata, OfADateValueIsThatOfItsShortDate)
{
    // The date-value form skips the round trip through the short date text; it must give what
    // the round trip gives, also for the years it leaves to it.
    const QDate days[] = {QDate(2013, 1, 2),  QDate(2012, 2, 29), QDate(1000, 1, 1),
                          QDate(9999, 12, 31), QDate(999, 12, 31), QDate(10000, 1, 1),
                          QDate(-5, 3, 4),     QDate()};
    for (const QDate& day : days)
        EXPECT_EQ(Module2::formattadata(day), Module2::formattadata(platform::shortDate(day)))
            << day.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(Module2::formattadata(QDate(2013, 1, 2)), u"02012013"_s);
    EXPECT_EQ(Module2::formattadata(QDate()), QString());
}

TEST(exportFormattadata, AgreesWithTheShortDateOfEveryDay)
{
    // A date value reaches the file through its short date text: every day must come back whole.
    for (QDate day(1999, 12, 25); day <= QDate(2014, 1, 5); day = day.addDays(1)) {
        ASSERT_EQ(Module2::formattadata(platform::shortDate(day)),
                  day.toString(u"ddMMyyyy"_s))
            << day.toString(Qt::ISODate).toStdString();
    }
}

TEST(exportFormattadata, DigitsOfADateValueFollowTheCalendarThroughEveryYearItCarries)
{
    // Every 37th day of the years the file carries, and every day around the end of February of
    // each century (the leap years that are and are not).
    std::vector<QDate> days;
    for (QDate day(1000, 1, 1); day.year() <= 9999; day = day.addDays(37))
        days.push_back(day);
    for (int century = 1000; century <= 9900; century += 100)
        for (QDate day(century, 2, 26); day <= QDate(century, 3, 2); day = day.addDays(1))
            days.push_back(day);
    days.push_back(QDate(9999, 12, 31));
    for (const QDate& day : days) {
        char digits[8];
        ASSERT_TRUE(Module2::formattadata(day, digits)) << day.toString(Qt::ISODate).toStdString();
        ASSERT_EQ(QLatin1StringView(digits, 8), day.toString(u"ddMMyyyy"_s))
            << day.toString(Qt::ISODate).toStdString();
    }
    for (const QDate& day : {QDate(999, 12, 31), QDate(10000, 1, 1), QDate()}) {
        char digits[8];
        EXPECT_FALSE(Module2::formattadata(day, digits)) << day.toJulianDay();
    }
}

} // namespace
