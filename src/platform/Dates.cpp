/*
 * Formats and reads the program's dd/MM/yyyy dates, and answers today's date from the system clock
 * unless a valid date has been fixed in g_fixedToday.
 */
#include "platform/Dates.h"

#include <QRegularExpression>

namespace platform {

namespace {
QDate g_fixedToday;
}

QString shortDate(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

std::optional<QDate> parseDate(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // QDate takes year, month, day, so "5/3/2013" gives 5 March 2013.
    const QDate date(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QDate Clock::today() { return g_fixedToday.isValid() ? g_fixedToday : QDate::currentDate(); }

void Clock::setToday(const QDate& date) { g_fixedToday = date; }

} // namespace platform
