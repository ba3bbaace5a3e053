/*
 * Tests platform::ListBox, a table of typed columns, by calling its methods and by sending real
 * mouse and key events. Checks go through spies on its signals: Change for the selection,
 * CellAction for a box the user ticks, CellGotFocus and CellLostFocus around the cell editor, and
 * DoubleClick. The cellKeyDown callback is tested too. Both fixtures size and show the list, so
 * visualRect returns real rectangles and simulated clicks land on the cell or check indicator they
 * aim at.
 */
#include "platform/ListBox.h"

#include "support/TestSupport.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using platform::ListBox;

namespace {

// Three columns with a check-box column between two text fields, shared by most of the tests
// below.
class ListBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.setColumns({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        list.setColumnType(0, ListBox::ColumnType::TextField);
        list.setColumnType(1, ListBox::ColumnType::CheckBox);
        list.setColumnType(2, ListBox::ColumnType::TextField);
        // Without a size and show, visualRect would give empty rectangles and the simulated clicks
        // would hit nothing.
        list.resize(300, 200);
        list.show();
    }

    QRect cellRect(int row, int column)
    {
        return list.visualRect(list.model()->index(row, column));
    }

    ListBox list;
};

TEST_F(ListBoxTest, RowsHoldTextsChecksAndTags)
{
    list.addRow(QStringLiteral("first"));
    list.addRow(QStringLiteral("second"));
    EXPECT_EQ(list.lastIndex(), 1);
    list.setCell(1, 2, QStringLiteral("x"));
    list.setCellCheck(1, 1, true);
    list.setCellTag(1, 0, 42);
    list.setRowTag(0, 7);

    EXPECT_EQ(list.cell(1, 0), QStringLiteral("second"));
    EXPECT_EQ(list.cell(1, 2), QStringLiteral("x"));
    EXPECT_TRUE(list.cellCheck(1, 1));
    EXPECT_FALSE(list.cellCheck(0, 1));
    EXPECT_EQ(list.cellTag(1, 0), 42);
    EXPECT_EQ(list.rowTag(0), 7);

    // Removing row 0 shifts the remaining row up to index 0. On an empty list lastIndex is -1.
    list.removeRow(0);
    EXPECT_EQ(list.listCount(), 1);
    EXPECT_EQ(list.cell(0, 0), QStringLiteral("second"));
    list.deleteAllRows();
    EXPECT_EQ(list.listCount(), 0);
    EXPECT_EQ(list.lastIndex(), -1);
}

// Rows appended in one go are what as many addRow and setCell calls would make, cell by cell;
// the selection stays, and the view hears of them once instead of once a cell.
TEST_F(ListBoxTest, AppendedRowsAreWhatAddRowWouldMakeAndAreAnnouncedOnce)
{
    // A box first, as in a list of places to include, then an editable and a plain column.
    ListBox byRow;
    // Both lists get identical columns, so every cell appendRows makes can be compared with one
    // built by addRow and setCell.
    for (ListBox* each : {&list, &byRow}) {
        each->setColumns({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        each->setColumnType(0, ListBox::ColumnType::CheckBox);
        each->setColumnType(1, ListBox::ColumnType::TextField);
        each->setColumnAlignment(2, Qt::AlignRight);
    }
    for (ListBox* each : {&list, &byRow})
        each->addRow(QStringLiteral("first"));
    // A selection made before the append: it must still be row 0 afterwards, with no Change
    // signal.
    list.setListIndex(0);

    QSignalSpy change(&list, &ListBox::Change);
    QSignalSpy action(&list, &ListBox::CellAction);
    QSignalSpy dataChanged(list.model(), &QAbstractItemModel::dataChanged);
    // The last column is given no text, as addRow gives none to the cells after the first.
    const auto text = [](int row, int column) {
        return column == 2 ? QString() : QStringLiteral("r%1c%2").arg(row).arg(column);
    };
    // The callback's row counts from zero within the new rows. Its "r0c0" therefore lands at list
    // row 1, matching byRow's addRow(text(0, 0)).
    list.appendRows(3, text);
    for (int row = 0; row < 3; ++row) {
        byRow.addRow(text(row, 0));
        byRow.setCell(byRow.lastIndex(), 1, text(row, 1));
    }

    ASSERT_EQ(list.listCount(), 4);
    EXPECT_EQ(list.lastIndex(), 3);
    // Compared for every cell: display text, check state, alignment and two user roles, along with
    // the item flags.
    const int roles[] = {Qt::DisplayRole, Qt::CheckStateRole, Qt::TextAlignmentRole, Qt::UserRole + 1, Qt::UserRole + 2};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column) {
            SCOPED_TRACE(testing::Message() << "row " << row << ", column " << column);
            const QTableWidgetItem* made = list.item(row, column);
            const QTableWidgetItem* expected = byRow.item(row, column);
            ASSERT_TRUE(made && expected);
            EXPECT_EQ(made->flags(), expected->flags());
            for (int role : roles)
                EXPECT_EQ(made->data(role), expected->data(role)) << "role " << role;
        }
    EXPECT_EQ(list.listIndex(), 0);
    EXPECT_EQ(change.count(), 0);
    EXPECT_EQ(action.count(), 0);
    // The whole batch is announced once, as a single range from the first new row's first cell
    // (1,0) to the last row's last cell (3,2).
    ASSERT_EQ(dataChanged.count(), 1);
    EXPECT_EQ(dataChanged.at(0).at(0).toModelIndex(), list.model()->index(1, 0));
    EXPECT_EQ(dataChanged.at(0).at(1).toModelIndex(), list.model()->index(3, 2));

    // The new rows work as any other: a click on a box ticks it and is the user's action.
    const QRect cell = cellRect(2, 0);
    // An offset of 10 pixels from the cell's left edge hits the check indicator rather than the
    // text.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 10, cell.center().y()));
    EXPECT_TRUE(list.cellCheck(2, 0));
    EXPECT_EQ(action.count(), 1);

    // Appending zero rows changes nothing and announces nothing. The count of 2 is the batch's
    // signal plus the click's.
    list.appendRows(0, text);
    EXPECT_EQ(list.listCount(), 4);
    EXPECT_EQ(list.lastIndex(), 3);
    EXPECT_EQ(dataChanged.count(), 1 + 1) << "the click's change only";
}

// Change fires for a selection set by code, including clearing it with -1, and for a click on a
// row.
TEST_F(ListBoxTest, SelectionFromCodeOrClickFiresChange)
{
    list.addRow(QStringLiteral("a"));
    list.addRow(QStringLiteral("b"));
    QSignalSpy change(&list, &ListBox::Change);
    list.setListIndex(1);
    EXPECT_EQ(list.listIndex(), 1);
    EXPECT_EQ(change.count(), 1);
    list.setListIndex(-1);
    EXPECT_EQ(list.listIndex(), -1);
    EXPECT_EQ(change.count(), 2);

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cellRect(0, 0).center());
    EXPECT_EQ(list.listIndex(), 0);
    EXPECT_EQ(change.count(), 3);
}

TEST_F(ListBoxTest, AfterARowIsRemovedNothingIsSelected)
{
    // After each removal the list has no selection. Change fires once if a row had been selected
    // and not at all if none was.
    const struct {
        const char* name;
        int selected;
        int removed;
        QStringList left;
        int changes;
    } cases[] = {
        {"the selected row", 1, 1, {QStringLiteral("a"), QStringLiteral("c")}, 1},
        {"the selected last row", 2, 2, {QStringLiteral("a"), QStringLiteral("b")}, 1},
        {"a row above the selected one", 2, 0, {QStringLiteral("b"), QStringLiteral("c")}, 1},
        {"with nothing selected", -1, 0, {QStringLiteral("b"), QStringLiteral("c")}, 0},
    };
    for (const auto& c : cases) {
        list.deleteAllRows();
        for (const char* text : {"a", "b", "c"})
            list.addRow(QString::fromLatin1(text));
        list.setListIndex(c.selected);
        // The spy is made after setListIndex, so it counts only what removeRow emits.
        QSignalSpy change(&list, &ListBox::Change);
        list.removeRow(c.removed);
        QStringList left;
        for (int row = 0; row < list.listCount(); ++row)
            left << list.cell(row, 0);
        EXPECT_EQ(left, c.left) << c.name;
        EXPECT_EQ(list.listIndex(), -1) << c.name;
        EXPECT_EQ(change.count(), c.changes) << c.name;
    }
}

TEST_F(ListBoxTest, ClickingACheckBoxTogglesItAndFiresCellAction)
{
    list.addRow(QStringLiteral("a"));
    QSignalSpy action(&list, &ListBox::CellAction);
    const QRect cell = cellRect(0, 1);
    // The check indicator sits at the left of the cell.
    const QPoint box(cell.left() + 10, cell.center().y());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, box);
    EXPECT_TRUE(list.cellCheck(0, 1));
    ASSERT_EQ(action.count(), 1);
    // CellAction's second argument is the column of the ticked box.
    EXPECT_EQ(action.at(0).at(1).toInt(), 1);

