#include "common/Amount.h"

namespace amounts {

bool isValid(const QString& text)
{
    if (text.size() > kMaxLength)
        return false;
    const qsizetype first = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (first == text.size())
        return false;  // empty, or a sign alone
    for (qsizetype i = first; i < text.size(); ++i)
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace amounts
