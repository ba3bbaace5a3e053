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
//
// Keys, from every window of the program: a "&" in a text underlines the letter after it (and
// is not part of the text the user reads, see visibleText); Alt with a menu's letter opens that
// menu, and in an open menu an item's letter chooses it. F10 opens the first menu. Alt alone
// moves the keyboard to the bar in the frame's own windows (the bar's own behaviour there), and
// the title it stands on is drawn highlighted.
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
    // The item's text as the user reads it, without the mark of its underlined letter.
    static QString visibleText(const MenuItem* item);
    // Takes the item out of the bar for good.
    void closeItem(MenuItem* item);

    // Runs `command` when the item is chosen.
    void bind(const QString& name, std::function<bool()> command);

    void update();

    QMenuBar* bar() const { return m_bar; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMenu* menuOf(const QString& name) const;
    // Opens a menu of the bar from the keyboard, its first item that can be chosen highlighted.
    void openFromKeyboard(MenuItem* title);

    QMenuBar* m_bar;
    QHash<QString, MenuItem*> m_items;
};

} // namespace platform