    // A box set from code emits no CellAction.
    list.setCellCheck(0, 1, false);
    EXPECT_EQ(action.count(), 1) << "a change made by code is not a user action";
}

// A list of places to include: one check-box column whose rows carry their text.
class CheckListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.setColumns({QString()});
        list.setColumnType(0, ListBox::ColumnType::CheckBox);
        list.resize(300, 200);
        list.show();
        for (const char* place : {"ROMA", "MILANO", "TORINO"})
            list.addRow(QString::fromLatin1(place));
    }
    QPoint box(int row) const
    {
        const QRect cell = list.visualRect(list.model()->index(row, 0));
        return {cell.left() + 10, cell.center().y()};
    }
    ListBox list;
};

TEST_F(CheckListTest, RowsKeepTheirTextAndABoxClickLeavesTheSelectionAlone)
{
    EXPECT_EQ(list.cell(1, 0), QStringLiteral("MILANO"));
    list.setListIndex(2);
    QSignalSpy change(&list, &ListBox::Change);
    QSignalSpy action(&list, &ListBox::CellAction);

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, box(0));
    EXPECT_TRUE(list.cellCheck(0, 0));
    ASSERT_EQ(action.count(), 1);
    // CellAction's first argument is the row, here row 0. The selection stays on row 2 and Change
    // does not fire.
    EXPECT_EQ(action.at(0).at(0).toInt(), 0);
    EXPECT_EQ(list.listIndex(), 2);
    EXPECT_EQ(change.count(), 0);

    // A double-click on a box is two clicks on it; it opens nothing.
    QSignalSpy doubleClick(&list, &ListBox::DoubleClick);
    // The double-click is sent to the window in list coordinates. It counts as two toggles: the
    // action count goes from 1 to 3, the box ends up unticked again, and no DoubleClick is
    // emitted.
    QTest::mouseDClick(list.windowHandle(), Qt::LeftButton, {}, list.viewport()->mapTo(&list, box(1)));
    EXPECT_FALSE(list.cellCheck(1, 0));
    EXPECT_EQ(action.count(), 3);
    EXPECT_EQ(doubleClick.count(), 0);
    EXPECT_EQ(list.listIndex(), 2);

    // The text of a row selects it and leaves its box as it is.
    const QRect text = list.visualRect(list.model()->index(0, 0));
    // A click at the cell's centre, away from the indicator, selects the row and leaves its box
    // ticked.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(text.center().x(), text.center().y()));
    EXPECT_EQ(list.listIndex(), 0);
    EXPECT_EQ(change.count(), 1);
    EXPECT_TRUE(list.cellCheck(0, 0));
    EXPECT_EQ(action.count(), 3);
}

