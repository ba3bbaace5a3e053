#include "platform/Controls.h"

#include "platform/Mask.h"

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

PopupMenu::PopupMenu(QWidget* parent) : QComboBox(parent) {}

} // namespace platform
