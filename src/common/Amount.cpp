#include "common/Amount.h"

namespace amounts {

namespace {

// One rule for both forms: a character beyond ASCII is no digit, so the UTF-8 bytes of a valid
// amount are its characters, one each.
template <typename Char>
bool isWholeNumber(const Char* text, qsizetype size)
{
    if (size > kMaxLength)
        return false;
    const qsizetype first = size > 0 && text[0] == Char('-') ? 1 : 0;
    if (first == size)
        return false;  // empty, or a sign alone
    for (qsizetype i = first; i < size; ++i)
        if (text[i] < Char('0') || text[i] > Char('9'))
            return false;
    return true;
}

} // namespace

bool isValid(const QString& text)
{
    return isWholeNumber(reinterpret_cast<const char16_t*>(text.constData()), text.size());
}

bool isValid(QByteArrayView utf8) { return isWholeNumber(utf8.data(), utf8.size()); }

} // namespace amounts