TEST_F(ListBoxTest, CellEditorOpensOnRequestAndStoresTheTextWhenMovingOn)
{
    list.addRow(QStringLiteral("old"));
    QSignalSpy got(&list, &ListBox::CellGotFocus);
    QSignalSpy lost(&list, &ListBox::CellLostFocus);
    // The handler runs on each CellGotFocus and upper-cases the editor through the ">" mask. So
    // "new" typed in becomes "NEW".
    QObject::connect(&list, &ListBox::CellGotFocus, &list, [this](int, int) { list.activeCell()->setMask(QStringLiteral(">")); });

    list.editCell(0, 0);
    ASSERT_NE(list.activeCell(), nullptr);
    EXPECT_EQ(got.count(), 1);
    EXPECT_EQ(list.activeCell()->text(), QStringLiteral("old"));
    list.activeCell()->selectAll();
    QTest::keyClicks(list.activeCell(), QStringLiteral("new"));

    // Opening another cell closes the first one. That emits CellLostFocus with column 0, stores
    // the edited text into cell (0,0), then emits CellGotFocus for column 2.
    list.editCell(0, 2);
    EXPECT_EQ(lost.count(), 1);
    EXPECT_EQ(lost.at(0).at(1).toInt(), 0);
    EXPECT_EQ(got.count(), 2);
    EXPECT_EQ(list.cell(0, 0), QStringLiteral("NEW"));
    EXPECT_EQ(list.editColumn(), 2);
}

