/*
 * Wraps QTableWidget as a list of rows with typed columns (plain, check box, text field),
 * per-column alignment, widths in pixels or percentages, and integer tags kept in item data roles.
 * CellDelegate opens a TextField for editable cells; its key presses go through keyTyped to
 * cellKeyDown, and the editor's opening and closing emit CellGotFocus and CellLostFocus. Writes
 * made by code set m_codeChange, so itemChanged reports only the user's ticks as CellAction. Check
 * boxes are toggled by the list's own mouse handling, so a press on one never selects its row.
 */
#include "platform/ListBox.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>

namespace platform {

namespace {

// Tag roles sit past Qt::UserRole, clear of Qt's own roles; a row's tag lives on its column 0
// item.
constexpr int kCellTagRole = Qt::UserRole + 1;
constexpr int kRowTagRole = Qt::UserRole + 2;

// Set only while cellKeyDown runs, so shiftKeyDown sees the Shift that keyTyped adds for Backtab.
Qt::KeyboardModifiers g_keyModifiers = Qt::NoModifier;

// Check-box cells can be ticked and text-field cells edited; default cells are only enabled and
// selectable.
Qt::ItemFlags flagsFor(ListBox::ColumnType type)
{
    switch (type) {
    case ListBox::ColumnType::CheckBox:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    case ListBox::ColumnType::TextField:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    case ListBox::ColumnType::Default:
        break;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// The text by which a key reaches the cell key handler (see ListBox::cellKeyDown).
QString keyText(const QKeyEvent* event)
{
    // Keys that type no text each map to one control character, Tab and Backtab alike; any other
    // key gives its own text, which may be empty.
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return QStringLiteral("\t");
    case Qt::Key_Return:
        return QStringLiteral("\r");
    case Qt::Key_Enter:
        return QStringLiteral("\x03");
    case Qt::Key_Escape:
        return QStringLiteral("\x1b");
    case Qt::Key_Backspace:
        return QStringLiteral("\b");
    case Qt::Key_Delete:
        return QStringLiteral("\x7f");
    case Qt::Key_Left:
        return QStringLiteral("\x1c");
    case Qt::Key_Right:
        return QStringLiteral("\x1d");
    case Qt::Key_Up:
        return QStringLiteral("\x1e");
    case Qt::Key_Down:
        return QStringLiteral("\x1f");
    case Qt::Key_Home:
        return QStringLiteral("\x01");
    case Qt::Key_End:
        return QStringLiteral("\x04");
    case Qt::Key_PageUp:
        return QStringLiteral("\x0b");
    case Qt::Key_PageDown:
        return QStringLiteral("\x0c");
    default:
        return event->text();
    }
}

} // namespace

// Shift counts when the key being handed to the cell handler carried it or the keyboard reports it
// held now.
bool shiftKeyDown()
{
    return ((g_keyModifiers | QGuiApplication::keyboardModifiers()) & Qt::ShiftModifier) != 0;
}

// --- CellDelegate -------------------------------------------------------------------------

CellDelegate::CellDelegate(ListBox* list) : QStyledItemDelegate(list), m_list(list) {}

// Every editor is a frameless TextField, aligned like its column when the column has an alignment.
QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* editor = new TextField(parent);
    editor->setFrame(false);
    if (const Qt::Alignment alignment = m_list->columnAlignment(index.column()))
        editor->setAlignment(alignment | Qt::AlignVCenter);
    return editor;
}

void CellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* field = static_cast<TextField*>(editor);
    if (m_list->m_editor == field)
        return; // already open: a change of the cell from code does not restart the edit
    // The first fill of a new editor registers it with the list; ListBox::edit then announces
    // CellGotFocus.
    field->setText(index.data(Qt::DisplayRole).toString());
    m_list->editorOpened(field, index.row(), index.column());
}

void CellDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    const QString text = static_cast<TextField*>(editor)->text();
    // An unchanged text is not stored, so closing an editor without typing emits no CellAction.
    if (m_list->cell(index.row(), index.column()) == text)
        return;
    m_list->setCell(index.row(), index.column(), text);
    emit m_list->CellAction(index.row(), index.column());
}

