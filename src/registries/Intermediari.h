#pragma once

#include "app/WorkingWindow.h"

// The intermediary list (being built).
class Intermediari : public WorkingWindow {
    Q_OBJECT
public:
    static Intermediari* instance();

private:
    friend Intermediari* platform::instanceOf<Intermediari>();
    Intermediari();
};
