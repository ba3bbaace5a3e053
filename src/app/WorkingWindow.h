#pragma once

#include "platform/Window.h"

// A window in which the user works on the registries or a communication. While one is in
// front, the five commands that open working windows are unavailable.
class WorkingWindow : public platform::Window {
    Q_OBJECT
public:
    void Event_EnableMenuItems() override;

protected:
    using platform::Window::Window;
};