// The check indicator's rect as the style lays it out for this cell; checkBoxAt uses it to tell a
// hit on the box from one elsewhere in the cell.
QRect CellDelegate::checkBoxRect(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    return style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &cell, widget);
}

bool CellDelegate::eventFilter(QObject* object, QEvent* event)
{
    // Keys in the open editor reach the cell key handler first; one it consumes never reaches the
    // editor or the delegate's own Tab, Enter and Escape handling.
    if (event->type() == QEvent::KeyPress && object == m_list->m_editor) {
        if (m_list->keyTyped(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// --- ListBox ------------------------------------------------------------------------------

ListBox::ListBox(QWidget* parent) : QTableWidget(parent)
{
    setItemDelegate(new CellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    // Tab leaves the list for the next control instead of walking its cells.
    setTabKeyNavigation(false);
    setShowGrid(false);
    // Editing starts only by double-click, a click on the selected cell, the platform edit key, or
    // editCell.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::EditKeyPressed);
    verticalHeader()->hide();
    // One line of text a row, with room for a cell editor: the style's own rows are half as
    // tall again, and a month of days or a list of places would show few rows at a time.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setWordWrap(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);

    // Change fires only when the selected row really differs from m_selected, the last row
    // announced.
    connect(this, &QTableWidget::itemSelectionChanged, this, [this] {
        const int now = listIndex();
        if (now != m_selected) {
            m_selected = now;
            emit Change();
        }
    });
    // Only a check-box change made outside code, the user's toggle in mouseReleaseEvent, becomes a
    // CellAction here; text edits announce themselves from setModelData.
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_codeChange && columnType(item->column()) == ColumnType::CheckBox)
            emit CellAction(item->row(), item->column());
    });
}

// Every column's type and alignment go back to the default, one entry per heading.
void ListBox::setColumns(const QStringList& headings)
{
    setColumnCount(static_cast<int>(headings.size()));
    setHorizontalHeaderLabels(headings);
    m_types = QList<ColumnType>(headings.size(), ColumnType::Default);
    m_alignments = QList<Qt::Alignment>(headings.size(), Qt::Alignment());
    applyWidths();
}

void ListBox::setColumnWidths(const QString& widths)
{
    // A list such as "100,25%,0"; empty entries are dropped, which moves later widths to earlier
    // columns.
    m_widths = widths.split(QLatin1Char(','), Qt::SkipEmptyParts);
    applyWidths();
}

void ListBox::applyWidths()
{
    // Percentages are of the viewport's width, or of the widget's before the viewport has one:
    // "25%" of 400 pixels gives 100.
    const int available = viewport()->width() > 0 ? viewport()->width() : width();
    for (int column = 0; column < columnCount() && column < m_widths.size(); ++column) {
        const QString width = m_widths.at(column).trimmed();
        int pixels;
        if (width.endsWith(QLatin1Char('%')))
            pixels = static_cast<int>(available * width.chopped(1).toDouble() / 100.0);
        else
            pixels = width.toInt();
        // A width of 0, or text that is no number, hides the column; a negative one leaves it
        // shown at its current width.
        setColumnHidden(column, pixels == 0);
        if (pixels > 0)
            setColumnWidth(column, pixels);
    }
}

void ListBox::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    // Reapplied on each resize so percentage columns follow the list's width.
    applyWidths();
}

void ListBox::setColumnType(int column, ColumnType type)
{
    if (column < 0 || column >= m_types.size())
        return;
    m_types[column] = type;
    // setCheckState below fires itemChanged, which must not be taken for the user's tick.
    m_codeChange = true;
    for (int row = 0; row < rowCount(); ++row) {
        // Missing items are made so every cell of the column carries the new flags.
        QTableWidgetItem* item = ensureItem(row, column);
        item->setFlags(flagsFor(type));
        // An existing check state is kept; only cells never checked get Unchecked, so their box is
        // drawn.
        if (type == ColumnType::CheckBox && item->data(Qt::CheckStateRole).isNull())
            item->setCheckState(Qt::Unchecked);
    }
    m_codeChange = false;
}

ListBox::ColumnType ListBox::columnType(int column) const
{
    return column >= 0 && column < m_types.size() ? m_types.at(column) : ColumnType::Default;
}

void ListBox::setColumnAlignment(int column, Qt::Alignment alignment)
{
    if (column < 0 || column >= m_alignments.size())
        return;
    // Only the horizontal part is kept; every cell is vertically centred whatever was passed.
    m_alignments[column] = alignment & Qt::AlignHorizontal_Mask;
    m_codeChange = true;
    for (int row = 0; row < rowCount(); ++row)
        ensureItem(row, column)->setTextAlignment(m_alignments.at(column) | Qt::AlignVCenter);
    m_codeChange = false;
}

Qt::Alignment ListBox::columnAlignment(int column) const
{
    return column >= 0 && column < m_alignments.size() ? m_alignments.at(column) : Qt::Alignment();
}

void ListBox::setHeading(int column, const QString& text)
{
    if (column < 0 || column >= columnCount())
        return;
    if (QTableWidgetItem* header = horizontalHeaderItem(column))
        header->setText(text);
    else
        setHorizontalHeaderItem(column, new QTableWidgetItem(text));
}

QString ListBox::heading(int column) const
{
    const QTableWidgetItem* header = horizontalHeaderItem(column);
    return header ? header->text() : QString();
}

void ListBox::setColumnWidthPixels(int column, int pixels)
{
    if (column < 0 || column >= columnCount())
        return;
    // A negative width counts as 0 and hides the column.
    pixels = std::max(pixels, 0);
    // Kept with the designed widths, so that a resize of the list does not undo it.
    if (column < m_widths.size())
        m_widths[column] = QString::number(pixels);
    setColumnHidden(column, pixels == 0);
    if (pixels > 0)
        setColumnWidth(column, pixels);
}

int ListBox::columnWidthPixels(int column) const { return isColumnHidden(column) ? 0 : columnWidth(column); }

QTableWidgetItem* ListBox::newItem(int column, const QString& text) const
{
    // A null text leaves the item without display data; any other text, empty included, is set.
    auto* cellItem = text.isNull() ? new QTableWidgetItem : new QTableWidgetItem(text);
    cellItem->setFlags(flagsFor(columnType(column)));
    if (columnType(column) == ColumnType::CheckBox)
        cellItem->setCheckState(Qt::Unchecked);
    if (const Qt::Alignment alignment = columnAlignment(column))
        cellItem->setTextAlignment(alignment | Qt::AlignVCenter);
    return cellItem;
}

// A cell may have no item, since insertRow and setColumnCount make none; setters go through here
// so every write lands on one with the column's flags, check state and alignment.
QTableWidgetItem* ListBox::ensureItem(int row, int column)
{
    QTableWidgetItem* cellItem = item(row, column);
    if (!cellItem) {
        cellItem = newItem(column);
        setItem(row, column, cellItem);
    }
    return cellItem;
}

void ListBox::addRow(const QString& firstCell)
{
    // Covers the items' creation and the first cell's text, so itemChanged takes none of it for a
    // user's tick.
    m_codeChange = true;
    const int row = rowCount();
    insertRow(row);
    for (int column = 0; column < columnCount(); ++column)
        ensureItem(row, column);
    if (columnCount() > 0)
        item(row, 0)->setText(firstCell);
    m_codeChange = false;
    m_lastIndex = row;
}

void ListBox::appendRows(int count, const std::function<QString(int row, int column)>& text)
{
    if (count <= 0)
        return;
    const int first = rowCount();
    // One insertion of all the rows, then their cells made whole before they go in, with the
    // model's signals held back: otherwise every cell announces itself to the view, and a long
    // list spends most of its filling on that.
    setRowCount(first + count);
    const int columns = columnCount();
    {
        // The blocker silences the model only; dataChanged is sent by hand below, once for the
        // whole block.
        const QSignalBlocker quiet(model());
        for (int row = 0; row < count; ++row)
            for (int column = 0; column < columns; ++column)
                setItem(first + row, column, newItem(column, text(row, column)));
    }
    m_lastIndex = first + count - 1;
    // The view hears of the new cells at once. The table takes this for a change of its
    // top-left cell: a change made by code, not the user's tick of a box.
    if (columns > 0) {
        m_codeChange = true;
        emit model()->dataChanged(model()->index(first, 0), model()->index(m_lastIndex, columns - 1));
        m_codeChange = false;
    }
}

void ListBox::removeRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // Left alone, the view would select the row that takes the removed one's place.
    clearSelection();
    // The current index is cleared too, without selecting, so the view has no current row to move
    // the selection to.
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    QTableWidget::removeRow(row);
    // m_lastIndex is kept within the rows left: removing the only row gives -1.
    if (m_lastIndex >= rowCount())
        m_lastIndex = rowCount() - 1;
}

