#include "common/Amount.h"

namespace amounts {

namespace {

// One rule for both forms: a character beyond ASCII is no digit, so the UTF-8 bytes of a valid
// amount are its characters, one each.
template <typename Text, typename Char>
bool isWholeNumber(const Text& text, Char minus, Char zero, Char nine)
{
    if (text.size() > kMaxLength)
        return false;
    const qsizetype first = !text.isEmpty() && text[0] == minus ? 1 : 0;
    if (first == text.size())
        return false;  // empty, or a sign alone
    for (qsizetype i = first; i < text.size(); ++i)
        if (text[i] < zero || text[i] > nine)
            return false;
    return true;
}

} // namespace

bool isValid(const QString& text)
{
    return isWholeNumber(text, QLatin1Char('-'), QLatin1Char('0'), QLatin1Char('9'));
}

bool isValid(QByteArrayView utf8) { return isWholeNumber(utf8, '-', '0', '9'); }

} // namespace amounts
