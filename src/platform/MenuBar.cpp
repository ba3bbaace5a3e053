#include "platform/MenuBar.h"

#include "platform/Frame.h"
#include "platform/Window.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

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

// Draws the menu title on which the keyboard stands (after Alt alone) as a chosen title. The
// desktop's style highlights a title only while its menu is open, so that Alt alone would seem
// to do nothing at all.
class KeyboardTitleStyle : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* title = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element == CE_MenuBarItem && title && (title->state & State_Selected) && widget && widget->hasFocus()) {
            QStyleOptionMenuItem shown(*title);
            shown.state |= State_Sunken;
            QProxyStyle::drawControl(element, &shown, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

} // namespace

MenuBar::MenuBar(QMenuBar* bar) : m_bar(bar)
{
    auto* style = new KeyboardTitleStyle;
    style->setParent(m_bar);
    m_bar->setStyle(style);
    if (Frame::exists())
        connect(Frame::instance(), &Frame::frontWindowChanged, this, &MenuBar::update);
    // The menu keys are watched for the whole program: the bar itself answers Alt and a letter
    // only in its own window, and knows nothing of F10.
    qApp->installEventFilter(this);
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

QString MenuBar::visibleText(const MenuItem* item)
{
    const QString text = item->text();
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "&x" shows an underlined x, "&&" a plain "&".
        if (text.at(i) == u'&' && i + 1 < text.size())
            ++i;
        shown += text.at(i);
    }
    return shown;
}

bool MenuBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !m_bar->isVisible())
        return false;
    // An open menu and a modal dialog take their keys themselves.
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const QList<QAction*> titles = m_bar->actions();
    if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier) {
        for (QAction* title : titles)
            if (title->isVisible() && title->isEnabled()) {
                openFromKeyboard(title);
                return true;
            }
        return false;
    }
    // In the bar's own window the bar opens its menus by their letters itself; a window of the
    // program that stands on its own (a dialog over the frame) is served here.
    const QWidget* window = static_cast<QWidget*>(watched)->window();
    if (window == m_bar->window() || !qobject_cast<const Window*>(window) || key->modifiers() != Qt::AltModifier)
        return false;
    const QKeySequence pressed(key->modifiers() | Qt::Key(key->key()));
    for (QAction* title : titles)
        if (title->isVisible() && title->isEnabled() && QKeySequence::mnemonic(title->text()) == pressed) {
            openFromKeyboard(title);
            return true;
        }
    return false;
}

void MenuBar::openFromKeyboard(MenuItem* title)
{
    // Opening runs the menu update first, so the items are enabled as the window in front wants.
    m_bar->setActiveAction(title);
    QMenu* menu = title->menu();
    if (!menu || !menu->isVisible())
        return;
    // The first item that can be chosen is highlighted as the Down key highlights it (setting
    // the menu's active item would also open a submenu standing there).
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(menu, &down);
}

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
