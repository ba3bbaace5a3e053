#pragma once

#include <QByteArrayView>
#include <QString>

// What an amount of takings may look like: the amount field of the telematic file is numeric
// and 13 characters wide, and an amount goes into it exactly as it was typed. The editor's day
// check and the export hold every amount to this one rule.
namespace amounts {

// The width of the amount field of a day entry.
constexpr qsizetype kMaxLength = 13;

// A whole number as the file takes it: an optional leading "-", then one or more digits 0-9,
// nothing else (no blanks, no "+", no decimal point or comma), at most kMaxLength characters in
// all.
bool isValid(const QString& text);
// The same for a text given as its UTF-8 bytes.
bool isValid(QByteArrayView utf8);

} // namespace amounts
