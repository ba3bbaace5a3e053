#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabWidget>

class QPushButton;

namespace platform {

// A text field with an entry mask and a length limit (an empty mask and a limit of 0 impose
// nothing). Typed and pasted text obey both; setting the text from code fires textChanged.
class TextField : public QLineEdit {
    Q_OBJECT
public:
    explicit TextField(QWidget* parent = nullptr);

    void setMask(const QString& mask);
    QString mask() const { return m_mask; }
    void setLimitText(int limit);
    int limitText() const { return m_limit; }

    int selStart() const;
    int selLength() const { return static_cast<int>(selectedText().size()); }

private:
    QString m_mask;
    int m_limit = 0;
};

// A popup menu whose rows carry integer tags. Rows added by code leave the selection as it is:
// a popup filled by code has no row selected (-1) until code or the user selects one.
//
// `Change` fires whenever the user picks another row, and every time code sets the selection,
// also to the row it already has or to -1 (no row), before the setter returns. Handlers connect
// to `Change`, never to the combo box's own signals.
class PopupMenu : public QComboBox {
    Q_OBJECT
public:
    explicit PopupMenu(QWidget* parent = nullptr);

    void addRow(const QString& text);
    int listIndex() const { return currentIndex(); }
    void setListIndex(int index);
    // The selected row's text; empty when no row is selected.
    QString text() const;
    qint64 rowTag(int row) const;
    void setRowTag(int row, qint64 tag);

signals:
    void Change();

private:
    bool m_codeChange = false;
};

// A tab panel. Pages are appended with their captions; controls are placed on a page in the
// coordinates of the window that holds the panel, like every other control of that window
// (give the panel its geometry and its pages first). `Change` fires whenever another tab comes
// to the front, chosen by the user or set from code (setCurrentIndex).
//
// From anywhere in its window, Ctrl+Tab and Ctrl+PageDown bring the next tab to the front,
// Ctrl+Shift+Tab and Ctrl+PageUp the previous one (round the ends); the control that has the
// focus never sees these keys, so a popup keeps its value.
class TabPanel : public QTabWidget {
    Q_OBJECT
public:
    explicit TabPanel(QWidget* parent = nullptr);

    // Appends a page; returns its index (the first page is the current one).
    int appendPage(const QString& caption);
    // Puts `control` on page `page`, its top left corner at (left, top) of the window.
    void place(QWidget* control, int page, int left, int top, int width, int height);

signals:
    void Change();

private:
    // Where the pages' top left corner stands in the window.
    QPoint pageOrigin() const;
    // Brings the enabled tab `step` places away to the front.
    void showNeighbour(int step);

    bool m_addingPage = false;
};

// A progress bar from 0 to 100, at 0 when made. A value set from code is painted before the
// setter returns (QProgressBar repaints at once whenever the change shows), so that a long
// handler that runs without event processing shows its progress.
class ProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget* parent = nullptr);
};

// A label whose text, set from code, is painted before the setter returns: a status line that a
// long handler updates as it goes. (Through a QLabel pointer setText paints later, as QLabel's.)
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    explicit Label(const QString& text, QWidget* parent = nullptr);

    void setText(const QString& text);
};

// The controls of a window's design, each made with the name by which the window and its
// tests know it; the window then gives it its place. A label is not selectable; a push button
// is pressed by Return only when it is its window's default button.
QLabel* newLabel(QWidget* parent, const char* name, const QString& text);
PopupMenu* newPopupMenu(QWidget* parent, const char* name);
TextField* newTextField(QWidget* parent, const char* name, const QString& mask = QString(), int limit = 0);
QPushButton* newPushButton(QWidget* parent, const char* name, const QString& caption);

} // namespace platform
