#include "platform/MenuBar.h"

#include "platform/Frame.h"
#include "platform/Window.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

namespace platform {

namespace {

const char* const kAutoEnable = "quorvelAutoEnable";

QKeySequence shortcutOf(QString text)
{
    text.replace(QStringLiteral("Cmd+"), QStringLiteral("Ctrl+"));
    return QKeySequence(text);
}

// The standard editing commands act on the text field that has the focus.
void editFocusedField(const QString& name)
{
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!field)
        return;
    if (name == QLatin1String("EditUndo"))
        field->undo();
    else if (name == QLatin1String("EditCut"))
        field->cut();
    else if (name == QLatin1String("EditCopy"))
        field->copy();
    else if (name == QLatin1String("EditPaste"))
        field->paste();
    else if (name == QLatin1String("EditClear")) {
        if (field->hasSelectedText() && !field->isReadOnly())
            field->del();
    } else if (name == QLatin1String("EditSelectAll"))
        field->selectAll();
}

} // namespace

MenuBar::MenuBar(QMenuBar* bar) : m_bar(bar)
{
    if (Frame::exists())
        connect(Frame::instance(), &Frame::frontWindowChanged, this, &MenuBar::update);
}

MenuBar::~MenuBar() = default;

MenuItem* MenuBar::appendMenu(const QString& name, const QString& text)
{
    auto* menu = new QMenu(text, m_bar);
    QAction* action = menu->menuAction();
    action->setObjectName(name);
    action->setProperty(kAutoEnable, true);
    connect(menu, &QMenu::aboutToShow, this, &MenuBar::update);
    m_bar->addMenu(menu);
    m_items.insert(name, action);
    return action;
}

QMenu* MenuBar::menuOf(const QString& name) const
{
    MenuItem* parent = item(name);
    return parent ? parent->menu() : nullptr;
}

MenuItem* MenuBar::appendItem(const QString& parentName, const QString& name, const QString& text,
                              Kind kind, const QString& shortcut)
{
    QMenu* parent = menuOf(parentName);
    if (!parent)
        return nullptr;
    QAction* action = nullptr;
    switch (kind) {
    case Kind::Menu: {
        auto* submenu = new QMenu(text, parent);
        connect(submenu, &QMenu::aboutToShow, this, &MenuBar::update);
        action = submenu->menuAction();
        parent->addMenu(submenu);
        break;
    }
    case Kind::Separator:
        action = parent->addSeparator();
        break;
    default:
        action = parent->addAction(text);
        if (!shortcut.isEmpty())
            action->setShortcut(shortcutOf(shortcut));
        break;
    }
    action->setObjectName(name);
    action->setProperty(kAutoEnable, true);
    if (kind == Kind::Quit) {
        action->setMenuRole(QAction::QuitRole);
        connect(action, &QAction::triggered, this, [] { Frame::instance()->quit(); });
    } else if (kind == Kind::ApplicationMenu) {
        action->setMenuRole(QAction::AboutRole);
    }
    if (name.startsWith(QLatin1String("Edit")) && kind == Kind::Normal)
        connect(action, &QAction::triggered, this, [name] { editFocusedField(name); });
    m_items.insert(name, action);
    return action;
}

MenuItem* MenuBar::item(const QString& name) const { return m_items.value(name, nullptr); }

void MenuBar::closeItem(MenuItem* item)
{
    if (!item)
        return;
    m_items.remove(item->objectName());
    const auto widgets = item->associatedObjects();
    for (QObject* object : widgets)
        if (auto* widget = qobject_cast<QWidget*>(object))
            widget->removeAction(item);
    item->deleteLater();
}

void MenuBar::bind(const QString& name, std::function<bool()> command)
{
    if (MenuItem* target = item(name))
        connect(target, &QAction::triggered, this, [command = std::move(command)] { command(); });
}

void MenuBar::update()
{
    for (MenuItem* each : std::as_const(m_items))
        if (each->property(kAutoEnable).toBool())
            each->setEnabled(true);
    if (Frame::exists())
        if (Window* front = Frame::instance()->frontWindow())
            front->Event_EnableMenuItems();
}

} // namespace platform
