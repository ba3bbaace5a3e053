#include "export/Formatters.h"

#include "platform/Dates.h"

#include <algorithm>

namespace {

// The numeric fields take their fill from a run of fixed length; the widest fields of the file
// (17 and 13 characters) are far below it.
constexpr int kMaxZeros = 90;
constexpr int kMaxSpaces = 81;

QString rightAligned(const QString& text, int width, QChar fill, int maxFill)
{
    if (width <= 0)
        return {};
    if (width < text.size())
        return text.left(width);
    return QString(std::min(width - static_cast<int>(text.size()), maxFill), fill) + text;
}

} // namespace

namespace Module1 {

QString CampoAN(const QString& text, int width)
{
    if (width <= 0)
        return {};
    if (width < text.size())
        return text.left(width);
    return text + QString(width - text.size(), QLatin1Char(' '));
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

} // namespace Module2
