#include "communication/Checks.h"

#include "common/Amount.h"
#include "platform/Dates.h"

using namespace Qt::StringLiterals;

namespace communication {

namespace {

// Exactly ten characters are required, so a shorter form that parseDate would accept still fails.
bool isDateOfTenCharacters(const QString& text) { return text.size() == 10 && platform::parseDate(text); }

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

} // namespace

QString checkGeneralData(const GeneralDataForm& f)
{
    if (!f.taxpayerChosen)
        return u"Non è stato scelto alcun contribuente!"_s;
    if (f.optionDateEnabled && !isDateOfTenCharacters(f.optionDate))
        return u"Non è stata indicata correttamente la "_s + f.optionDateLabel + u'!';
    // An enabled protocol field must hold exactly 17 characters, so an empty one fails too.
    if (f.protocolEnabled && f.protocol.size() != 17)
        return u"Non è stato indicato correttamente il protocollo da sostituire!"_s;
    // Row 0 is direct sending and -1 is no row, so only rows above 0 need a commitment and its
    // date.
    const bool intermediary = f.intermediaryRow > 0;
    if (intermediary && f.commitmentRow < 0)
        return u"Non è stato indicato il tipo dell'impegno!"_s;
    if (intermediary && !isDateOfTenCharacters(f.commitmentDate))
        return u"Non è stato indicata correttamente la data dell'impegno!"_s;
    return {};
}

int firstFailingDay(const std::vector<DayRow>& days)
{
    for (size_t i = 0; i < days.size(); ++i) {
        const DayRow& day = days[i];
        if (day.absent)
            continue;
        bool anyAmount = false;
        for (const QString& amount : day.amounts) {
            if (amount.isEmpty())
                continue;
            anyAmount = true;
            // The file takes an amount as typed, so it must already be a whole number that fits
            // its field.
            if (!amounts::isValid(amount) || leadingNumber(amount) == 0)
                return static_cast<int>(i);
        }
        // A day that is not absent and has all seven amounts empty fails as well.
        if (!anyAmount)
            return static_cast<int>(i);
    }
    return -1;
}

QString dayMessage(const QString& shownDate) { return u"Controllare il giorno "_s + shownDate; }

double leadingNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    qsizetype digits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i)
        ++digits;
    if (i < text.size() && text[i] == u'.')
        for (++i; i < text.size() && isDigit(text[i]); ++i)
            ++digits;
    // A sign or a point with no digits, such as "-." or ".e5", gives 0, and the exponent is never
    // looked at.
    if (digits == 0)
        return 0;
    // An exponent counts only when digits follow it.
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype e = i + 1;
        if (e < text.size() && (text[e] == u'-' || text[e] == u'+'))
            ++e;
        if (e < text.size() && isDigit(text[e])) {
            for (i = e; i < text.size() && isDigit(text[i]); ++i) {
            }
        }
    }
    // Only the scanned prefix is converted: " -12.5e3x" becomes "-12.5e3", which gives -12500, and
    // "1e" stops before the 'e' and gives 1.
    return text.mid(start, i - start).toDouble();
}

} // namespace communication