void ListBox::deleteAllRows()
{
    setRowCount(0);
    m_lastIndex = -1;
}

QString ListBox::cell(int row, int column) const
{
    const QTableWidgetItem* cellItem = item(row, column);
    return cellItem ? cellItem->text() : QString();
}

void ListBox::setCell(int row, int column, const QString& text)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    m_codeChange = true;
    ensureItem(row, column)->setText(text);
    m_codeChange = false;
}

bool ListBox::cellCheck(int row, int column) const
{
    const QTableWidgetItem* cellItem = item(row, column);
    return cellItem && cellItem->checkState() == Qt::Checked;
}

void ListBox::setCellCheck(int row, int column, bool checked)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    m_codeChange = true;
    ensureItem(row, column)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    m_codeChange = false;
}

// 0 for a cell with no item or no tag, so a tag of 0 cannot be told from none.
qint64 ListBox::cellTag(int row, int column) const
{
    const QTableWidgetItem* cellItem = item(row, column);
    return cellItem ? cellItem->data(kCellTagRole).toLongLong() : 0;
}

void ListBox::setCellTag(int row, int column, qint64 tag)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    m_codeChange = true;
    ensureItem(row, column)->setData(kCellTagRole, tag);
    m_codeChange = false;
}

// Stored on the column 0 item under its own role, apart from that cell's own cell tag.
qint64 ListBox::rowTag(int row) const
{
    const QTableWidgetItem* cellItem = item(row, 0);
    return cellItem ? cellItem->data(kRowTagRole).toLongLong() : 0;
}

