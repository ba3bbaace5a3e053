#pragma once

#include <QString>

// How a message shows a value read from a file: between guillemets, its control characters
// made visible, and a value too long to read in a message box cut after a readable beginning,
// saying where it was cut. Files the program did not write may hold anything, millions of
// characters included.
namespace texts {

// How many characters of a long value a message shows.
constexpr qsizetype kQuotedLength = 40;

// «value», each control character (a line end, a tab, a NUL...) shown as "¶". A value longer
// than kQuotedLength characters shows its first ones and "…", followed by how long it is:
// «1234567890123456789012345678901234567890…» (i primi 40 di 5.000.000 caratteri).
QString quoted(const QString& value);

// The same without the guillemets and without the length: for a value that stands inside a
// sentence of its own, such as a place's town and address.
QString shortened(const QString& value);

} // namespace texts