TEST_F(ListBoxTest, TheCellGotFocusHandlerSetsUpTheEditorTheUserTypesInto)
{
    list.addRow(QStringLiteral("roma"));
    // A set-up unlike the view's own (which selects all): upper case, four characters, and the
    // first two selected.
    QObject::connect(&list, &ListBox::CellGotFocus, &list, [this](int, int) {
        list.activeCell()->setMask(QStringLiteral(">"));
        list.activeCell()->setLimitText(4);
        list.activeCell()->setSelection(0, 2);
    });
    // Worked trace: "roma" with "ro" selected. Typing x replaces the selection, giving "XMA"; y
    // gives "XYMA"; z would make five characters past the limit of 4, so it is refused.
    list.editCell(0, 0);
    ASSERT_NE(list.activeCell(), nullptr);
    EXPECT_EQ(list.activeCell()->selectedText(), QStringLiteral("ro"));
    QTest::keyClicks(list.activeCell(), QStringLiteral("xyz"));
    EXPECT_EQ(list.activeCell()->text(), QStringLiteral("XYMA"));
    list.editCell(0, 2);
    EXPECT_EQ(list.cell(0, 0), QStringLiteral("XYMA"));

    // Opened by the user's double-click, the handler's set-up holds too.
    QTest::mouseDClick(list.windowHandle(), Qt::LeftButton, {}, list.viewport()->mapTo(&list, cellRect(0, 0).center()));
    ASSERT_NE(list.activeCell(), nullptr);
    EXPECT_EQ(list.editColumn(), 0);
    EXPECT_EQ(list.activeCell()->selectedText(), QStringLiteral("XY"));
}

