#pragma once

#include "app/WorkingWindow.h"

class QLabel;
class QPushButton;

namespace platform {
class Label;
class ProgressBar;
class TextField;
} // namespace platform

// The export window: the user picks a communication archive and the name of the telematic
// file, then "Esporta" writes the file, showing the record under way and the progress.
//
// The two fields are filled only by the "Sfoglia..." buttons. A successful export closes the
// window; one that cannot be done says why and leaves the window as it was, ready for another
// try.
class Esporta : public WorkingWindow {
    Q_OBJECT
public:
    static Esporta* instance();

    QLabel* StaticText1;
    platform::TextField* efArchivio;
    QPushButton* pbSfoglia1;
    QLabel* StaticText2;
    platform::TextField* efFileTel;
    QPushButton* pbSfoglia2;
    QPushButton* pbEsporta;
    platform::Label* stStato;
    platform::ProgressBar* ProgressBar1;

    void efArchivio_TextChange();
    void pbSfoglia1_Action();
    void efFileTel_TextChange();
    void pbSfoglia2_Action();
    void pbEsporta_Action();

private:
    friend Esporta* platform::instanceOf<Esporta>();
    Esporta();

    void enableEsporta();
    // Back to the designed status line and bar, once an export has stopped.
    void clearProgress();

    // The archive and the telematic file chosen; empty until chosen. A dialog cancelled later
    // keeps the earlier choice.
    QString Arch;
    QString FileTelem;
};
