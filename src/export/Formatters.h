#pragma once

#include <QDate>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <algorithm>

// Field formatters of the telematic file. Every value of the file passes through one of them:
// they fit a text to a fixed width, counting characters, and do nothing else to it (no
// trimming, no change of case, no check that a numeric field holds digits). A text longer than
// its width always keeps its leftmost characters. A width of 0 (or less) gives the empty text.
namespace Module1 {

// A text fitted to its field without building the field: `before` fill characters, then `text`
// (already cut to the width), then `after` fill characters. The record stream writes it as the
// field itself; each formatter below is its `fit...` twin made into a text. `View` is a
// QStringView, or a QLatin1StringView for a text of one byte per character.
template <typename View>
struct Fitted {
    View text;
    qsizetype before = 0;
    qsizetype after = 0;
    char16_t fill = u' ';

    qsizetype size() const { return before + text.size() + after; }
    QString toString() const
    {
        QString result(size(), Qt::Uninitialized);
        put(reinterpret_cast<char16_t*>(result.data()));
        return result;
    }
    // Puts the field's characters at `out` (of the text's own width, or wider); returns where
    // they end.
    template <typename Char>
    Char* put(Char* out) const
    {
        out = std::fill_n(out, before, static_cast<Char>(fill));
        for (const auto c : text)
            *out++ = static_cast<Char>(unit(c));
        return std::fill_n(out, after, static_cast<Char>(fill));
    }

private:
    static char16_t unit(QChar c) { return c.unicode(); }
    static unsigned char unit(char c) { return static_cast<unsigned char>(c); }
};

// The numeric fields take their fill from a run of fixed length; the widest fields of the file
// (17 and 13 characters) are far below it.
constexpr int kMaxZeros = 90;
constexpr int kMaxSpaces = 81;

template <typename View>
Fitted<View> fitLeft(View text, int width)
{
    if (width <= 0)
        return {};
    if (width <= text.size())
        return {text.first(width)};
    return {text, 0, width - text.size(), u' '};
}

template <typename View>
Fitted<View> fitRight(View text, int width, char16_t fill, int maxFill)
{
    if (width <= 0)
        return {{}, 0, 0, fill};
    if (width <= text.size())
        return {text.first(width), 0, 0, fill};
    return {text, std::min<qsizetype>(width - text.size(), maxFill), 0, fill};
}

inline Fitted<QStringView> fitAN(QStringView text, int width) { return fitLeft(text, width); }
inline Fitted<QStringView> fitNUposiz(QStringView text, int width)
{
    return fitRight(text, width, u'0', kMaxZeros);
}
inline Fitted<QStringView> fitNUnoposiz(QStringView text, int width)
{
    return fitRight(text, width, u' ', kMaxSpaces);
}
inline Fitted<QLatin1StringView> fitAN(QLatin1StringView text, int width)
{
    return fitLeft(text, width);
}
inline Fitted<QLatin1StringView> fitNUnoposiz(QLatin1StringView text, int width)
{
    return fitRight(text, width, u' ', kMaxSpaces);
}

// Alphanumeric field: the text left-aligned, followed by spaces.
QString CampoAN(const QString& text, int width);

// Numeric field of records 0, 1, 9 and of the heads of records 2 and 3: the text
// right-aligned, preceded by zeros (at most 90 of them).
QString CampoNUposiz(const QString& text, int width);

// Date and amount of a day entry of records 2 and 3: the text right-aligned, preceded by
// spaces (at most 81 of them).
QString CampoNUnoposiz(const QString& text, int width);

} // namespace Module1

namespace Module2 {

// The date held by `text` (as `platform::parseDate` reads it, day/month/year) as DDMMYYYY:
// day and month with two digits, the year as its number. The empty text when `text` is not a
// date. A date value goes through `platform::shortDate` first, which the parser reads back.
QString formattadata(const QString& text);
// The same for a date value, as its short date text would give it.
QString formattadata(const QDate& date);
// The same eight digits into `digits`, for a valid date of a four-digit year (1000 to 9999);
// false, with `digits` untouched, for any other date.
bool formattadata(const QDate& date, char (&digits)[8]);

} // namespace Module2
