#include "Menus.h"

#include "platform/MenuBar.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWindow>

namespace testsupport {

namespace {

// The menu that holds `item` (nullptr for a title of the bar).
QMenu* menuHolding(const QAction* item)
{
    for (QObject* holder : item->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(holder))
            return menu;
    return nullptr;
}

// A click delivered through the window system, as the mouse's would be: a window that a modal
// window blocks does not get it.
void click(QWidget* widget, const QPoint& at)
{
    QWidget* top = widget->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(top, at));
}

bool opens(QMenu* menu) { return testsupport::waitFor([menu] { return menu->isVisible(); }); }

void closeOpenMenus()
{
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

::testing::AssertionResult failure(const QString& why)
{
    closeOpenMenus();
    return ::testing::AssertionFailure() << why.toStdString();
}

} // namespace

::testing::AssertionResult chooseMenuItem(const platform::MenuBar& bar, const QString& name)
{
    QAction* item = bar.item(name);
    if (!item)
        return failure(QStringLiteral("no menu item \"%1\"").arg(name));

    // The way from the bar down to the item: the title, the submenus, the item. (The bar's
    // overflow menu holds its titles too: the way stops at the bar.)
    QMenuBar* menuBar = bar.bar();
    QList<QAction*> way{item};
    while (!menuBar->actions().contains(way.first())) {
        QMenu* menu = menuHolding(way.first());
        if (!menu)
            break;
        way.prepend(menu->menuAction());
    }
    // A bar put on a window already shown appears once the events are processed.
    if (!menuBar->actions().contains(way.first()) || !testsupport::waitFor([menuBar] { return menuBar->isVisible(); }))
        return failure(QStringLiteral("\"%1\" is not reachable from a visible menu bar").arg(name));
    if (QApplication::activePopupWidget())
        return failure(QStringLiteral("a menu is already open"));

    click(menuBar, menuBar->actionGeometry(way.first()).center());
    QMenu* open = way.first()->menu();
    if (!opens(open))
        return failure(QStringLiteral("the menu \"%1\" does not open").arg(platform::MenuBar::visibleText(way.first())));
    for (qsizetype i = 1; i < way.size(); ++i) {
        QAction* step = way.at(i);
        if (!step->isEnabled() || !step->isVisible())
            return failure(QStringLiteral("\"%1\" is disabled").arg(platform::MenuBar::visibleText(step)));
        if (QMenu* submenu = step->menu()) {
            click(open, open->actionGeometry(step).center());
            if (!opens(submenu))
                return failure(QStringLiteral("the submenu \"%1\" does not open").arg(platform::MenuBar::visibleText(step)));
            open = submenu;
            continue;
        }
        bool chosen = false;
        const auto connection = QObject::connect(step, &QAction::triggered, [&chosen] { chosen = true; });
        click(open, open->actionGeometry(step).center());
        QObject::disconnect(connection);
        if (!chosen)
            return failure(QStringLiteral("clicking \"%1\" did not choose it").arg(platform::MenuBar::visibleText(step)));
    }
    if (QApplication::activePopupWidget())
        return failure(QStringLiteral("a menu stayed open after choosing \"%1\"").arg(name));
    return ::testing::AssertionSuccess();
}

} // namespace testsupport
