/*
 * Sends keys and clicks through QTest to the window system's windows. Before each key, pending
 * events run and the target window is looked up again, so a key that opens a menu or dialog sends
 * the next key there.
 */
#include "Input.h"

#include "platform/Window.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace testsupport {

QWindow* keyboardWindow()
{
    // An open popup takes the keys ahead of the window beneath it.
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->windowHandle();
    QWidget* active = QApplication::activeWindow();
    return active ? active->windowHandle() : nullptr;
}

void pressKey(QKeyCombination key)
{
    // A user's keys come one at a time, the program's events handled in between.
    QCoreApplication::processEvents();
    QWindow* window = keyboardWindow();
    if (!window) {
        ADD_FAILURE() << "no window has the keyboard";
        return;
    }
    QTest::keyClick(window, key.key(), key.keyboardModifiers());
}

void pressKeys(std::initializer_list<QKeyCombination> keys)
{
    for (const QKeyCombination key : keys)
        pressKey(key);
}

void typeKeys(const QString& text)
{
    // Characters above 0x7F, such as the Ù of CANTÙ, go as Key_unknown carrying their text; ASCII
    // ones go through keyClick.
    for (const QChar c : text) {
        QCoreApplication::processEvents();
        QWindow* window = keyboardWindow();
        if (!window) {
            ADD_FAILURE() << "no window has the keyboard";
            return;
        }
        // QTest knows the keys of ASCII characters only; others arrive as text without a key.
        if (c.unicode() > 0x7F)
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
        else
            QTest::keyClick(window, c.toLatin1());
    }
}

bool clickCloseBox(const platform::Window* window)
{
    QMdiSubWindow* frame = window->subWindow();
    if (!frame) {
        ADD_FAILURE() << "not a document window";
        return false;
    }
    // The close button where the style draws it in the title bar.
    QStyleOptionTitleBar bar;
    // The option mirrors the frame's flags, state and title so that subControlRect places the
    // button where the style draws it.
    bar.initFrom(frame);
    bar.subControls = QStyle::SC_All;
    bar.titleBarFlags = frame->windowFlags();
    bar.titleBarState = frame->windowState();
    bar.text = frame->windowTitle();
    bar.rect = QRect(0, 0, frame->width(), frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, frame));
    const QRect box = frame->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarCloseButton, frame);
    if (box.isEmpty()) {
        ADD_FAILURE() << "the window has no close box";
        return false;
    }
    // When the click deletes the window, the QPointer turns null, which counts as closed.
    const QPointer<const platform::Window> watched(window);
    QWidget* top = frame->window();
    // The click goes to the top-level window, so the button's centre is mapped from frame
    // coordinates to top-level ones.
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, frame->mapTo(top, box.center()));
    return !watched || watched->isClosed();
}

} // namespace testsupport
