#pragma once

#include <QPointer>
#include <QWidget>

#include <typeindex>

class QAbstractButton;
class QMdiSubWindow;

namespace platform {

// Base of every window of the program.
//
// Each window class has at most one open instance (see `instanceOf`). Creating a window
// builds its controls in their designed state (the constructor), then runs the controls'
// open events (`openControls`), then the window's own `Event_Open`, then shows the window.
// A window that closes itself during that sequence is not shown, and `Show` on it does nothing.
//
// Document windows live in the frame's window area at a fixed size; a movable modal window is a
// dialog that stays in front of the frame and its document windows without blocking anything:
// the menu bar and the other windows stay usable while it is open.
class Window : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Document, MovableModal };

    ~Window() override;

    // Brings the window to the front (showing it first when it is hidden).
    void Show();
    // Closes the window as its close box does; false when the window refused.
    bool Close();
    bool isClosed() const { return m_closed; }
    bool isModalWindow() const { return m_kind == Kind::MovableModal; }
    QMdiSubWindow* subWindow() const { return m_sub; }

    // The default button is pressed by Return (and the keypad's Enter) and drawn as the default
    // button; the cancel button is pressed by Escape.
    void setDefaultButton(QAbstractButton* button);
    void setCancelButton(QAbstractButton* button);

    // Menu update while this window is in front; by default it changes nothing.
    virtual void Event_EnableMenuItems() {}

    // Used by the frame.
    static QList<Window*> openWindows();
    static void discardAll();
    bool refusesToClose() { return Event_CancelClose(); }
    void closeWithoutAsking();
    void activated() { Event_Activate(); }

    template <class T>
    friend T* instanceOf();
    template <class T>
    friend T* openInstanceOf();

protected:
    Window(const QString& title, int width, int height, Kind kind = Kind::Document);

    // The controls' open events, run before the window's own open event.
    virtual void openControls() {}
    virtual void Event_Open() {}
    virtual void Event_Close() {}
    // True refuses the close (and stops a quit).
    virtual bool Event_CancelClose() { return false; }
    virtual void Event_Activate() {}

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static Window* findInstance(std::type_index type);
    void create(std::type_index type);
    void finishClose();

    Kind m_kind;
    QMdiSubWindow* m_sub = nullptr;
    QPointer<QAbstractButton> m_defaultButton;
    QPointer<QAbstractButton> m_cancelButton;
    std::type_index m_type = typeid(Window);
    bool m_closed = false;
};

// The open window of class T, or a new one, created and shown.
template <class T>
T* instanceOf()
{
    if (Window* open = Window::findInstance(typeid(T)))
        return static_cast<T*>(open);
    T* window = new T();
    static_cast<Window*>(window)->create(typeid(T));
    return window;
}

// The open window of class T, or nullptr when none is open; creates nothing.
template <class T>
T* openInstanceOf()
{
    return static_cast<T*>(Window::findInstance(typeid(T)));
}

} // namespace platform
