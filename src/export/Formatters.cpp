#include "export/Formatters.h"

#include "platform/Dates.h"

#include <algorithm>

namespace Module1 {

// A text that already is its field is returned as it is, sharing its characters.
QString CampoAN(const QString& text, int width)
{
    const auto field = fitAN(QStringView(text), width);
    return field.size() == text.size() ? text : field.toString();
}

QString CampoNUposiz(const QString& text, int width)
{
    const auto field = fitNUposiz(QStringView(text), width);
    return field.size() == text.size() ? text : field.toString();
}

QString CampoNUnoposiz(const QString& text, int width)
{
    const auto field = fitNUnoposiz(QStringView(text), width);
    return field.size() == text.size() ? text : field.toString();
}

} // namespace Module1

namespace Module2 {

QString formattadata(const QString& text)
{
    const std::optional<QDate> date = platform::parseDate(text);
    if (!date)
        return {};
    return QStringLiteral("%1%2%3")
        .arg(date->day(), 2, 10, QLatin1Char('0'))
        .arg(date->month(), 2, 10, QLatin1Char('0'))
        .arg(date->year());
}

// The short date writes these years with four digits, which the parser reads back: the result
// is the date's own day, month and year, built here without the round trip.
bool formattadata(const QDate& date, char (&digits)[8])
{
    static const qint64 first = QDate(1000, 1, 1).toJulianDay();
    static const qint64 last = QDate(9999, 12, 31).toJulianDay();
    if (!date.isValid() || date.toJulianDay() < first || date.toJulianDay() > last)
        return false;
    // Day, month and year of the Gregorian calendar, which QDate keeps for these years, worked
    // out directly from the day's number (counted here from 1 March 2000, the start of a
    // 400-year cycle that begins with a leap day's year).
    const qint64 z = date.toJulianDay() - 2451605;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 ofEra = z - era * 146097;
    const qint64 yearOfEra = (ofEra - ofEra / 1460 + ofEra / 36524 - ofEra / 146096) / 365;
    const qint64 dayOfYear = ofEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 monthFromMarch = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    const int month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    const int year = static_cast<int>(2000 + yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    const int values[8] = {day / 10, day % 10, month / 10, month % 10,
                           year / 1000, year / 100 % 10, year / 10 % 10, year % 10};
    for (int i = 0; i < 8; ++i)
        digits[i] = static_cast<char>('0' + values[i]);
    return true;
}

QString formattadata(const QDate& date)
{
    char digits[8];
    if (!formattadata(date, digits))
        return formattadata(platform::shortDate(date));
    return QLatin1StringView(digits, 8).toString();
}

} // namespace Module2
