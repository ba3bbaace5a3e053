#pragma once

#include <QMainWindow>

#include <functional>

class QMdiArea;

namespace platform {

class Window;

// The program's main window: the one menu bar and the area in which every document window
// lives. Also owns the orderly quit.
class Frame : public QMainWindow {
    Q_OBJECT
public:
    static Frame* instance();
    static bool exists();
    ~Frame() override;
    // Tears the frame down (tests start each case from a fresh one).
    static void destroy();

    QMdiArea* mdiArea() const { return m_mdi; }
    void maximize();

    // The window in front: a modal window when one is shown, otherwise the current document
    // window; nullptr when none.
    Window* frontWindow() const;

    // Quits in order: every open window is asked whether it may close (one refusal stops the
    // quit and the program runs on), the windows close, the close handler runs, and the event
    // loop is asked to end. Returns false when a window refused.
    bool quit();
    bool quitRequested() const { return m_quitRequested; }
    void setCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }
    // Whether quit() ends the running event loop (the program) or only records the request
    // (tests, which run no event loop of their own).
    static void setQuitEndsEventLoop(bool ends);

signals:
    // The window in front changed (activation, opening, closing).
    void frontWindowChanged();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Frame();
    QMdiArea* m_mdi;
    std::function<void()> m_closeHandler;
    bool m_quitRequested = false;
    bool m_quitting = false;
};

} // namespace platform
