#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QMenuBar;

namespace platform {

using MenuItem = QAction;

// A menu bar built item by item, whose items are known by name.
//
// Before a menu opens (and whenever the window in front changes), every item with automatic
// enabling is enabled and then the front window's Event_EnableMenuItems runs.
class MenuBar : public QObject {
    Q_OBJECT
public:
    enum class Kind { Normal, Menu, Separator, Quit, ApplicationMenu };

    explicit MenuBar(QMenuBar* bar);
    ~MenuBar() override;

    // Appends a menu to the bar.
    MenuItem* appendMenu(const QString& name, const QString& text);
    // Appends an item to the menu (or submenu) called `parentName`. A "Cmd+" shortcut uses the
    // desktop's command key (Ctrl here). Returns nullptr when there is no such parent.
    MenuItem* appendItem(const QString& parentName, const QString& name, const QString& text,
                         Kind kind = Kind::Normal, const QString& shortcut = QString());

    // The item called `name` anywhere in the bar, submenus included; nullptr when none.
    MenuItem* item(const QString& name) const;
    // Takes the item out of the bar for good.
    void closeItem(MenuItem* item);

    // Runs `command` when the item is chosen.
    void bind(const QString& name, std::function<bool()> command);

    void update();

    QMenuBar* bar() const { return m_bar; }

private:
    QMenu* menuOf(const QString& name) const;

    QMenuBar* m_bar;
    QHash<QString, MenuItem*> m_items;
};

} // namespace platform
