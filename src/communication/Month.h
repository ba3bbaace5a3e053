#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

// The calendar of a communication's month.
namespace communication {

// The Italian names of the months, "Gennaio" first.
const QStringList& monthNames();

// The years a communication can be made for, as decimal texts: from `currentYear` down to 2009
// (none when `currentYear` is earlier).
QStringList yearsUpTo(int currentYear);
// The same years with `year` among them when it is not: a communication stored for a later year
// than the clock's, or before 2009, still shows its own. A number takes its place in the
// descending order; any other text (not written here) comes last; an empty text is not added.
QStringList yearsShowing(int currentYear, const QString& year);

// The year a stored year text stands for: the whole number it begins with, 0 when it begins with
// none or with one beyond any year.
int yearNumber(const QString& year);

// Every day of the month, first to last; `month` counts from 0 for January. None for a month or
// year that is no calendar's.
std::vector<QDate> daysOfMonth(int month, int year);

// The heading of the amount column at the ordinary VAT rate for the month: the rate was 20 %
// until 16 September 2011, 21 % until 30 September 2013 and 22 % from 1 October 2013.
QString ordinaryRateHeading(int month, int year);

} // namespace communication
