#include "platform/Frame.h"

#include "platform/Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>

namespace platform {

namespace {
QPointer<Frame> g_frame;
bool g_quitEndsEventLoop = true;
} // namespace

Frame::Frame() : m_mdi(new QMdiArea(this))
{
    setWindowTitle(QStringLiteral("Quorvel"));
    setCentralWidget(m_mdi);
    resize(1024, 768);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (sub)
            if (auto* window = qobject_cast<Window*>(sub->widget()))
                window->activated();
        emit frontWindowChanged();
    });
}

Frame::~Frame()
{
    // After this body the widget's own destruction hides the window area, which then reports
    // its window as deactivated; by then the object is no longer a Frame, so nothing of the
    // area may reach it any more.
    disconnect(m_mdi, nullptr, this, nullptr);
}

Frame* Frame::instance()
{
    if (!g_frame)
        g_frame = new Frame;
    return g_frame;
}

bool Frame::exists() { return !g_frame.isNull(); }

void Frame::destroy()
{
    Window::discardAll();
    delete g_frame.data();
}

void Frame::maximize()
{
    // Without a window manager (a bare X server) the maximised state alone does nothing.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    showMaximized();
}

Window* Frame::frontWindow() const
{
    for (Window* window : Window::openWindows())
        if (window->isModalWindow() && window->isVisible())
            return window;
    if (QMdiSubWindow* sub = m_mdi->currentSubWindow())
        if (auto* window = qobject_cast<Window*>(sub->widget()); window && !window->isClosed())
            return window;
    return nullptr;
}

void Frame::setQuitEndsEventLoop(bool ends) { g_quitEndsEventLoop = ends; }

bool Frame::quit()
{
    if (m_quitting)
        return true;
    const QList<Window*> windows = Window::openWindows();
    for (Window* window : windows)
        if (window->refusesToClose())
            return false;
    m_quitting = true;
    for (Window* window : windows)
        window->closeWithoutAsking();
    if (m_closeHandler)
        m_closeHandler();
    m_quitRequested = true;
    if (g_quitEndsEventLoop)
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    return true;
}

void Frame::closeEvent(QCloseEvent* event)
{
    // The frame's own close box quits the program like the quit command.
    if (m_quitRequested || quit())
        event->accept();
    else
        event->ignore();
}

} // namespace platform
