#pragma once

#include <QComboBox>
#include <QLineEdit>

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

// A popup menu: setting the selection from code fires the change signal
// (currentIndexChanged), as the user's choice does.
class PopupMenu : public QComboBox {
    Q_OBJECT
public:
    explicit PopupMenu(QWidget* parent = nullptr);

    void addRow(const QString& text) { addItem(text); }
    int listIndex() const { return currentIndex(); }
    void setListIndex(int index) { setCurrentIndex(index); }
};

} // namespace platform
