/*
 * The constructor turns a mask string into a list of places, each a typed slot or a fixed
 * character, with an upper-case flag. `apply` walks the text along those places, putting in fixed
 * characters and checking each typed one. `MaskValidator` runs `apply` on each edit, replacing the
 * input with the shaped text and moving the cursor with it.
 */
#include "platform/Mask.h"

namespace platform {

Mask::Mask(const QString& mask) : m_mask(mask)
{
    bool upper = false;
    for (QChar c : mask) {
        if (c == QLatin1Char('>')) {
            upper = true;
            continue;
        }
        if (c == QLatin1Char('?') || c == QLatin1Char('9') || c == QLatin1Char('C'))
            m_places.append({c, QChar(), upper});
        else
            m_places.append({QChar(), c, upper});
    }
    // True only when the mask is nothing but '>' characters; then `apply` just upper-cases.
    m_freeUpper = upper && m_places.isEmpty();
}

std::optional<QString> Mask::apply(const QString& text, int* cursor) const
{
    if (m_places.isEmpty())
        return m_freeUpper ? text.toUpper() : text;

    QString out;
    int place = 0;
    for (int i = 0; i < text.size(); ++i) {
        QChar c = text.at(i);
        // Put in the fixed characters that stand before the next typed one.
        while (place < m_places.size() && m_places.at(place).kind.isNull() && c != m_places.at(place).fixed) {
            out += m_places.at(place).fixed;
            if (cursor && *cursor > i)
                ++*cursor;
            ++place;
        }
        if (place >= m_places.size())
            return std::nullopt;
        const Place& p = m_places.at(place);
        if (p.kind == QLatin1Char('?') && !c.isLetter())
            return std::nullopt;
        if (p.kind == QLatin1Char('9') && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return std::nullopt;
        if (p.upper)
            c = c.toUpper();
        out += c;
        ++place;
    }
    return out;
}

MaskValidator::MaskValidator(const QString& mask, QObject* parent) : QValidator(parent), m_mask(mask) {}

QValidator::State MaskValidator::validate(QString& input, int& pos) const
{
    const auto shaped = m_mask.apply(input, &pos);
    if (!shaped)
        return Invalid;
    input = *shaped;
    // The cursor may have been pushed past the end by fixed characters put in.
    pos = std::min<int>(pos, static_cast<int>(input.size()));
    return Acceptable;
}

} // namespace platform
