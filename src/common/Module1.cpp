/*
 * Checks two fixed-length codes by recomputing their check character. ControllaCF turns the first
 * 15 characters into values by position and turns the sum into a letter. ControllaPIVA adds the
 * odd-position digits and the doubled even-position digits, then turns the sum into a digit, using
 * intVB to round down.
 */
#include "common/Module1.h"

#include <QRegularExpression>

#include <cmath>

namespace Module1 {

namespace {

// Value of each letter at an odd position: the letter, then its value in two digits.
const QLatin1String kOddTable("A01B00C05D07E09F13G15H17I19J21K02L04M18N20O11P03Q06R08S12T14U16V10W22X25Y24Z23");

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

} // namespace

bool ControllaCF(const QString& code)
{
    static const QRegularExpression outsideClass(QStringLiteral("[^A-Z0-9]"));
    const bool foreignCharacter = code.contains(outsideClass);
    if (code.size() != 16 || foreignCharacter)
        return false;

    int sum = 0;
    for (int position = 1; position <= 15; ++position) {
        QChar c = code.at(position - 1);
        if (position % 2 == 0) {
            // At even positions a digit counts its own value and a letter counts its distance from
            // 'A', so 'C' adds 2.
            sum += isDigit(c) ? c.unicode() - '0' : c.unicode() - 65;
        } else {
            // Mapping a digit to a letter lets one table serve both kinds of character.
            if (isDigit(c))
                c = QChar(c.unicode() + 17); // '0' reads as 'A', ..., '9' as 'J'
            const int at = QString(kOddTable).indexOf(c);
            sum += QStringView(QString(kOddTable)).mid(at + 1, 2).toInt();
        }
    }
    // The remainder picks the letter: a sum of 53 gives 53 % 26 = 1, so 'B'.
    const QChar expected(65 + sum % 26);
    return code.at(15) == expected;
}

int intVB(double x)
{
    const int whole = static_cast<int>(std::trunc(x));
    // Zero also takes the minus-one branch: a sum of 0 in ControllaPIVA gives intVB(0) = -1 and c
    // = 10, and then 10 - 10 = 0.
    return x > 0 ? whole : whole - 1;
}

bool ControllaPIVA(const QString& code)
{
    static const QRegularExpression nonDigit(QStringLiteral("[^0-9]"));
    const bool foreignCharacter = code.contains(nonDigit);
    if (code.size() != 11 || foreignCharacter)
        return false;

    auto digit = [&code](int position) { return code.at(position - 1).unicode() - '0'; };
    int sum = 0;
    // Pairs positions (1,2) to (9,10). A doubled digit over 9 loses 9, so 7 becomes 14 and then 5.
    for (int i = 1; i <= 9; i += 2) {
        sum += digit(i);
        const int doubled = 2 * digit(i + 1);
        sum += doubled > 9 ? doubled - 9 : doubled;
    }
    int c = sum - 10 * intVB(sum / 10.0);
    if (c != 0)
        c = 10 - c;
    return digit(11) == c;
}

} // namespace Module1
