/*
 * Calendar helpers for a communication's month, without state: Italian month names, the years
 * offered newest first, the number a stored year text stands for, a month's days and the VAT
 * column heading. yearsShowing builds on yearsUpTo and keeps its descending order.
 */
#include "communication/Month.h"

#include "communication/Checks.h"

using namespace Qt::StringLiterals;

namespace communication {

const QStringList& monthNames()
{
    static const QStringList names{u"Gennaio"_s, u"Febbraio"_s, u"Marzo"_s,     u"Aprile"_s,  u"Maggio"_s,   u"Giugno"_s,
                                   u"Luglio"_s,  u"Agosto"_s,   u"Settembre"_s, u"Ottobre"_s, u"Novembre"_s, u"Dicembre"_s};
    return names;
}

QStringList yearsUpTo(int currentYear)
{
    // The daily takings were first sent in 2009.
    constexpr int kFirstYear = 2009;
    QStringList years;
    // For 2011 this gives "2011", "2010", "2009".
    for (int year = currentYear; year >= kFirstYear; --year)
        years << QString::number(year);
    return years;
}

QStringList yearsShowing(int currentYear, const QString& year)
{
    QStringList years = yearsUpTo(currentYear);
    if (year.isEmpty() || years.contains(year))
        return years;
    bool number = false;
    const int value = year.toInt(&number);
    qsizetype at = years.size();
    if (number) {
        at = 0;
        // Stops at the first year not above the value: with years 2025 down to 2009, "2030" goes
        // first and "2005" goes last.
        while (at < years.size() && years.at(at).toInt() > value)
            ++at;
    }
    years.insert(at, year);
    return years;
}

int yearNumber(const QString& year)
{
    const double value = leadingNumber(year);
    constexpr double kLargest = 9999;
    // The cast drops any fraction the number has.
    return value >= -kLargest && value <= kLargest ? static_cast<int>(value) : 0;
}

std::vector<QDate> daysOfMonth(int month, int year)
{
    std::vector<QDate> days;
    if (month < 0 || month > 11)
        return days;
    const QDate first(year, month + 1, 1);
    if (!first.isValid())
        return days;
    // Stops when addDays crosses into the next month: February 2012 gives 29 days.
    for (QDate day = first; day.month() == first.month(); day = day.addDays(1))
        days.push_back(day);
    return days;
}

QString ordinaryRateHeading(int month, int year)
{
    // m counts from 1; month 9 of 2013 is October, so the heading is "Importo 22%".
    const qint64 m = qint64(month) + 1;
    if (year == 2011 && m == 9)
        return u"Imp.20/21%"_s;
    if ((year == 2011 && m >= 10) || year == 2012 || (year == 2013 && m <= 9))
        return u"Importo 21%"_s;
    if ((year == 2013 && m >= 10) || year >= 2014)
        return u"Importo 22%"_s;
    return u"Importo 20%"_s;
}

} // namespace communication
