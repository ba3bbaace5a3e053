#include "export/Formatters.h"

#include "platform/Dates.h"

#include <algorithm>

namespace {

// The numeric fields take their fill from a run of fixed length; the widest fields of the file
// (17 and 13 characters) are far below it.
constexpr int kMaxZeros = 90;
constexpr int kMaxSpaces = 81;

// The text with `before` fill characters in front and `after` behind, in one allocation.
QString filled(const QString& text, qsizetype before, qsizetype after, QChar fill)
{
    QString result(before + text.size() + after, Qt::Uninitialized);
    QChar* out = result.data();
    std::fill_n(out, before, fill);
    std::copy_n(text.constData(), text.size(), out + before);
    std::fill_n(out + before + text.size(), after, fill);
    return result;
}

QString rightAligned(const QString& text, int width, QChar fill, int maxFill)
{
    if (width <= 0)
        return {};
    if (width <= text.size())
        return width == text.size() ? text : text.left(width);
    return filled(text, std::min(width - static_cast<int>(text.size()), maxFill), 0, fill);
}

} // namespace

namespace Module1 {

QString CampoAN(const QString& text, int width)
{
    if (width <= 0)
        return {};
    if (width <= text.size())
        return width == text.size() ? text : text.left(width);
    return filled(text, 0, width - text.size(), QLatin1Char(' '));
}

QString CampoNUposiz(const QString& text, int width)
{
    return rightAligned(text, width, QLatin1Char('0'), kMaxZeros);
}

QString CampoNUnoposiz(const QString& text, int width)
{
    return rightAligned(text, width, QLatin1Char(' '), kMaxSpaces);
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

QString formattadata(const QDate& date)
{
    // The short date writes these years with four digits, which the parser reads back: the
    // result is the date's own day, month and year, built here without the round trip.
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    if (!date.isValid() || year < 1000 || year > 9999)
        return formattadata(platform::shortDate(date));
    const int digits[8] = {day / 10, day % 10, month / 10, month % 10,
                           year / 1000, year / 100 % 10, year / 10 % 10, year % 10};
    QString text(8, Qt::Uninitialized);
    QChar* out = text.data();
    for (int i = 0; i < 8; ++i)
        out[i] = QLatin1Char(static_cast<char>('0' + digits[i]));
    return text;
}

} // namespace Module2
