#pragma once

#include "app/WorkingWindow.h"

#include <QString>

class QGroupBox;
class QLabel;
class QPushButton;
struct TaxpayerRecord;

namespace platform {
class ListBox;
class PopupMenu;
class TextField;
} // namespace platform

// The taxpayer form: one taxpayer's code, either a natural person's or a company's data, and
// its places of business in an editable grid. It opens on the taxpayer the list handed over
// (or empty for a new one) and "OK" checks and saves it.
class SchedaContribuenti : public WorkingWindow {
    Q_OBJECT
public:
    static SchedaContribuenti* instance();

    QLabel* StaticText1;
    platform::TextField* efCodFisc;
    QGroupBox* gbPF;
    QLabel* StaticText3;
    platform::TextField* efCognome;
    QLabel* StaticText4;
    platform::TextField* efNome;
    QLabel* StaticText5;
    platform::PopupMenu* pmSesso;
    QLabel* StaticText6;
    platform::TextField* efDataNascita;
    QLabel* StaticText7;
    platform::TextField* efComunePF;
    QLabel* StaticText8;
    platform::TextField* efProvPF;
    QGroupBox* gbPNF;
    QLabel* StaticText2;
    platform::TextField* efDenom;
    QLabel* StaticText9;
    platform::TextField* efComunePNF;
    QLabel* StaticText10;
    platform::TextField* efProvPNF;
    QGroupBox* gbLuoghi;
    platform::ListBox* lbLuoghi;
    QPushButton* bbPiu;
    QPushButton* bbMeno;
    QPushButton* pbAnnulla;
    QPushButton* pbOK;

    void efCodFisc_TextChange();
    void lbLuoghi_Open();
    void lbLuoghi_CellGotFocus(int row, int column);
    bool lbLuoghi_CellKeyDown(int row, int column, const QString& key);
    void lbLuoghi_CellLostFocus(int row, int column);
    void bbPiu_Action();
    void bbMeno_Action();
    void pbAnnulla_Action();
    void pbOK_Action();

protected:
    void openControls() override;
    void Event_Open() override;

    // Row id of the taxpayer's Contribuenti row; 0 for a new taxpayer.
    int idContrib = 0;

private:
    friend SchedaContribuenti* platform::instanceOf<SchedaContribuenti>();
    SchedaContribuenti();

    TaxpayerRecord readControls() const;
    void showRecord(const TaxpayerRecord& record);

    // What the form was opened on, kept so that later hand-overs from the list cannot turn
    // the save to another taxpayer.
    bool m_editsExisting = false;
    QString m_openedCode;
};
