/*
 * Checks that dates are written as day/month/four-digit year, that parsing accepts only real dates
 * in that form, that every formatted day parses back to itself, and that the clock can be pinned
 * to a day and released.
 */
#include "platform/Dates.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(Dates, ShortDateIsDayMonthFourDigitYear)
{
    EXPECT_EQ(platform::shortDate(QDate(2011, 9, 7)), QStringLiteral("07/09/2011"));
    // An invalid date formats as an empty string.
    EXPECT_EQ(platform::shortDate(QDate()), QString());
}

TEST(Dates, ParseAcceptsExactlyValidDayMonthYear)
{
    const struct {
        const char* text;
        QDate expected;
    } cases[] = {
        {"07/09/2011", QDate(2011, 9, 7)},
        {"7/9/2011", QDate(2011, 9, 7)},
        {"29/02/2012", QDate(2012, 2, 29)},
        {"31/12/1999", QDate(1999, 12, 31)},
        {"29/02/2013", QDate()},
        {"31/02/2013", QDate()},
        {"00/01/2013", QDate()},
        {"01/13/2013", QDate()},
        {"01/01/13", QDate()},
        {"aa/01/2013", QDate()},
        {"01-01-2013", QDate()},
        {" 01/01/2013", QDate()},
        {"", QDate()},
    };
    for (const auto& c : cases) {
        const auto parsed = platform::parseDate(QString::fromLatin1(c.text));
        // value_or maps a rejected text to an invalid QDate, so rejections compare equal to the
        // expected QDate().
        EXPECT_EQ(parsed.value_or(QDate()), c.expected) << c.text;
    }
}

TEST(Dates, ShortDateParsesBackToTheSameDay)
{
    // Walks every day of 2009, covering each month's length and single-digit days and months.
    for (QDate d(2009, 1, 1); d < QDate(2010, 1, 1); d = d.addDays(1))
        ASSERT_EQ(platform::parseDate(platform::shortDate(d)), d);
}

TEST(Dates, ClockCanBeFixed)
{
    platform::Clock::setToday(QDate(2013, 5, 4));
    EXPECT_EQ(platform::Clock::today(), QDate(2013, 5, 4));
    // An invalid date releases the pinned day, so today() follows the system date again.
    platform::Clock::setToday(QDate());
    EXPECT_EQ(platform::Clock::today(), QDate::currentDate());
}

} // namespace