void ListBox::setRowTag(int row, qint64 tag)
{
    if (row < 0 || row >= rowCount() || columnCount() == 0)
        return;
    m_codeChange = true;
    ensureItem(row, 0)->setData(kRowTagRole, tag);
    m_codeChange = false;
}

int ListBox::listIndex() const
{
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ListBox::setListIndex(int row)
{
    // Any out-of-range row, -1 included, clears the selection, which emits Change when a row was
    // selected.
    if (row < 0 || row >= rowCount()) {
        clearSelection();
        return;
    }
    selectRow(row);
}

void ListBox::editCell(int row, int column)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    // An open editor is committed and closed first, so its text is stored and CellLostFocus fires
    // before the new cell's editor opens.
    storeEdit();
    const QModelIndex index = model()->index(row, column);
    setCurrentIndex(index);
    edit(index);
}

void ListBox::storeEdit()
{
    if (!m_editor)
        return;
    TextField* open = m_editor;
    // commitData runs CellDelegate::setModelData, which stores the text and emits CellAction when
    // it changed.
    commitData(open);
    closeEditor(open, QAbstractItemDelegate::NoHint);
}

// Called from setEditorData while QTableWidget::edit runs; ListBox::edit emits CellGotFocus once
// that returns.
void ListBox::editorOpened(TextField* editor, int row, int column)
{
    m_editor = editor;
    m_editRow = row;
    m_editColumn = column;
    m_editorJustOpened = true;
}

