/*
 * Sends key presses and typed text to whichever window has the keyboard, as a user's keys would
 * arrive. Each key looks up that window again, so a popup opened by one key receives the next.
 * With no such window, a non-fatal test failure is recorded and the remaining keys are dropped.
 */
#include "Keys.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace testsupport {

QWindow* keyboardWindow()
{
    // An open popup takes the keyboard ahead of the active window, so it is asked first.
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->windowHandle();
    QWidget* active = QApplication::activeWindow();
    return active ? active->windowHandle() : nullptr;
}

void pressKey(QKeyCombination key)
{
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
    for (const QChar c : text) {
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

} // namespace testsupport
