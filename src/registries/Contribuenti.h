#pragma once

#include "app/WorkingWindow.h"

// The taxpayer list (being built).
class Contribuenti : public WorkingWindow {
    Q_OBJECT
public:
    static Contribuenti* instance();

private:
    friend Contribuenti* platform::instanceOf<Contribuenti>();
    Contribuenti();
};
