#include "platform/Controls.h"

#include "platform/Mask.h"
#include "platform/Window.h"

#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>

namespace platform {

TextField::TextField(QWidget* parent) : QLineEdit(parent) {}

void TextField::setMask(const QString& mask)
{
    m_mask = mask;
    QValidator* old = const_cast<QValidator*>(validator());
    setValidator(mask.isEmpty() ? nullptr : new MaskValidator(mask, this));
    delete old;
}

void TextField::setLimitText(int limit)
{
    m_limit = limit;
    setMaxLength(limit > 0 ? limit : 32767);
}

int TextField::selStart() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }

// --- PopupMenu ------------------------------------------------------------------------------

PopupMenu::PopupMenu(QWidget* parent) : QComboBox(parent)
{
    // The user's picks; the changes code makes announce themselves in setListIndex.
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_codeChange)
            emit Change();
    });
}

void PopupMenu::addRow(const QString& text)
{
    const int selected = currentIndex();
    m_codeChange = true;
    addItem(text);
    // The combo box selects the first row added to it; a popup does not.
    if (currentIndex() != selected)
        setCurrentIndex(selected);
    m_codeChange = false;
}

void PopupMenu::setListIndex(int index)
{
    m_codeChange = true;
    setCurrentIndex(index);
    m_codeChange = false;
    emit Change();
}

QString PopupMenu::text() const { return currentIndex() < 0 ? QString() : itemText(currentIndex()); }

qint64 PopupMenu::rowTag(int row) const { return itemData(row).toLongLong(); }

void PopupMenu::setRowTag(int row, qint64 tag)
{
    if (row >= 0 && row < count())
        setItemData(row, tag);
}

// --- TabPanel -------------------------------------------------------------------------------

TabPanel::TabPanel(QWidget* parent) : QTabWidget(parent)
{
    connect(this, &QTabWidget::currentChanged, this, [this] {
        if (!m_addingPage)
            emit Change();
    });
    // Shortcuts of the window, not keys of the panel: a key reaches the control with the focus
    // first, and a popup takes Ctrl+PageDown for its next row, the window area Ctrl+Tab for its
    // next document window. The window system reports Shift+Tab as Backtab; both forms count.
    const struct {
        QKeyCombination keys;
        int step;
    } keys[] = {{Qt::CTRL | Qt::Key_Tab, 1},
                {Qt::CTRL | Qt::Key_PageDown, 1},
                {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, -1},
                {Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, -1},
                {Qt::CTRL | Qt::Key_PageUp, -1}};
    for (const auto& key : keys) {
        auto* shortcut = new QShortcut(QKeySequence(key.keys), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, step = key.step] { showNeighbour(step); });
    }
}

void TabPanel::showNeighbour(int step)
{
    const int pages = count();
    for (int distance = 1; distance < pages; ++distance) {
        const int index = ((currentIndex() + step * distance) % pages + pages) % pages;
        if (isTabEnabled(index) && isTabVisible(index)) {
            // The focus follows into the page that comes to the front (the panel's pages see to it).
            setCurrentIndex(index);
            return;
        }
    }
}

int TabPanel::appendPage(const QString& caption)
{
    // The first page appended becomes the current one: not a change of tab.
    m_addingPage = true;
    const int index = addTab(new QWidget, caption);
    m_addingPage = false;
    return index;
}

QPoint TabPanel::pageOrigin() const
{
    // The window of the controls: the program's window around the panel (a document window is
    // not a top-level widget), or the top-level widget.
    const QWidget* window = this;
    while (window->parentWidget() && !qobject_cast<const Window*>(window) && !window->isWindow())
        window = window->parentWidget();
    // The pages fill the panel's contents rectangle, which the style places below the tabs; the
    // panel lays its pages out only once shown, so the rectangle is asked of the style directly.
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this);
    return mapTo(window, contents.topLeft());
}

void TabPanel::place(QWidget* control, int page, int left, int top, int width, int height)
{
    QWidget* target = widget(page);
    if (!target || !control)
        return;
    if (control->parentWidget() != target) {
        const bool hidden = control->isHidden() && control->testAttribute(Qt::WA_WState_ExplicitShowHide);
        control->setParent(target);
        control->setVisible(!hidden);
    }
    control->setGeometry(QRect(QPoint(left, top) - pageOrigin(), QSize(width, height)));
}

// --- ProgressBar and Label ------------------------------------------------------------------

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent)
{
    setRange(0, 100);
    setValue(0);
}

Label::Label(QWidget* parent) : QLabel(parent) {}

Label::Label(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void Label::setText(const QString& text)
{
    QLabel::setText(text);
    repaint();
}

// --- Controls of a design -------------------------------------------------------------------

QLabel* newLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

PopupMenu* newPopupMenu(QWidget* parent, const char* name)
{
    auto* popup = new PopupMenu(parent);
    popup->setObjectName(QString::fromLatin1(name));
    return popup;
}

TextField* newTextField(QWidget* parent, const char* name, const QString& mask, int limit)
{
    auto* field = new TextField(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setMask(mask);
    field->setLimitText(limit);
    return field;
}

QPushButton* newPushButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace platform