bool ListBox::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    const bool editing = QTableWidget::edit(index, trigger, event);
    // Announced once the view has done its own set-up of the editor (it selects the whole
    // text), so that what the handler sets (mask, limit, selection) is what the user types into.
    if (m_editorJustOpened) {
        m_editorJustOpened = false;
        if (m_editor)
            emit CellGotFocus(m_editRow, m_editColumn);
    }
    return editing;
}

void ListBox::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Only the tracked editor emits CellLostFocus, and the row and column are reset before Qt
    // closes it.
    if (editor == m_editor) {
        emit CellLostFocus(m_editRow, m_editColumn);
        m_editor = nullptr;
        m_editRow = m_editColumn = -1;
    }
    QTableWidget::closeEditor(editor, hint);
}

bool ListBox::keyTyped(QKeyEvent* event)
{
    // Without a cell key handler every key goes to the editor unchanged.
    if (!cellKeyDown)
        return false;
    const QString key = keyText(event);
    Qt::KeyboardModifiers modifiers = event->modifiers();
    // Tab and Backtab give the same text, so Shift is added to Backtab's modifiers for
    // shiftKeyDown to tell them apart.
    if (event->key() == Qt::Key_Backtab)
        modifiers |= Qt::ShiftModifier;
    // A key that gives no text, a modifier pressed alone for instance, is left to the editor.
    if (key.isEmpty())
        return false;
    g_keyModifiers = modifiers;
    const bool consumed = cellKeyDown(m_editRow, m_editColumn, key);
    g_keyModifiers = Qt::NoModifier;
    return consumed;
}

QModelIndex ListBox::checkBoxAt(const QPoint& pos) const
{
    const QModelIndex index = indexAt(pos);
    // Only a valid cell of a check-box column can yield a box.
    if (!index.isValid() || columnType(index.column()) != ColumnType::CheckBox)
        return {};
    // The option is built as the view paints the cell, so the rect matches where the box is drawn.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.widget = this;
    const auto* delegate = static_cast<const CellDelegate*>(itemDelegate());
    return delegate->checkBoxRect(option, index).contains(pos) ? index : QModelIndex();
}

// A press on a check box is kept from the view, which would select its row; the release on the
// same box toggles it.
void ListBox::mousePressEvent(QMouseEvent* event)
{
    // Only a left press records a box; any other press clears it and goes to the view.
    m_pressedBox = event->button() == Qt::LeftButton ? checkBoxAt(event->position().toPoint()) : QModelIndex();
    if (m_pressedBox.isValid()) {
        event->accept();
        return;
    }
    QTableWidget::mousePressEvent(event);
}

void ListBox::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressedBox.isValid()) {
        event->accept();
        return;
    }
    QTableWidget::mouseMoveEvent(event);
}

void ListBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressedBox.isValid()) {
        QTableWidget::mouseReleaseEvent(event);
        return;
    }
    // Copied before m_pressedBox is cleared, so the next press starts fresh whether or not this
    // release hits the box.
    const QPersistentModelIndex pressed = m_pressedBox;
    m_pressedBox = QModelIndex();
    event->accept();
    // A release dragged off the pressed box toggles nothing.
    if (checkBoxAt(event->position().toPoint()) != pressed)
        return;
    // A change the user made: itemChanged fires CellAction.
    QTableWidgetItem* box = item(pressed.row(), pressed.column());
    box->setCheckState(box->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second click of a double-click on a check box toggles it again.
    if (event->button() == Qt::LeftButton && checkBoxAt(event->position().toPoint()).isValid()) {
        // Handled as a press so the release that follows toggles the box; no DoubleClick is
        // emitted for it.
        mousePressEvent(event);
        return;
    }
    QTableWidget::mouseDoubleClickEvent(event);
    // DoubleClick comes after the view's own handling, which may already have opened an editor on
    // the cell.
    emit DoubleClick();
}

} // namespace platform
