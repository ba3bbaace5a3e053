#pragma once

#include "platform/Controls.h"

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <functional>

namespace platform {

class ListBox;

// Opens one masked text field as the editor of a list box cell.
class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CellDelegate(ListBox* list);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    // Where the check box of a cell is drawn.
    QRect checkBoxRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    ListBox* m_list;
};

// A list of rows and columns. Columns are plain text, check boxes (which may carry text too) or
// editable text; widths are given in pixels or percent of the list's width (0 hides a column);
// nothing sorts the rows. Rows and cells carry integer tags. At most one row is selected, and
// after a row is removed none is. No grid lines unless asked for (setShowGrid).
//
// Tab and Shift+Tab move the keyboard focus to the next and previous control; while a cell is
// being edited they go to `cellKeyDown` first, like every other key.
//
// A click on a check box toggles it and leaves the selection alone; a click elsewhere in a row
// selects the row.
//
// Events: `Change` (the selection changed, also when set from code), `DoubleClick`,
// `CellAction` (a check box clicked or a cell edit stored), `CellGotFocus` / `CellLostFocus`
// (the cell editor opened on / leaves a cell; the editor's mask, limit and selection set by the
// CellGotFocus handler are the ones the user types into) and `cellKeyDown` (each key pressed in
// the cell editor; returning true consumes it).
class ListBox : public QTableWidget {
    Q_OBJECT
public:
    enum class ColumnType { Default, CheckBox, TextField };

    explicit ListBox(QWidget* parent = nullptr);

    void setColumns(const QStringList& headings);
    // "40%,60%" or "70,70,90"; a 0 hides its column.
    void setColumnWidths(const QString& widths);
    void setColumnType(int column, ColumnType type);
    ColumnType columnType(int column) const;
    // The horizontal alignment of a column's cells and of its cell editor.
    void setColumnAlignment(int column, Qt::Alignment alignment);
    Qt::Alignment columnAlignment(int column) const;
    void setHeading(int column, const QString& text);
    QString heading(int column) const;
    // One column's width in pixels, at any time; 0 hides the column, and a hidden column reads 0.
    void setColumnWidthPixels(int column, int pixels);
    int columnWidthPixels(int column) const;

    void addRow(const QString& firstCell);
    // Adds `count` rows at the end in one go, cell (row, column) of the first of them holding
    // `text(row, column)` with row counted from 0 (asked once for each cell, row by row; a null
    // text leaves the cell without one): what as many addRow and setCell calls would leave, for
    // long lists, without a change announced per cell. The selection stays as it was.
    void appendRows(int count, const std::function<QString(int row, int column)>& text);
    int lastIndex() const { return m_lastIndex; }
    int listCount() const { return rowCount(); }
    void removeRow(int row);
    void deleteAllRows();

    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    bool cellCheck(int row, int column) const;
    void setCellCheck(int row, int column, bool checked);
    qint64 cellTag(int row, int column) const;
    void setCellTag(int row, int column, qint64 tag);
    qint64 rowTag(int row) const;
    void setRowTag(int row, qint64 tag);

    // The selected row, -1 for none. Setting it fires Change.
    int listIndex() const;
    void setListIndex(int row);

    // Opens the cell editor on the cell, storing and closing any other edit first.
    void editCell(int row, int column);
    // Stores the text of the cell being edited and closes its editor, as Return does (a
    // changed text fires CellAction); nothing when no cell is being edited.
    void storeEdit();
    using QTableWidget::edit;
    // The cell editor while a cell is being edited, otherwise nullptr.
    TextField* activeCell() const { return m_editor; }
    int editRow() const { return m_editRow; }
    int editColumn() const { return m_editColumn; }

    // Keys reach the handler as one-character texts: a typed character as itself, and the keys
    // that type none as fixed control characters: Tab "\t" (Shift+Tab too: see shiftKeyDown),
    // Return "\r", keypad Enter "\x03", Escape "\x1b", Backspace "\b", Delete "\x7f",
    // Left "\x1c", Right "\x1d", Up "\x1e", Down "\x1f", Home "\x01", End "\x04",
    // Page Up "\x0b", Page Down "\x0c". Other keys without text (Shift alone, F1...) do not reach it.
    std::function<bool(int row, int column, const QString& key)> cellKeyDown;

signals:
    void Change();
    void DoubleClick();
    void CellAction(int row, int column);
    void CellGotFocus(int row, int column);
    void CellLostFocus(int row, int column);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    friend class CellDelegate;
    QTableWidgetItem* ensureItem(int row, int column);
    // A new cell of the column's kind, not yet in the list; a null text leaves it without one.
    QTableWidgetItem* newItem(int column, const QString& text = QString()) const;
    void applyWidths();
    void editorOpened(TextField* editor, int row, int column);
    bool keyTyped(QKeyEvent* event);
    // The check box cell whose box is at `pos` in the viewport; invalid when there is none.
    QModelIndex checkBoxAt(const QPoint& pos) const;

    QList<ColumnType> m_types;
    QList<Qt::Alignment> m_alignments;
    QStringList m_widths;
    int m_lastIndex = -1;
    int m_selected = -1;
    bool m_codeChange = false;
    QPointer<TextField> m_editor;
    int m_editRow = -1;
    int m_editColumn = -1;
    bool m_editorJustOpened = false;
    QPersistentModelIndex m_pressedBox;
};

// The state of the Shift key as the key being handled arrived.
bool shiftKeyDown();

} // namespace platform
