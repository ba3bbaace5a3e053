/*
 * Validates the stored header texts and each day row before the export writes them, and changes
 * nothing. Numbers count only as plain ASCII decimals: "3" passes for Tipo, "07" fails for its
 * leading zero, and "12" fails Periodo's limit of 11.
 */
#include "export/ExportChecks.h"

#include "common/Amount.h"

using namespace Qt::StringLiterals;

namespace telematic {

namespace {

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// A whole number from 0 to `highest` written as its plain decimal text, as the program stores
// one (an integer column gives its decimal text): no sign, no blank, no leading zero.
bool isNumberUpTo(const QString& text, int highest)
{
    // More than two characters fails at once, so `highest` above 99 could never be reached.
    if (text.isEmpty() || text.size() > 2 || (text.size() == 2 && text[0] == QLatin1Char('0')))
        return false;
    for (const QChar c : text)
        if (!isAsciiDigit(c))
            return false;
    return text.toInt() <= highest;
}

bool isFourDigitYear(const QString& text)
{
    // "0999" fails on its leading zero; "1000" is the smallest year that passes.
    if (text.size() != 4 || text[0] == QLatin1Char('0'))
        return false;
    for (const QChar c : text)
        if (!isAsciiDigit(c))
            return false;
    return true;
}

} // namespace

bool isWritableDate(const QDate& date)
{
    // QDate accepts years outside four digits; these bounds keep only dates that fit a DDMMYYYY
    // field.
    static const QDate first(1000, 1, 1);
    static const QDate last(9999, 12, 31);
    return date.isValid() && date >= first && date <= last;
}

std::optional<HeaderFault> checkHeader(const QString& tipo, const QString& periodo,
                                       const QString& anno)
{
    if (!isNumberUpTo(tipo, 3))
        return HeaderFault{messages::HeaderValue::Tipo, tipo};
    if (!isNumberUpTo(periodo, 11))
        return HeaderFault{messages::HeaderValue::Periodo, periodo};
    if (!isFourDigitYear(anno))
        return HeaderFault{messages::HeaderValue::Anno, anno};
    return std::nullopt;
}

std::optional<DayFault> checkDay(const DayRow& day, bool ventilation)
{
    if (!isWritableDate(day.Data))
        return DayFault{DayFault::Kind::Date, u"Data"_s, day.DataText};
    for (const AmountColumn& column : writtenAmountColumns(ventilation)) {
        const QByteArray& amount = day.*column.amount;
        // An empty amount is not checked and passes.
        if (!amount.isEmpty() && !amounts::isValid(QByteArrayView(amount)))
            return DayFault{DayFault::Kind::Amount, column.name, QString::fromUtf8(amount)};
    }
    return std::nullopt;
}

} // namespace telematic
