#pragma once

#include "export/ExportMessages.h"
#include "export/RecordWriters.h"

#include <QString>

#include <optional>

// What the export checks before it writes a value that the agency would otherwise receive
// broken: a numeric field holding letters, a period or a date whose year is not four digits, an
// amount cut to its field. Each check looks at the values as read and changes nothing.
namespace telematic {

// A value of the header row that records 0 and 9 cannot carry, as stored.
struct HeaderFault {
    messages::HeaderValue value;
    QString stored;
};

// Checks the stored texts of the header's Tipo (0 to 3), Periodo (0 to 11, the month from
// January) and Anno (a year of four digits, 1000 to 9999), in that order: the first that fails,
// or none.
std::optional<HeaderFault> checkHeader(const QString& tipo, const QString& periodo,
                                       const QString& anno);

// A date the file's DDMMYYYY fields can carry: a valid date of a four-digit year.
bool isWritableDate(const QDate& date);

// What of one day row the file cannot carry: its date, or an amount (`column`, the archive's
// column such as "ImpRP"; `stored`).
struct DayFault {
    enum class Kind { Date, Amount };
    Kind kind = Kind::Date;
    QString column;
    QString stored;
};

// Checks one day row as the records of its place would write it: its date first, then each
// non-empty amount in the order of its entries, ImpVV only for records 3 (`ventilation`), an
// "AS" day's amounts too (they are written all the same). The first that fails, or none.
std::optional<DayFault> checkDay(const DayRow& day, bool ventilation);

} // namespace telematic