TEST_F(ListBoxTest, KeysWithoutTextReachTheCellKeyHandlerAsFixedCharacters)
{
    list.addRow(QString());
    QStringList seen;
    // Every key reaches the handler as a one-character string.
    list.cellKeyDown = [&seen](int, int, const QString& key) {
        seen << key;
        return true; // consumed: the editor stays open for the next key
    };
    list.editCell(0, 0);
    // Named keys arrive as fixed control characters. Return and keypad Enter give different
    // characters, and Shift on its own reports nothing.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
    } keys[] = {
        {Qt::Key_A, Qt::NoModifier, "a"},          {Qt::Key_Return, Qt::NoModifier, "\r"},
        {Qt::Key_Enter, Qt::KeypadModifier, "\x03"}, {Qt::Key_Escape, Qt::NoModifier, "\x1b"},
        {Qt::Key_Backspace, Qt::NoModifier, "\b"}, {Qt::Key_Delete, Qt::NoModifier, "\x7f"},
        {Qt::Key_Left, Qt::NoModifier, "\x1c"},    {Qt::Key_Right, Qt::NoModifier, "\x1d"},
        {Qt::Key_Up, Qt::NoModifier, "\x1e"},      {Qt::Key_Down, Qt::NoModifier, "\x1f"},
        {Qt::Key_Home, Qt::NoModifier, "\x01"},    {Qt::Key_End, Qt::NoModifier, "\x04"},
        {Qt::Key_PageUp, Qt::NoModifier, "\x0b"},  {Qt::Key_PageDown, Qt::NoModifier, "\x0c"},
        {Qt::Key_Tab, Qt::NoModifier, "\t"},       {Qt::Key_Shift, Qt::ShiftModifier, nullptr},
    };
    QStringList expected;
    for (const auto& k : keys) {
        ASSERT_NE(list.activeCell(), nullptr);
        QTest::keyClick(list.activeCell(), k.key, k.modifiers);
        if (k.text)
            expected << QString::fromLatin1(k.text);
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(ListBoxTest, ColumnsChangeAtRunTime)
{
    // Widths are given as a comma-separated list. A width of 0 starts column 1 hidden.
    list.setColumnWidths(QStringLiteral("100,0,100"));
    list.addRow(QStringLiteral("before"));
    // An alignment set after rows exist applies to the existing row, to rows added later and to
    // the cell editor. It is masked to the horizontal bits because other alignment bits may also
    // be set.
    list.setColumnAlignment(2, Qt::AlignRight);
    list.addRow(QStringLiteral("after"));
    for (int row : {0, 1})
        EXPECT_EQ(list.item(row, 2)->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight) << row;
    EXPECT_EQ(list.item(0, 0)->textAlignment() & Qt::AlignHorizontal_Mask, 0) << "the other columns keep theirs";
    list.editCell(1, 2);
    EXPECT_EQ(list.activeCell()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

    // Only the named column's heading changes; the others keep the headings given by setColumns.
    list.setHeading(2, QStringLiteral("Importo 21%"));
    EXPECT_EQ(list.heading(2), QStringLiteral("Importo 21%"));
    EXPECT_EQ(list.heading(0), QStringLiteral("A"));

    EXPECT_EQ(list.columnWidthPixels(1), 0);
    list.setColumnWidthPixels(1, 100);
    EXPECT_FALSE(list.isColumnHidden(1));
    EXPECT_EQ(list.columnWidthPixels(1), 100);
    list.resize(320, 200); // a new size applies the widths again: the change stays
    EXPECT_EQ(list.columnWidthPixels(1), 100);
    // Setting width 0 at run time hides the column again, and its width then reads 0.
    list.setColumnWidthPixels(1, 0);
    EXPECT_TRUE(list.isColumnHidden(1));
    EXPECT_EQ(list.columnWidthPixels(1), 0);
}

TEST_F(ListBoxTest, CellKeyDownCanConsumeTabAndSeesShift)
{
    list.addRow(QString());
    QStringList seen;
    // Returning false lets a key reach the editor, so "a" is typed into the cell. Tab is consumed
    // and moves the editor between columns 0 and 2.
    list.cellKeyDown = [&](int row, int column, const QString& key) {
        if (key != QStringLiteral("\t"))
            return false;
        // shiftKeyDown is read while the handler runs. Shift+Backtab reaches the handler as "\t"
        // with Shift reported down, hence "0,2,1".
        seen << QStringLiteral("%1,%2,%3").arg(row).arg(column).arg(platform::shiftKeyDown());
        list.editCell(row, column == 0 ? 2 : 0);
        return true;
    };
    list.editCell(0, 0);
    QTest::keyClick(list.activeCell(), Qt::Key_A);
    QTest::keyClick(list.activeCell(), Qt::Key_Tab);
    ASSERT_NE(list.activeCell(), nullptr);
    EXPECT_EQ(list.editColumn(), 2);
    QTest::keyClick(list.activeCell(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(list.editColumn(), 0);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("0,0,0"), QStringLiteral("0,2,1")}));
    // The "a" typed before the first Tab was stored when the editor moved on.
    EXPECT_EQ(list.cell(0, 0), QStringLiteral("a"));
}

TEST_F(ListBoxTest, PercentWidthsFollowTheListAndZeroHides)
{
    // Percentages are of the viewport width. A viewport 280 pixels wide gives 140 for column 0 and
    // 70 for column 2, while 0 hides column 1.
    list.setColumnWidths(QStringLiteral("50%,0,25%"));
    const int available = list.viewport()->width();
    EXPECT_EQ(list.columnWidth(0), available / 2);
    EXPECT_TRUE(list.isColumnHidden(1));
    EXPECT_EQ(list.columnWidth(2), available / 4);
}

} // namespace
