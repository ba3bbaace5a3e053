#include "platform/Window.h"

#include "platform/Frame.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>

#include <map>

namespace platform {

namespace {
// Every window that is open, in the order of opening; and the one instance of each class.
QList<Window*> g_open;
std::map<std::type_index, Window*> g_instances;

// A document window's title bar learns which of its buttons stands under the pointer only from
// the mouse moves, and takes a press for one on the button it last heard of. A press with no move
// before it (the pointer left standing where it was) then counts for the wrong button or none:
// after the close box asked a question that the user answered with the keyboard, the question
// had taken the pointer away, and the next click on the close box did nothing. Each press is
// therefore preceded by a move to where it lands, as a pointer that moves there would send.
class PressWhereItLands : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* press = static_cast<QMouseEvent*>(event);
            QMouseEvent move(QEvent::MouseMove, press->position(), press->scenePosition(), press->globalPosition(),
                             Qt::NoButton, Qt::NoButton, press->modifiers(), press->pointingDevice());
            QCoreApplication::sendEvent(watched, &move);
        }
        return false;
    }
};
} // namespace

Window::Window(const QString& title, int width, int height, Kind kind) : m_kind(kind)
{
    setWindowTitle(title);
    setFixedSize(width, height);
    g_open.append(this);
    if (m_kind == Kind::Document) {
        m_sub = Frame::instance()->mdiArea()->addSubWindow(
            this, Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                      | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        m_sub->setAttribute(Qt::WA_DeleteOnClose);
        m_sub->setFixedSize(m_sub->sizeHint());
        m_sub->installEventFilter(new PressWhereItLands(m_sub));
    } else {
        // A dialog of the frame stays in front of it and of its document windows; it blocks
        // nothing, so the menu bar stays usable while it is open.
        setParent(Frame::instance(), Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                                         | Qt::WindowMinimizeButtonHint);
        setAttribute(Qt::WA_DeleteOnClose);
    }
}

Window::~Window()
{
    g_open.removeAll(this);
    auto it = g_instances.find(m_type);
    if (it != g_instances.end() && it->second == this)
        g_instances.erase(it);
}

Window* Window::findInstance(std::type_index type)
{
    auto it = g_instances.find(type);
    return it == g_instances.end() ? nullptr : it->second;
}

QList<Window*> Window::openWindows() { return g_open; }

void Window::discardAll()
{
    g_instances.clear();
}

void Window::create(std::type_index type)
{
    m_type = type;
    g_instances[type] = this;
    openControls();
    if (!m_closed)
        Event_Open();
    if (!m_closed)
        Show();
}

void Window::Show()
{
    if (m_closed)
        return;
    if (m_sub) {
        m_sub->show();
        m_sub->raise();
        Frame::instance()->mdiArea()->setActiveSubWindow(m_sub);
    } else {
        if (!isVisible()) {
            // A dialog opens over the middle of the frame (of the screen while the frame is
            // not shown yet: the frame is maximised over it at start).
            QRect area = Frame::instance()->geometry();
            if (!Frame::instance()->isVisible() && QGuiApplication::primaryScreen())
                area = QGuiApplication::primaryScreen()->availableGeometry();
            move(area.center() - QPoint(width() / 2, height() / 2));
        }
        show();
        raise();
        activateWindow();
    }
    emit Frame::instance()->frontWindowChanged();
}

bool Window::Close()
{
    if (m_closed)
        return true;
    if (m_sub)
        m_sub->close();
    else
        QWidget::close();
    return m_closed;
}

void Window::closeWithoutAsking()
{
    if (m_closed)
        return;
    finishClose();
    if (m_sub)
        m_sub->close();
    else
        QWidget::close();
}

void Window::finishClose()
{
    m_closed = true;
    g_open.removeAll(this);
    auto it = g_instances.find(m_type);
    if (it != g_instances.end() && it->second == this)
        g_instances.erase(it);
    Event_Close();
}

void Window::closeEvent(QCloseEvent* event)
{
    if (!m_closed) {
        if (Event_CancelClose()) {
            event->ignore();
            return;
        }
        finishClose();
    }
    event->accept();
    // Closed from code (close() on the window itself), a document window takes its frame in
    // the window area along; closed through the frame, the frame is already closing.
    if (m_sub)
        m_sub->close();
    if (Frame::exists())
        emit Frame::instance()->frontWindowChanged();
}

void Window::setDefaultButton(QAbstractButton* button)
{
    if (auto* previous = qobject_cast<QPushButton*>(m_defaultButton.data()))
        previous->setDefault(false);
    m_defaultButton = button;
    // Drawn as the default button, the one that Return presses.
    if (auto* push = qobject_cast<QPushButton*>(button))
        push->setDefault(true);
}

void Window::setCancelButton(QAbstractButton* button) { m_cancelButton = button; }

void Window::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QAbstractButton* target = enter ? m_defaultButton.data()
                                    : event->key() == Qt::Key_Escape ? m_cancelButton.data() : nullptr;
    // The keypad's Enter carries the keypad modifier; it presses the default button as Return does.
    if (target && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (target->isEnabled())
            target->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace platform
