#pragma once

#include <QString>

// Codice fiscale checks and the popup search shared by the windows.
namespace Module1 {

// True when `code` is a 16-character codice fiscale (capitals and digits) whose last
// character is the right check letter.
bool ControllaCF(const QString& code);

// True when `code` is an 11-digit code whose last digit is the right check digit.
bool ControllaPIVA(const QString& code);

// The integer part of x (toward zero) when x > 0, that integer part minus 1 otherwise.
int intVB(double x);

// Index of the first row whose text begins with `name`; -1 when `name` is empty, the popup
// has no rows or no row begins with it. Works on any popup with count() and itemText(int).
template <class Popup>
int CercaNome(const QString& name, const Popup& popup)
{
    if (name.isEmpty())
        return -1;
    const int rows = popup.count();
    for (int i = 0; i < rows; ++i)
        if (popup.itemText(i).left(name.size()) == name)
            return i;
    return -1;
}

} // namespace Module1
