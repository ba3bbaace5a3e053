#pragma once

#include "app/WorkingWindow.h"

class QLabel;
class QPushButton;

namespace platform {
class TextField;
}

// The intermediary form: the code and the C.A.F. register number of one intermediary, an
// existing one or a new one.
//
// The form saves to the intermediary it showed when it opened: it keeps its own mode and code,
// whatever the list hands over while it is open.
class SchedaIntermediari : public WorkingWindow {
    Q_OBJECT
public:
    static SchedaIntermediari* instance();

    QLabel* StaticText1;
    QLabel* StaticText2;
    platform::TextField* efCodFisc;
    platform::TextField* efNum;
    QPushButton* pbAnnulla;
    QPushButton* pbOK;

    void pbAnnulla_Action();
    void pbOK_Action();

protected:
    void Event_Open() override;

private:
    friend SchedaIntermediari* platform::instanceOf<SchedaIntermediari>();
    SchedaIntermediari();

    // Whether the form edits an existing intermediary, and that intermediary's code as loaded.
    bool m_editsExisting = false;
    QString m_openedCode;
};
