#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace platform {

// The short date text shown and typed everywhere: "dd/MM/yyyy" whatever the locale, so the
// masks "99/99/9999" and the four-digit years of the telematic file always agree with it.
QString shortDate(const QDate& date);

// Reads a date written d/m/yyyy (one- or two-digit day and month, four-digit year). Only real
// calendar dates are accepted: 31/02/2013, letters or a two-digit year give nothing.
std::optional<QDate> parseDate(const QString& text);

// The current date. Tests fix it with `setToday`; an invalid date restores the system clock.
class Clock {
public:
    static QDate today();
    static void setToday(const QDate& date);
};

} // namespace platform
