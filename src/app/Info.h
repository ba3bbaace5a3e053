#pragma once

#include "platform/Window.h"

#include <QPixmap>

class QLabel;
class QPushButton;

// The about window: picture, version line, a fixed line and "OK".
class Info : public platform::Window {
    Q_OBJECT
public:
    static Info* instance();

    QLabel* ImageWell1;
    QLabel* StaticText1;
    QLabel* StaticText2;
    QPushButton* PushButton1;

    void StaticText1_Open();
    void PushButton1_Action();

protected:
    void openControls() override;
    void Event_Open() override;

private:
    friend Info* platform::instanceOf<Info>();
    Info();
};

// The about picture, read from "quorvelo.jpg" in the resources folder the first time it is
// found, then kept for the run; a null pixmap while it cannot be read.
QPixmap quorvelo();
// Forgets the kept picture (tests).
void resetQuorvelo();
