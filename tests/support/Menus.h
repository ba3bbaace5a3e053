#pragma once

#include <QString>

#include <gtest/gtest.h>

namespace platform {
class MenuBar;
}

namespace testsupport {

// Chooses the menu item called `name` as a user does: a real mouse click on its menu's title in
// the menu bar, on each submenu on the way, then on the item itself. Fails when a menu does not
// open (a modal window blocking the menu bar, for instance), when the item is disabled, or when
// the click does not choose it; every menu left open is then closed.
[[nodiscard]] ::testing::AssertionResult chooseMenuItem(const platform::MenuBar& bar, const QString& name);

} // namespace testsupport
