#pragma once

#include "communication/Archive.h"

#include <QString>

#include <vector>

// The checks of a communication before it is stored: its general data when the editor closes,
// and the days of a place when they are saved. Each reports the first failure only.
namespace communication {

// The general data as the editor shows them: what the checks look at.
struct GeneralDataForm {
    bool taxpayerChosen = false;
    bool optionDateEnabled = false;  // adhesion or revocation
    QString optionDateLabel;         // "Data di adesione" / "Data di revoca"
    QString optionDate;
    bool protocolEnabled = false;    // substitute sending
    QString protocol;
    int intermediaryRow = 0;         // 0 direct sending, above 0 an intermediary, -1 none
    int commitmentRow = -1;          // -1 none
    QString commitmentDate;
};

// The message of the first check that fails, or an empty text when all pass.
QString checkGeneralData(const GeneralDataForm& form);

// The index of the first day that fails its check, or -1 when every day passes. A day without
// "AS" needs an amount, and each amount it has must be a whole number the telematic file can
// carry (see amounts::isValid) and not worth 0. Days marked "AS" are not looked at.
int firstFailingDay(const std::vector<DayRow>& days);

// The message for a failing day, naming it as the grid shows it.
QString dayMessage(const QString& shownDate);

// The number a text begins with (blanks first are skipped; a sign, digits, a decimal point and
// an exponent are read as far as they go), 0 when it begins with none.
double leadingNumber(const QString& text);

} // namespace communication
