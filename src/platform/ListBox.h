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

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    ListBox* m_list;
};

// A list of rows and columns. Columns are plain text, check boxes or editable text; widths are
// given in pixels or percent of the list's width (0 hides a column); nothing sorts the rows.
// Rows and cells carry integer tags. At most one row is selected.
//
// Events: `Change` (the selection changed, also when set from code), `DoubleClick`,
// `CellAction` (a check box clicked or a cell edit stored), `CellGotFocus` / `CellLostFocus`
// (the cell editor opens on / leaves a cell) and `CellKeyDown` (each key typed in the cell
// editor; returning true consumes it).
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

    void addRow(const QString& firstCell);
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
    // The cell editor while a cell is being edited, otherwise nullptr.
    TextField* activeCell() const { return m_editor; }
    int editRow() const { return m_editRow; }
    int editColumn() const { return m_editColumn; }

    std::function<bool(int row, int column, const QString& key)> cellKeyDown;

signals:
    void Change();
    void DoubleClick();
    void CellAction(int row, int column);
    void CellGotFocus(int row, int column);
    void CellLostFocus(int row, int column);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    friend class CellDelegate;
    QTableWidgetItem* ensureItem(int row, int column);
    void applyWidths();
    void editorOpened(TextField* editor, int row, int column);
    bool keyTyped(QKeyEvent* event);

    QList<ColumnType> m_types;
    QStringList m_widths;
    int m_lastIndex = -1;
    int m_selected = -1;
    bool m_codeChange = false;
    QPointer<TextField> m_editor;
    int m_editRow = -1;
    int m_editColumn = -1;
};

// The state of the Shift key as the key being handled arrived.
bool shiftKeyDown();

} // namespace platform
