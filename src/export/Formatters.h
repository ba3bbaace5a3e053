#pragma once

#include <QDate>
#include <QString>

// Field formatters of the telematic file. Every value of the file passes through one of them:
// they fit a text to a fixed width, counting characters, and do nothing else to it (no
// trimming, no change of case, no check that a numeric field holds digits). A text longer than
// its width always keeps its leftmost characters. A width of 0 (or less) gives the empty text.
namespace Module1 {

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

} // namespace Module2
