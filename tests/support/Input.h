#pragma once

#include <QKeyCombination>
#include <QString>

#include <initializer_list>

class QWindow;

namespace platform {
class Window;
}

// The user's keys and clicks, sent through the window system as the keyboard and the mouse send
// them: shortcuts, menus, the focus chain and modality decide where they go.
namespace testsupport {

// The window to which the window system sends the user's keys: an open menu or popup list
// when there is one, otherwise the window that has the keyboard; nullptr when none has it.
QWindow* keyboardWindow();

// Presses and releases a key as the keyboard does: through the window system to the window
// that has the keyboard, so that shortcuts, menus and the focus chain decide where it goes.
// With modifiers the modifier keys go down first and up last, as the user's fingers do.
// Fails the test when no window has the keyboard.
void pressKey(QKeyCombination key);
// Presses the keys one after the other: pressKeys({Qt::ALT | Qt::Key_A, Qt::Key_C}).
void pressKeys(std::initializer_list<QKeyCombination> keys);
// Types a text through the window system, one key per character.
void typeKeys(const QString& text);

// Clicks the close box in the title bar of a document window.
// True when the window has closed: a closed document window is deleted soon after, so the caller
// must not touch it again.
bool clickCloseBox(const platform::Window* window);

} // namespace testsupport
