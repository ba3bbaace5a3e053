#pragma once

#include "app/WorkingWindow.h"

class QLabel;
class QPushButton;

namespace platform {
class PopupMenu;
}

// The new-communication window: the user picks a taxpayer, a month and a year, then names the
// archive file; the window hands them to the application object, opens the communication editor
// on them and closes.
class CreaComunicazione : public WorkingWindow {
    Q_OBJECT
public:
    static CreaComunicazione* instance();

    QLabel* StaticText1;
    platform::PopupMenu* pmContrib1;
    QLabel* stPeriodo1;
    platform::PopupMenu* pmMese1;
    platform::PopupMenu* pmAnno1;
    QPushButton* PushButton1;
    QPushButton* PushButton2;

    void pmContrib1_Open();
    void pmMese1_Open();
    void pmAnno1_Open();
    void PushButton1_Action();
    void PushButton2_Action();

protected:
    void openControls() override;

private:
    friend CreaComunicazione* platform::instanceOf<CreaComunicazione>();
    CreaComunicazione();
};
