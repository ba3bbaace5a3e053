/*
 * Tests the taxpayer form SchedaContribuenti by driving its real widgets with typed keys and mouse
 * clicks, then checking its layout, field masks, the places grid, loading and saving. Each test
 * opens the single form instance through the App hand-over fields, just as the list does, and acts
 * on it through the helpers below. Database rows are seeded with the test-data helpers and
 * compared with dump and placesOf before and after, so a refused save must leave them unchanged.
 * The fixture's dialogs.messages collects the messages the form shows, and tests compare them with
 * the exact texts.
 */
#include "TaxpayerTestData.h"

#include "app/App.h"
#include "app/Info.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "platform/Frame.h"
#include "platform/ListBox.h"
#include "registries/SchedaContribuenti.h"
#include "support/AppFixture.h"
#include "support/Input.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace taxpayertest;
using platform::ListBox;
using platform::TextField;

namespace {

// Column indexes of lbLuoghi, in the order of the headings asserted below, running from 0 to 9.
// kAssIdREA, kEccez and kVentilaz are check-box columns; the other seven are text columns.
enum { kProvCCIAA, kNumREA, kProgrREA, kAssIdREA, kNumProvCCIAA, kComune, kProv, kIndirizzo, kEccez, kVentilaz };

// Fixture for every test in this file; each test gets a freshly started program and the form's
// database through db().
class SchedaContribuentiTest : public testsupport::AppFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs first, then the program starts, then Info is closed before any test
        // opens the form.
        AppFixture::SetUp();
        startProgram();
        Info::instance()->Close();
    }

    // The same connection that the form reads and writes, so seed, dump and placesOf see exactly
    // what the form stored.
    platform::Database& db() { return *App::instance().dbContrib; }

    // Opens the form as the list does: hand-over through App, then the single instance.
    SchedaContribuenti* open(bool modifica, const QString& code = QString())
    {
        // Set before instance() so the form finds the hand-over when it shows. ContribuentiCF is
        // written only for an edit, so a code left from earlier stays in App;
        // ANewFormReadsNothingEvenWithAStaleCode relies on that.
        App::instance().ContribuentiModifica = modifica;
        if (modifica)
            App::instance().ContribuentiCF = code;
        // While a form is already open this returns that same form, as
        // TheFormSavesToTheTaxpayerItWasOpenedOn checks.
        SchedaContribuenti* form = SchedaContribuenti::instance();
        form->Show();
        // Focus moves on clicks, as on a desktop, only in the active window.
        QApplication::setActiveWindow(platform::Frame::instance());
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a helper that
        // returns a value.
        EXPECT_TRUE(form->isActiveWindow());
        return form;
    }

    // Types like the keyboard, accented letters included.
    static void type(QWidget* target, const QString& text)
    {
        // Characters beyond ASCII, such as À, go as one key event that carries the character as
        // text with no key code. ASCII characters go through keyClicks one at a time.
        for (QChar c : text) {
            if (c.unicode() > 0x7F)
                QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
            else
                QTest::keyClicks(target, QString(c));
        }
    }

    // Types into one grid cell and stores it by opening the editor elsewhere.
    static void typeCell(ListBox* grid, int row, int column, const QString& text)
    {
        // Opening the editor on this cell stores whatever text the editor held before. The new
        // text stays in the editor until another cell is opened.
        grid->editCell(row, column);
        type(grid->activeCell(), text);
    }

    static void tick(ListBox* grid, int row, int column)
    {
        // scrollTo comes first so visualRect gives a rectangle inside the viewport. The click then
        // lands 10 px in from the cell's left edge, at its vertical centre.
        const QModelIndex index = grid->model()->index(row, column);
        grid->scrollTo(index);
        const QRect cell = grid->visualRect(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 10, cell.center().y()));
    }

    static void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Renders a row as strings, with check boxes shown as "[x]" or "[ ]", so one whole row can be
    // compared with a single QStringList.
    static QStringList row(ListBox* grid, int r)
    {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << (grid->columnType(c) == ListBox::ColumnType::CheckBox
                          ? QString::fromLatin1(grid->cellCheck(r, c) ? "[x]" : "[ ]")
                          : grid->cell(r, c));
        return cells;
    }

    // Fills the company of validCompany() with its two places through the real widgets.
    void typeCompany(SchedaContribuenti* f, const QString& code)
    {
        type(f->efCodFisc, code);
        type(f->efDenom, QStringLiteral("alfa s.p.a."));
        type(f->efComunePNF, QStringLiteral("torino"));
        type(f->efProvPNF, QStringLiteral("to"));
        click(f->bbPiu);
        for (const char* text : {"rm", "123456", "1", "", "roma", "rm", "via roma 1"}) {
            if (*text)
                type(f->lbLuoghi->activeCell(), QString::fromLatin1(text));
            QTest::keyClick(f->lbLuoghi->activeCell(), Qt::Key_Tab);
        }
        tick(f->lbLuoghi, 0, kAssIdREA);
        tick(f->lbLuoghi, 0, kVentilaz);
        click(f->bbPiu);
        // The second row is ticked before its text is typed. Its editor is then reopened on the
        // first column, because the tick does not open one.
        tick(f->lbLuoghi, 1, kEccez);
        f->lbLuoghi->editCell(1, kProvCCIAA);
        for (const char* text : {"mi", "", "", "prov77", "milano", "mi", "corso como 2"}) {
            if (*text)
                type(f->lbLuoghi->activeCell(), QString::fromLatin1(text));
            // No Tab after the address, so its editor is left open;
            // ANewCompanyTypedInTheFormIsSaved checks that OK still counts that edit.
            if (QString::fromLatin1(text) != QLatin1String("corso como 2"))
                QTest::keyClick(f->lbLuoghi->activeCell(), Qt::Key_Tab);
        }
    }
};

// --- Layout and editing ----------------------------------------------------------------------

TEST_F(SchedaContribuentiTest, OpensInItsDesignedState)
{
    // A new form is empty, with both data groups disabled and the first of the three sex entries
    // selected.
    SchedaContribuenti* f = open(false);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Contribuenti"));
    EXPECT_EQ(f->size(), QSize(520, 607));
    EXPECT_FALSE(f->gbPF->isEnabled());
    EXPECT_FALSE(f->gbPNF->isEnabled());
    EXPECT_EQ(f->pmSesso->count(), 3);
    EXPECT_EQ(f->pmSesso->listIndex(), 0);
    EXPECT_EQ(f->StaticText7->text(), QStringLiteral("Comune o Stato estero di nascita\n"));
    EXPECT_EQ(f->gbLuoghi->title(), QStringLiteral("Luoghi di esercizio delle attività"));
    EXPECT_EQ(f->lbLuoghi->listCount(), 0);
    QStringList headings;
    for (int c = 0; c < f->lbLuoghi->columnCount(); ++c)
        headings << f->lbLuoghi->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headings, (QStringList{QStringLiteral("Prov.CCIAA"), QStringLiteral("Num.REA"), QStringLiteral("Progr.REA"),
                                     QStringLiteral("Ass.Id.REA"), QStringLiteral("Num.Provv.CCIAA"), QStringLiteral("Comune"),
                                     QStringLiteral("Prov."), QStringLiteral("Indirizzo"), QStringLiteral("Eccez."),
                                     QStringLiteral("Ventil.")}));
    // The streamed column index tells which of the three columns failed.
    for (int c : {kAssIdREA, kEccez, kVentilaz})
        EXPECT_EQ(f->lbLuoghi->columnType(c), ListBox::ColumnType::CheckBox) << c;
    EXPECT_EQ(f->lbLuoghi->columnType(kNumProvCCIAA), ListBox::ColumnType::TextField);
    // Plus and Minus never take focus from a click.
    EXPECT_EQ(f->bbPiu->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(f->bbMeno->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(f->pbOK->isDefault()) << "drawn as the button that Return presses";
    EXPECT_FALSE(f->pbAnnulla->isDefault());
}

// Two rows are added so the grid is drawn with content while sizes are measured.
TEST_F(SchedaContribuentiTest, EveryCaptionAndHeadingIsWholeAndNothingOverlaps)
{
    SchedaContribuenti* f = open(false);
    click(f->bbPiu);
    click(f->bbPiu);
    for (QLabel* label : f->findChildren<QLabel*>()) {
        const QStringList lines = label->text().split(QLatin1Char('\n'));
        for (const QString& line : lines)
            EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->width()) << label->objectName().toStdString();
        // Every line of a label must fit in its height: three lines at a line spacing of 15 need
        // at least 45 px.
        EXPECT_LE(lines.size() * label->fontMetrics().lineSpacing(), label->height()) << label->objectName().toStdString();
    }
    QHeaderView* header = f->lbLuoghi->horizontalHeader();
    for (int c = 0; c < f->lbLuoghi->columnCount(); ++c)
        EXPECT_LE(header->sectionSizeHint(c), f->lbLuoghi->columnWidth(c)) << c;
    for (QPushButton* b : f->findChildren<QPushButton*>())
        EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), b->width()) << b->objectName().toStdString();
    // No two controls that share a parent overlap.
    for (QWidget* parent : QList<QWidget*>{f, f->gbPF, f->gbPNF, f->gbLuoghi}) {
        QList<QWidget*> controls;
        for (QObject* child : parent->children())
            if (auto* w = qobject_cast<QWidget*>(child); w && !w->objectName().isEmpty())
                controls << w;
        for (int i = 0; i < controls.size(); ++i)
            for (int j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                    << controls[i]->objectName().toStdString() << " / " << controls[j]->objectName().toStdString();
    }
    // The designed places of the main boxes and buttons.
    EXPECT_EQ(f->gbPF->geometry(), QRect(10, 40, 500, 183));
    EXPECT_EQ(f->gbPNF->geometry(), QRect(10, 236, 500, 117));
    EXPECT_EQ(f->gbLuoghi->geometry(), QRect(10, 365, 500, 188));
    EXPECT_EQ(f->lbLuoghi->mapTo(f, QPoint(0, 0)), QPoint(20, 387));
    EXPECT_EQ(f->bbMeno->mapTo(f, QPoint(0, 0)), QPoint(48, 528));
    EXPECT_EQ(f->pbOK->geometry(), QRect(420, 565, 80, 22));
    EXPECT_EQ(f->efDataNascita->mapTo(f, QPoint(0, 0)).x(), 238);
}

// Typed one character at a time: the person group is enabled only at exactly 16 characters and the
// company group only at 11. Lower case is shown as upper case.
TEST_F(SchedaContribuentiTest, GroupsFollowTheLengthOfTheCode)
{
    SchedaContribuenti* f = open(false);
    const QString code = QStringLiteral("rssmra85t10a562s");
    for (int n = 1; n <= 16; ++n) {
        type(f->efCodFisc, code.mid(n - 1, 1));
        EXPECT_EQ(f->gbPF->isEnabled(), n == 16) << n;
        EXPECT_EQ(f->gbPNF->isEnabled(), n == 11) << n;
        EXPECT_TRUE(f->gbLuoghi->isEnabled() && f->pbOK->isEnabled() && f->pbAnnulla->isEnabled());
    }
    EXPECT_EQ(f->efCodFisc->text(), QStringLiteral("RSSMRA85T10A562S"));
    type(f->efCodFisc, QStringLiteral("X"));
    // A 17th character is rejected, so the code stays at 16.
    EXPECT_EQ(f->efCodFisc->text().size(), 16) << "at most 16 characters";

    type(f->efCognome, QStringLiteral("rossi"));
    // Going from 16 characters back to 15 disables the person group and its fields.
    QTest::keyClick(f->efCodFisc, Qt::Key_Backspace);
    EXPECT_FALSE(f->gbPF->isEnabled());
    EXPECT_FALSE(f->efCognome->isEnabled());
    EXPECT_EQ(f->efCognome->text(), QStringLiteral("ROSSI")) << "disabling empties nothing";

    // The characters are not looked at: eleven letters enable the company data too.
    f->efCodFisc->clear();
    EXPECT_FALSE(f->gbPNF->isEnabled());
    type(f->efCodFisc, QStringLiteral("abcdefghijk"));
    EXPECT_TRUE(f->gbPNF->isEnabled());
    EXPECT_FALSE(f->gbPF->isEnabled());
}

// Typed text is checked against what each field shows, which proves the upper-case conversion, the
// character filter and the length limit together.
TEST_F(SchedaContribuentiTest, FieldsTakeTheirMasksAndLimits)
{
    SchedaContribuenti* f = open(false);
    type(f->efCodFisc, QStringLiteral("RSSMRA85T10A562S"));
    // With a 16-character code only the person group is enabled, so the company group is switched
    // on directly here.
    f->gbPNF->setEnabled(true); // to type into both groups in one go
    struct Case {
        TextField* field;
        QString typed;
        QString shown;
    };
    const QString long50 = QStringLiteral("abcdefghij").repeated(5);
    // For example, the date field keeps only digits and adds the slashes, so "1a0121985x" shows
    // "10/12/1985". The province fields keep two letters, so "c1om" shows "CO". Denominazione
    // keeps all 100 characters typed.
    const std::vector<Case> cases = {
        {f->efCognome, long50, long50.toUpper().left(26)},
        {f->efNome, long50, long50.toUpper().left(25)},
        {f->efDataNascita, QStringLiteral("1a0121985x"), QStringLiteral("10/12/1985")},
        {f->efComunePF, QStringLiteral("cantù ") + long50, QString(QStringLiteral("CANTÙ ") + long50.toUpper()).left(40)},
        {f->efProvPF, QStringLiteral("c1om"), QStringLiteral("CO")},
        {f->efDenom, long50 + long50, (long50 + long50).toUpper()},
        {f->efComunePNF, long50, long50.toUpper().left(40)},
        {f->efProvPNF, QStringLiteral("to9x"), QStringLiteral("TO")},
    };
    for (const Case& c : cases) {
        type(c.field, c.typed);
        EXPECT_EQ(c.field->text(), c.shown) << c.field->objectName().toStdString();
    }
}

// One grid column: the text typed and what the editor then shows, the text pasted and what the
// editor then shows.
struct CellCase {
    int column;
    QString typed;
    QString afterTyping;
    QString pasted;
    QString afterPasting;
};

TEST_F(SchedaContribuentiTest, EachGridColumnHasItsMaskAndLimitTypedOrPasted)
{
    SchedaContribuenti* f = open(false);
    click(f->bbPiu);
    ListBox* grid = f->lbLuoghi;
    const QString long50 = QStringLiteral("abcdefghij").repeated(5);
    // NumREA takes letters and digits up to 9, so "ab12345678z" shows "AB1234567". ProgrREA takes
    // up to 3 digits, so "1a234" shows "123". A paste that does not fit the province mask is
    // rejected whole: "n1" leaves the cell empty, while typing "f2ox" keeps "FO".
    const std::vector<CellCase> cases = {
        {kProvCCIAA, QStringLiteral("r1mx"), QStringLiteral("RM"), QStringLiteral("mi"), QStringLiteral("MI")},
        {kNumREA, QStringLiteral("ab12345678z"), QStringLiteral("AB1234567"), QStringLiteral("x1234567890"), QStringLiteral("X12345678")},
        {kProgrREA, QStringLiteral("1a234"), QStringLiteral("123"), QStringLiteral("4567"), QStringLiteral("456")},
        {kNumProvCCIAA, long50, long50.toUpper().left(30), long50, long50.toUpper().left(30)},
        {kComune, long50, long50.toUpper().left(40), QStringLiteral("forlì"), QStringLiteral("FORLÌ")},
        {kProv, QStringLiteral("f2ox"), QStringLiteral("FO"), QStringLiteral("n1"), QString()},
        {kIndirizzo, long50, long50.toUpper().left(35), long50, long50.toUpper().left(35)},
    };
    // Walking the columns in order also shows that no column keeps the constraints of the one before.
    for (const CellCase& c : cases) {
        typeCell(grid, 0, c.column, c.typed);
        EXPECT_EQ(grid->activeCell()->text(), c.afterTyping) << "typed in column " << c.column;
    }
    // Opening the first column stores the address still in the editor before the row is read. The
    // first eight columns include the unticked Ass.Id.REA.
    grid->editCell(0, kProvCCIAA);
    EXPECT_EQ(row(grid, 0).mid(0, 8),
              (QStringList{QStringLiteral("RM"), QStringLiteral("AB1234567"), QStringLiteral("123"), QStringLiteral("[ ]"),
                           long50.toUpper().left(30), long50.toUpper().left(40), QStringLiteral("FO"),
                           long50.toUpper().left(35)}));
    for (const CellCase& c : cases) {
        grid->editCell(0, c.column);
        // The cell is cleared first so the paste is tested alone, without text left from typing.
        grid->activeCell()->clear();
        QApplication::clipboard()->setText(c.pasted);
        // Ctrl+V pastes from the clipboard, so what the editor shows depends on each column's mask
        // and limit.
        QTest::keyClick(grid->activeCell(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(grid->activeCell()->text(), c.afterPasting) << "pasted in column " << c.column;
    }
}

TEST_F(SchedaContribuentiTest, OpeningACellSelectsItsTextAndTheFirstKeyReplacesIt)
{
    SchedaContribuenti* f = open(false);
    click(f->bbPiu);
    ListBox* grid = f->lbLuoghi;
    grid->setCell(0, kComune, QStringLiteral("ROMA"));
    grid->editCell(0, kComune);
    // Opening a cell selects its whole text.
    EXPECT_EQ(grid->activeCell()->selectedText(), QStringLiteral("ROMA"));
    type(grid->activeCell(), QStringLiteral("b"));
    grid->editCell(0, kProv);
    // The single key replaced the selected "ROMA" and was stored in upper case when the editor
    // moved on.
    EXPECT_EQ(grid->cell(0, kComune), QStringLiteral("B"));
    // Left a two-letter cell, the address editor has its own constraints again.
    grid->editCell(0, kIndirizzo);
    EXPECT_EQ(grid->activeCell()->mask(), QStringLiteral(">"));
    EXPECT_EQ(grid->activeCell()->limitText(), 35);
}

// Three rows are added and row 1 is used, so a row above and below exists and any wrong move to
// another row would show in editRow.
TEST_F(SchedaContribuentiTest, TabAndShiftTabMoveAlongTheRowOverTheTextColumns)
{
    SchedaContribuenti* f = open(false);
    ListBox* grid = f->lbLuoghi;
    for (int i = 0; i < 3; ++i)
        click(f->bbPiu);
    struct Move {
        int from;
        int tab;
        int shiftTab;
    };
    // Tab skips the check-box columns, so from Progr.REA it goes to Num.Provv.CCIAA. From
    // Indirizzo it wraps to Prov.CCIAA in the same row, and Shift+Tab goes the same way in
    // reverse.
    const std::vector<Move> moves = {{kProvCCIAA, kNumREA, kIndirizzo}, {kNumREA, kProgrREA, kProvCCIAA},
                                     {kProgrREA, kNumProvCCIAA, kNumREA}, {kNumProvCCIAA, kComune, kProgrREA},
                                     {kComune, kProv, kNumProvCCIAA},     {kProv, kIndirizzo, kComune},
                                     {kIndirizzo, kProvCCIAA, kProv}};
    for (const Move& m : moves) {
        // Each move starts again from the same cell, so one failed move does not shift the moves
        // after it.
        grid->editCell(1, m.from);
        QTest::keyClick(grid->activeCell(), Qt::Key_Tab);
        ASSERT_NE(grid->activeCell(), nullptr);
        EXPECT_EQ(grid->editColumn(), m.tab) << "Tab from " << m.from;
        EXPECT_EQ(grid->editRow(), 1);
        grid->editCell(1, m.from);
        QTest::keyClick(grid->activeCell(), Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_NE(grid->activeCell(), nullptr);
        EXPECT_EQ(grid->editColumn(), m.shiftTab) << "Shift+Tab from " << m.from;
        EXPECT_EQ(grid->editRow(), 1);
    }
    // What was typed is stored and the Tab itself is not typed.
    typeCell(grid, 1, kProgrREA, QStringLiteral("12"));
    QTest::keyClick(grid->activeCell(), Qt::Key_Tab);
    EXPECT_EQ(grid->cell(1, kProgrREA), QStringLiteral("12"));
    // The editor is now on Num.Provv.CCIAA, which has an upper-case mask and a limit of 30.
    EXPECT_EQ(grid->activeCell()->mask(), QStringLiteral(">"));
    EXPECT_EQ(grid->activeCell()->limitText(), 30);
    // Focus may be null when the test window is not focused by the window system, so either case
    // passes.
    EXPECT_TRUE(grid->activeCell()->hasFocus() || QApplication::focusWidget() == nullptr);
}

TEST_F(SchedaContribuentiTest, PlusAddsAnEmptyRowReadyToEditAndMinusRemovesTheSelectedOne)
{
    SchedaContribuenti* f = open(false);
    ListBox* grid = f->lbLuoghi;
    click(f->bbPiu);
    ASSERT_EQ(grid->listCount(), 1);
    // A new row has empty texts and all three check boxes unticked.
    EXPECT_EQ(row(grid, 0), (QStringList{{}, {}, {}, QStringLiteral("[ ]"), {}, {}, {}, {}, QStringLiteral("[ ]"),
                                         QStringLiteral("[ ]")}));
    ASSERT_NE(grid->activeCell(), nullptr);
    EXPECT_EQ(grid->editRow(), 0);
    EXPECT_EQ(grid->editColumn(), kProvCCIAA);
    EXPECT_EQ(grid->activeCell()->mask(), QStringLiteral(">??"));
    EXPECT_EQ(grid->activeCell()->limitText(), 2);
    type(grid->activeCell(), QStringLiteral("aa"));
    // Each Plus stores the text of the open editor before it adds the next row, so "aa" is kept as
    // "AA".
    click(f->bbPiu);
    type(grid->activeCell(), QStringLiteral("bb"));
    click(f->bbPiu);
    type(grid->activeCell(), QStringLiteral("cc"));
    ASSERT_EQ(grid->listCount(), 3);
    EXPECT_EQ(grid->editRow(), 2);
    grid->editCell(0, kComune); // stores the third row's text

    // -1 means that no row is selected.
    grid->setListIndex(-1);
    click(f->bbMeno);
    EXPECT_EQ(grid->listCount(), 3) << "nothing selected: nothing removed";

    grid->setListIndex(1);
    // Minus removes the selected middle row "BB", and the rows below move up.
    click(f->bbMeno);
    ASSERT_EQ(grid->listCount(), 2);
    EXPECT_EQ(grid->cell(0, kProvCCIAA), QStringLiteral("AA"));
    EXPECT_EQ(grid->cell(1, kProvCCIAA), QStringLiteral("CC"));

    // A row added by mistake goes again at once, its editor still open.
    click(f->bbPiu);
    click(f->bbMeno);
    EXPECT_EQ(grid->listCount(), 2);
    click(f->bbPiu);
    type(grid->activeCell(), QStringLiteral("dd"));
    // Opening another cell stores "dd", which shows the grid still edits correctly after the add
    // and remove.
    grid->editCell(0, kComune);
    EXPECT_EQ(grid->cell(2, kProvCCIAA), QStringLiteral("DD"));
    EXPECT_EQ(grid->cell(1, kProvCCIAA), QStringLiteral("CC"));
}

TEST_F(SchedaContribuentiTest, InsertAndDeleteInThePlacesGridPressPlusAndMinusForTheKeyboard)
{
    SchedaContribuenti* f = open(false);
    ListBox* grid = f->lbLuoghi;
    f->efCodFisc->setFocus();
    // In the tab order the grid comes right after the code field.
    testsupport::pressKey(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), grid);

    // Insert adds a place ready to type, from the grid and from a cell being typed alike.
    testsupport::pressKey(Qt::Key_Insert);
    ASSERT_EQ(grid->listCount(), 1);
    ASSERT_TRUE(grid->activeCell());
    EXPECT_EQ(grid->editColumn(), kProvCCIAA);
    testsupport::typeKeys(QStringLiteral("rm"));
    // Insert from an open editor first stores its text, here "rm", then adds the second row.
    testsupport::pressKey(Qt::Key_Insert);
    ASSERT_EQ(grid->listCount(), 2);
    EXPECT_EQ(grid->editRow(), 1);
    EXPECT_EQ(grid->cell(0, kProvCCIAA), QStringLiteral("RM"));

    // Delete removes the selected place while no cell is being typed...
    testsupport::pressKey(Qt::Key_Escape);
    ASSERT_EQ(grid->activeCell(), nullptr);
    ASSERT_EQ(grid->listIndex(), 1);
    testsupport::pressKey(Qt::Key_Delete);
    EXPECT_EQ(grid->listCount(), 1);
    EXPECT_EQ(grid->cell(0, kProvCCIAA), QStringLiteral("RM"));

    // ...and in a cell being typed deletes text only.
    testsupport::pressKeys({Qt::Key_Up, Qt::Key_F2});
    ASSERT_TRUE(grid->activeCell());
    // In the editor, Delete clears the selected "RM" and Return stores the empty text; the row
    // count stays 1.
    testsupport::pressKeys({Qt::Key_Delete, Qt::Key_Return});
    EXPECT_EQ(grid->listCount(), 1);
    EXPECT_EQ(grid->cell(0, kProvCCIAA), QString());
}

TEST_F(SchedaContribuentiTest, TabLeavesTheGridForAnnullaAndOKWhenNoCellIsEdited)
{
    SchedaContribuenti* f = open(false);
    ListBox* grid = f->lbLuoghi;
    click(f->bbPiu);
    ASSERT_NE(grid->activeCell(), nullptr);
    // Escape closes the cell editor and leaves focus on the grid itself.
    QTest::keyClick(grid->activeCell(), Qt::Key_Escape);
    ASSERT_EQ(grid->activeCell(), nullptr);
    ASSERT_EQ(QApplication::focusWidget(), grid);

    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f->pbAnnulla);
    QTest::keyClick(f->pbAnnulla, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f->pbOK);
    // The second Shift+Tab from Annulla returns to the grid.
    QTest::keyClick(f->pbOK, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(f->pbAnnulla, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(grid->activeCell(), nullptr) << "Shift+Tab into the grid opens no cell";
    EXPECT_EQ(grid->listCount(), 1);
}

TEST_F(SchedaContribuentiTest, ADoubleClickOnMinusRemovesOnlyTheSelectedPlace)
{
    // validCompany comes with two places, so this third place gives three rows: ROMA, MILANO,
    // TORINO.
    TaxpayerRecord r = validCompany();
    r.luoghi.push_back(reaPlace(QStringLiteral("TORINO")));
    const qint64 id = seed(db(), r);
    SchedaContribuenti* f = open(true, companyCode());
    ListBox* grid = f->lbLuoghi;
    ASSERT_EQ(grid->listCount(), 3);
    // Clicking the Comune cell of row 1 selects the MILANO place.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, kComune)).center());
    ASSERT_EQ(grid->listIndex(), 1);

    // A real double-click, through the window system: two presses and releases in quick succession.
    QSignalSpy presses(f->bbMeno, &QPushButton::clicked);
    QWidget* top = f->window();
    // Sent to the window handle, so the events go through the window system as a real double
    // click.
    QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, f->bbMeno->mapTo(top, f->bbMeno->rect().center()));
    ASSERT_EQ(presses.count(), 2);
    // The first press removes row 1 and clears the selection, so the second press finds nothing
    // selected and removes nothing.
    EXPECT_EQ(grid->listCount(), 2);
    EXPECT_EQ(grid->listIndex(), -1);

    click(f->pbOK);
    QStringList comuni;
    for (const QString& place : placesOf(db(), id))
        comuni << place.section(QLatin1Char('|'), 6, 6);
    EXPECT_EQ(comuni, (QStringList{QStringLiteral("ROMA"), QStringLiteral("TORINO")}));
}

TEST_F(SchedaContribuentiTest, CheckBoxesToggleAndChangeNoOtherCell)
{
    SchedaContribuenti* f = open(false);
    ListBox* grid = f->lbLuoghi;
    click(f->bbPiu);
    // Two text cells are filled so the check can show that ticking leaves stored texts alone.
    typeCell(grid, 0, kNumREA, QStringLiteral("11"));
    typeCell(grid, 0, kNumProvCCIAA, QStringLiteral("p9"));
    // Opening Comune stores "p9" before the row is read into before.
    grid->editCell(0, kComune);
    const QStringList before = row(grid, 0);
    tick(grid, 0, kAssIdREA);
    EXPECT_TRUE(grid->cellCheck(0, kAssIdREA));
    QStringList expected = before;
    expected[kAssIdREA] = QStringLiteral("[x]");
    EXPECT_EQ(row(grid, 0), expected);
    // A second click on the same box clears it and leaves the row exactly as it was before.
    tick(grid, 0, kAssIdREA);
    EXPECT_EQ(row(grid, 0), before);
    tick(grid, 0, kVentilaz);
    EXPECT_TRUE(grid->cellCheck(0, kVentilaz));
}

// --- Loading ---------------------------------------------------------------------------------

TEST_F(SchedaContribuentiTest, LoadsAPersonWithItsPlacesInStoredOrder)
{
    TaxpayerRecord person = validPerson();
    person.denominazione = QString();
    person.luoghi.push_back(reaPlace(QStringLiteral("COMO")));
    person.luoghi[1].eccez = false;
    // The company is seeded first, so the person is not the first stored taxpayer and must be
    // found by its code.
    seed(db(), validCompany());
    seed(db(), person);

    SchedaContribuenti* f = open(true, personCode());
    EXPECT_EQ(f->efCodFisc->text(), personCode());
    EXPECT_TRUE(f->gbPF->isEnabled());
    EXPECT_FALSE(f->gbPNF->isEnabled());
    EXPECT_EQ(f->efCognome->text(), QStringLiteral("ROSSI"));
    EXPECT_EQ(f->efNome->text(), QStringLiteral("MARIO"));
    // validPerson's sex is shown at index 1; "F" is shown at index 2 in the next test.
    EXPECT_EQ(f->pmSesso->listIndex(), 1);
    EXPECT_EQ(f->efDataNascita->text(), QStringLiteral("10/12/1985"));
    EXPECT_EQ(f->efComunePF->text(), QStringLiteral("CANTÙ"));
    EXPECT_EQ(f->efProvPF->text(), QStringLiteral("CO"));
    EXPECT_EQ(f->efDenom->text(), QString());
    ListBox* grid = f->lbLuoghi;
    ASSERT_EQ(grid->listCount(), 3);
    // Row 0 shows Ass.Id.REA ticked, Eccez. unticked and Ventil. ticked, with an empty
    // Num.Provv.CCIAA.
    EXPECT_EQ(row(grid, 0), (QStringList{QStringLiteral("RM"), QStringLiteral("123456"), QStringLiteral("1"),
                                         QStringLiteral("[x]"), {}, QStringLiteral("ROMA"), QStringLiteral("RM"),
                                         QStringLiteral("VIA ROMA 1"), QStringLiteral("[ ]"), QStringLiteral("[x]")}));
    EXPECT_EQ(grid->cell(1, kComune), QStringLiteral("MILANO"));
    EXPECT_EQ(grid->cell(1, kNumProvCCIAA), QStringLiteral("PROV77"));
    EXPECT_EQ(grid->cell(2, kComune), QStringLiteral("COMO"));
    // After loading, no row is selected and no editor is open.
    EXPECT_EQ(grid->listIndex(), -1);
    EXPECT_EQ(grid->activeCell(), nullptr);
    // Loading leaves the hand-over in App as open() set it.
    EXPECT_TRUE(App::instance().ContribuentiModifica);
    EXPECT_EQ(App::instance().ContribuentiCF, personCode());
}

TEST_F(SchedaContribuentiTest, LoadsACompanyWithNoSexRowAndAFemalePersonOnRowTwo)
{
    seed(db(), validCompany());
    TaxpayerRecord woman = validPerson();
    woman.sesso = QStringLiteral("F");
    woman.luoghi[0].assIdREA = false;
    // This runs before the woman is seeded, so only the company's places hold the lower-case text.
    db().execute(QStringLiteral("UPDATE Luoghi SET Ventilaz = 'true'")); // not exactly "True": unticked
    db().commit();
    seed(db(), woman);

    SchedaContribuenti* f = open(true, companyCode());
    EXPECT_TRUE(f->gbPNF->isEnabled());
    EXPECT_FALSE(f->gbPF->isEnabled());
    // A company shows no sex entry selected.
    EXPECT_EQ(f->pmSesso->listIndex(), -1);
    EXPECT_EQ(f->efDenom->text(), QStringLiteral("ALFA S.P.A."));
    EXPECT_FALSE(f->lbLuoghi->cellCheck(0, kVentilaz));
    f->Close();
    // Lets the close finish before the next open.
    QApplication::processEvents();

    f = open(true, personCode());
    EXPECT_EQ(f->pmSesso->listIndex(), 2);
    EXPECT_FALSE(f->lbLuoghi->cellCheck(0, kAssIdREA));
}

TEST_F(SchedaContribuentiTest, ANewFormReadsNothingEvenWithAStaleCode)
{
    seed(db(), validCompany());
    // A code left in App by an earlier hand-over, while ContribuentiModifica is set false by open.
    App::instance().ContribuentiCF = companyCode();
    SchedaContribuenti* f = open(false);
    EXPECT_EQ(f->efCodFisc->text(), QString());
    EXPECT_EQ(f->lbLuoghi->listCount(), 0);
    EXPECT_FALSE(f->gbPNF->isEnabled());
}

TEST_F(SchedaContribuentiTest, ACodeNoLongerThereOpensAnEmptyFormThatSavesAsNew)
{
    seed(db(), validPerson());
    const QStringList before = dump(db());
    // The code handed over is not in the archive: the form opens empty and writes nothing to the
    // database.
    SchedaContribuenti* f = open(true, companyCode());
    EXPECT_EQ(f->efCodFisc->text(), QString());
    EXPECT_FALSE(f->gbPF->isEnabled());
    EXPECT_FALSE(f->gbPNF->isEnabled());
    EXPECT_EQ(dump(db()), before);

    typeCompany(f, companyCode());
    // QPointer becomes null if the form is deleted when it closes, so the check below accepts
    // either deletion or a plain close.
    QPointer<SchedaContribuenti> form = f;
    click(f->pbOK);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(!form || form->isClosed());
    EXPECT_TRUE(loadedTaxpayer(db(), companyCode()));
    // Saving as new left the existing person in place.
    EXPECT_TRUE(loadedTaxpayer(db(), personCode()));
}

// --- Checking and saving ---------------------------------------------------------------------

TEST_F(SchedaContribuentiTest, ANewCompanyTypedInTheFormIsSaved)
{
    SchedaContribuenti* f = open(false);
    typeCompany(f, companyCode());
    // "OK" clicked while the last address cell is still being edited: the edit counts.
    ASSERT_NE(f->lbLuoghi->activeCell(), nullptr);
    QPointer<SchedaContribuenti> form = f;
    click(f->pbOK);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(!form || form->isClosed());

    const std::optional<StoredTaxpayer> stored = loadedTaxpayer(db(), companyCode());
    ASSERT_TRUE(stored);
    // The first dump line is the new taxpayer: the person fields are empty and the company data
    // fill the last three fields.
    EXPECT_EQ(dump(db()).first(), QStringLiteral("C ") + QString::number(stored->id) + QLatin1Char('|') + companyCode()
                                      + QStringLiteral("|||||||ALFA S.P.A.|TORINO|TO"));
    const QString id = QString::number(stored->id);
    // Check boxes are stored as "True" or "False", and each place line begins with its taxpayer's
    // id.
    EXPECT_EQ(placesOf(db(), stored->id),
              (QStringList{id + QStringLiteral("|RM|123456|1|True||ROMA|RM|VIA ROMA 1|False|True"),
                           id + QStringLiteral("|MI|||False|PROV77|MILANO|MI|CORSO COMO 2|True|False")}));
    // A successful save of a new taxpayer resets the edit flag in App.
    EXPECT_FALSE(App::instance().ContribuentiModifica);
}

TEST_F(SchedaContribuentiTest, ReturnOrTheKeypadsEnterPressOKAndAFailingCheckKeepsTheFormOpen)
{
    SchedaContribuenti* f = open(false);
    // Ten characters are neither an 11-character company code nor a 16-character person code.
    type(f->efCodFisc, companyCode().left(10));
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{"Return", Qt::Key_Return, Qt::NoModifier}, {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier}};
    for (const auto& k : keys) {
        dialogs.messages.clear();
        // Sent to the code field, so OK is pressed as the default button and no click on it is
        // involved.
        QTest::keyClick(f->efCodFisc, k.key, k.modifiers);
        EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("Errore nel Codice Fiscale")}) << k.name;
        EXPECT_FALSE(f->isClosed()) << k.name;
    }
    // No row was written by either failed check.
    EXPECT_EQ(dump(db()), QStringList());
}

TEST_F(SchedaContribuentiTest, ChecksEmptyWhatDoesNotApplyOnScreenBeforeTheyStop)
{
    SchedaContribuenti* f = open(false);
    // Person data typed for a person code, then the code turned into a company's.
    type(f->efCodFisc, personCode());
    type(f->efCognome, QStringLiteral("rossi"));
    f->pmSesso->setListIndex(2);
    type(f->efDataNascita, QStringLiteral("01011980"));
    // Clearing the code disables the person group but keeps its typed texts, as
    // GroupsFollowTheLengthOfTheCode shows.
    f->efCodFisc->clear();
    type(f->efCodFisc, companyCode());
    type(f->efDenom, QStringLiteral("alfa"));
    type(f->efComunePNF, QStringLiteral("torino"));
    type(f->efProvPNF, QStringLiteral("to"));
    click(f->bbPiu);
    type(f->lbLuoghi->activeCell(), QStringLiteral("rm"));
    click(f->pbOK);
    // Checking stops at the places rule, yet the person fields that do not apply to a company are
    // already emptied.
    EXPECT_EQ(dialogs.messages.value(0), QStringLiteral("Indicare almeno due luoghi di attività"));
    EXPECT_EQ(f->efCognome->text(), QString());
    EXPECT_EQ(f->efDataNascita->text(), QString());
    EXPECT_EQ(f->pmSesso->listIndex(), 0);
    EXPECT_EQ(f->efDenom->text(), QStringLiteral("ALFA"));

    // Two places, the second with its REA ticked and no progressive: the first row's
    // REA cells are already emptied on screen.
    ListBox* grid = f->lbLuoghi;
    // Row 0 is given a REA number with Ass.Id.REA left unticked.
    typeCell(grid, 0, kNumREA, QStringLiteral("55"));
    typeCell(grid, 0, kNumProvCCIAA, QStringLiteral("p1"));
    typeCell(grid, 0, kComune, QStringLiteral("roma"));
    typeCell(grid, 0, kProv, QStringLiteral("rm"));
    typeCell(grid, 0, kIndirizzo, QStringLiteral("via a"));
    click(f->bbPiu);
    type(grid->activeCell(), QStringLiteral("mi"));
    typeCell(grid, 1, kNumREA, QStringLiteral("66"));
    typeCell(grid, 1, kNumProvCCIAA, QStringLiteral("p2"));
    // Opening row 0 stores the "p2" still in the editor of row 1.
    grid->editCell(0, kProvCCIAA);
    tick(grid, 1, kAssIdREA);
    click(f->pbOK);
    // dialogs.messages keeps every message, so each new check is read at the next index. Row
    // numbers in messages count from 1.
    EXPECT_EQ(dialogs.messages.value(1),
              QStringLiteral("Non è stato indicato il numero e/o il progressivo REA dell'attività al rigo 2"));
    // Row 0 is unticked, so its REA number was emptied while its Num.Provv.CCIAA was kept.
    EXPECT_EQ(grid->cell(0, kNumREA), QString());
    EXPECT_EQ(grid->cell(0, kNumProvCCIAA), QStringLiteral("P1"));
    // Row 1 stopped at its REA check, so its Num.Provv.CCIAA is still there.
    EXPECT_EQ(grid->cell(1, kNumProvCCIAA), QStringLiteral("P2"));
    EXPECT_FALSE(f->isClosed());
    EXPECT_EQ(dump(db()), QStringList());

    // With the progressive typed, row 1 passes the REA check and stops at its empty address.
    typeCell(grid, 1, kProgrREA, QStringLiteral("7"));
    click(f->pbOK);
    EXPECT_EQ(dialogs.messages.value(2),
              QStringLiteral("Non sono stati indicati i dati completi dell'indirizzo dell'attività al rigo 2"));
    // Row 1 has Ass.Id.REA ticked, so its Num.Provv.CCIAA was emptied before the check stopped.
    EXPECT_EQ(grid->cell(1, kNumProvCCIAA), QString()) << "emptied before its address was tested";
}

TEST_F(SchedaContribuentiTest, ADuplicateCodeIsReportedAndTheRegistryStaysAsItWas)
{
    TaxpayerRecord existing = validCompany();
    existing.denominazione = QStringLiteral("GIÀ QUI");
    seed(db(), existing);
    const QStringList before = dump(db());
    SchedaContribuenti* f = open(false);
    // The typed company has the same code as the stored one but a different name.
    typeCompany(f, companyCode());
    click(f->pbOK);
    EXPECT_EQ(dialogs.messages,
              QStringList{QStringLiteral("Codice fiscale già presente o Errore di registrazione nel database!")});
    EXPECT_FALSE(f->isClosed());
    // The user's edits stay on screen after a refused save.
    EXPECT_EQ(f->efDenom->text(), QStringLiteral("ALFA S.P.A."));
    EXPECT_EQ(f->lbLuoghi->listCount(), 2);
    EXPECT_EQ(dump(db()), before);
    EXPECT_EQ(loadedTaxpayer(db(), companyCode())->record.denominazione, QStringLiteral("GIÀ QUI"));
}

TEST_F(SchedaContribuentiTest, SavingAnExistingTaxpayerKeepsItsRowIdAndStoresItsPlacesAgain)
{
    const qint64 id = seed(db(), validCompany());
    const qint64 other = seed(db(), validPerson());
    SchedaContribuenti* f = open(true, companyCode());
    // selectAll makes the typed text replace the old code rather than add to it.
    f->efCodFisc->selectAll();
    type(f->efCodFisc, otherCompanyCode());
    // Removes ROMA, the first stored place, leaving MILANO in row 0.
    f->lbLuoghi->setListIndex(0);
    click(f->bbMeno);
    click(f->bbPiu);
    for (const char* text : {"co", "77", "2", "", "como", "co", "piazza duomo"}) {
        if (*text)
            type(f->lbLuoghi->activeCell(), QString::fromLatin1(text));
        QTest::keyClick(f->lbLuoghi->activeCell(), Qt::Key_Tab);
    }
    tick(f->lbLuoghi, 1, kAssIdREA);
    click(f->pbOK);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();

    const std::optional<StoredTaxpayer> stored = loadedTaxpayer(db(), otherCompanyCode());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->id, id);
    EXPECT_FALSE(loadedTaxpayer(db(), companyCode()));
    const QString me = QString::number(id);
    // The remaining place and the new one are stored again in grid order under the same id.
    EXPECT_EQ(placesOf(db(), id),
              (QStringList{me + QStringLiteral("|MI|||False|PROV77|MILANO|MI|CORSO COMO 2|True|False"),
                           me + QStringLiteral("|CO|77|2|True||COMO|CO|PIAZZA DUOMO|False|False")}));
    // Its place rows 1 and 2 are gone; two new rows follow the other taxpayer's, which stay.
    const QString them = QString::number(other);
    // mid(2) skips the two taxpayer lines. The company's old place rows 1 and 2 were deleted, and
    // its places were inserted again as rows 5 and 6, after the other taxpayer's rows 3 and 4.
    EXPECT_EQ(dump(db()).mid(2), (QStringList{QStringLiteral("L 3|") + them, QStringLiteral("L 4|") + them,
                                              QStringLiteral("L 5|") + me, QStringLiteral("L 6|") + me}));
    // After a save in edit mode, the hand-over keeps the code the form was opened on and the edit
    // flag stays set.
    EXPECT_EQ(App::instance().ContribuentiCF, companyCode());
    EXPECT_TRUE(App::instance().ContribuentiModifica);
}

TEST_F(SchedaContribuentiTest, ChangingTheCodeToAnotherTaxpayersIsRefusedWithNothingChanged)
{
    seed(db(), validPerson());
    seed(db(), validCompany());
    // A second company that holds the code the first one will be changed to.
    seed(db(), [] { TaxpayerRecord r = validCompany(); r.codFisc = otherCompanyCode(); return r; }());
    const QStringList before = dump(db());
    SchedaContribuenti* f = open(true, companyCode());
    f->efCodFisc->selectAll();
    type(f->efCodFisc, otherCompanyCode());
    click(f->pbOK);
    EXPECT_EQ(dialogs.messages,
              QStringList{QStringLiteral("Codice fiscale già presente o Errore di registrazione nel database!")});
    EXPECT_EQ(dump(db()), before);
    // The company seeded second is stored under id 2, and both of its places are still there.
    EXPECT_EQ(placesOf(db(), 2).size(), 2);
}

TEST_F(SchedaContribuentiTest, TheFormSavesToTheTaxpayerItWasOpenedOn)
{
    seed(db(), validPerson());
    const qint64 company = seed(db(), validCompany());
    SchedaContribuenti* f = open(true, companyCode());
    f->efDenom->selectAll();
    type(f->efDenom, QStringLiteral("nuovo nome"));

    // The list hands over another taxpayer, then "Nuovo": the open form is only brought to the front.
    EXPECT_EQ(open(true, personCode()), f);
    EXPECT_EQ(open(false), f);
    App::instance().ContribuentiCF = personCode(); // as "Elimina..." in the list would
    // The person, seeded first, holds id 1.
    const QStringList personBefore = placesOf(db(), 1);

    click(f->pbOK);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    const std::optional<StoredTaxpayer> stored = loadedTaxpayer(db(), companyCode());
    ASSERT_TRUE(stored);
    // The save went to the row the form was loaded from, not to the code now in App.
    EXPECT_EQ(stored->id, company);
    EXPECT_EQ(stored->record.denominazione, QStringLiteral("NUOVO NOME"));
    EXPECT_EQ(loadedTaxpayer(db(), personCode())->record.cognome, QStringLiteral("ROSSI"));
    EXPECT_EQ(placesOf(db(), 1), personBefore);
    EXPECT_EQ(dump(db()).filter(QStringLiteral("C ")).size(), 2) << "no new taxpayer";
}

TEST_F(SchedaContribuentiTest, ATaxpayerDeletedWhileItsFormIsOpenIsNotWrittenAgain)
{
    const qint64 id = seed(db(), validCompany());
    QPointer<SchedaContribuenti> f = open(true, companyCode());
    // Deletes the taxpayer and its places behind the open form's back, through the same
    // connection.
    db().execute(QStringLiteral("DELETE FROM Luoghi WHERE IDContrib = ?"), {QString::number(id)});
    db().execute(QStringLiteral("DELETE FROM Contribuenti WHERE ROWID = ?"), {id});
    db().commit();
    click(f->pbOK);
    EXPECT_EQ(dialogs.messages,
              QStringList{QStringLiteral("Il contribuente con codice fiscale «") + companyCode()
                          + QStringLiteral("» non è più nell'archivio dei contribuenti (forse è stato eliminato mentre "
                                           "la scheda era aperta): nulla è stato salvato.")});
    // The form stays open with the user's data.
    ASSERT_TRUE(f && !f->isClosed());
    EXPECT_EQ(f->efDenom->text(), QStringLiteral("ALFA S.P.A."));
    EXPECT_EQ(f->lbLuoghi->listCount(), 2);
    // The form re-created neither the taxpayer nor its places.
    EXPECT_EQ(dump(db()), QStringList());
}

TEST_F(SchedaContribuentiTest, APlaceThatCannotBeWrittenLeavesTheOldPlacesIntact)
{
    const qint64 id = seed(db(), validCompany());
    const QStringList before = dump(db());
    const QStringList oldPlaces = placesOf(db(), id);
    // A trigger that aborts only the insert of a place whose Comune is "BOOM", so the save fails
    // part way through writing places.
    ASSERT_TRUE(db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Luoghi WHEN NEW.Comune = 'BOOM' "
                                            "BEGIN SELECT RAISE(ABORT, 'refused'); END")));

    SchedaContribuenti* f = open(true, companyCode());
    f->efDenom->selectAll();
    type(f->efDenom, QStringLiteral("cambiato"));
    click(f->bbPiu);
    // Row 2 gets Comune "BOOM", which the trigger refuses.
    for (const char* text : {"bo", "", "", "x1", "boom", "bo", "via boom"}) {
        if (*text)
            type(f->lbLuoghi->activeCell(), QString::fromLatin1(text));
        QTest::keyClick(f->lbLuoghi->activeCell(), Qt::Key_Tab);
    }
    click(f->pbOK);
    EXPECT_EQ(dialogs.messages,
              QStringList{QStringLiteral("Codice fiscale già presente o Errore di registrazione nel database!")});
    EXPECT_FALSE(f->isClosed()) << "the user's edits are still there to retry";
    EXPECT_EQ(dump(db()), before);
    EXPECT_EQ(placesOf(db(), id), oldPlaces);
    // A second connection to the same file must see the stored state too, not only the form's own
    // connection.
    platform::Database other(programFile(QStringLiteral("Contribuenti.rsd")));
    ASSERT_TRUE(other.connect());
    EXPECT_EQ(dump(other), before) << "nothing half-written is left pending either";
    EXPECT_EQ(placesOf(other, id), oldPlaces);

    // With the failing place removed the same form saves whole.
    f->lbLuoghi->setListIndex(2);
    click(f->bbMeno);
    click(f->pbOK);
    // Still only the message from the first attempt, so the retry showed nothing new.
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(loadedTaxpayer(db(), companyCode())->record.denominazione, QStringLiteral("CAMBIATO"));
    EXPECT_EQ(placesOf(db(), id).size(), 2);
}

TEST_F(SchedaContribuentiTest, AnnullaAndEscapeDropEverything)
{
    seed(db(), validCompany());
    const QStringList before = dump(db());
    // Changes both the company data and the grid, leaving a cell editor open with unsaved text.
    const auto edit = [&](SchedaContribuenti* f) {
        f->efDenom->selectAll();
        type(f->efDenom, QStringLiteral("mai salvato"));
        click(f->bbPiu);
        type(f->lbLuoghi->activeCell(), QStringLiteral("zz"));
    };

    QPointer<SchedaContribuenti> f = open(true, companyCode());
    edit(f);
    click(f->pbAnnulla);
    EXPECT_TRUE(!f || f->isClosed());
    // Annulla resets the edit flag but leaves the code in App.
    EXPECT_FALSE(App::instance().ContribuentiModifica);
    EXPECT_EQ(App::instance().ContribuentiCF, companyCode());
    EXPECT_EQ(dump(db()), before);
    // Lets the close finish before the form is opened again.
    QApplication::processEvents();

    f = open(true, companyCode());
    EXPECT_EQ(f->efDenom->text(), QStringLiteral("ALFA S.P.A.")) << "reopened with the stored data";
    EXPECT_EQ(f->lbLuoghi->listCount(), 2);
    edit(f);
    f->lbLuoghi->editCell(0, kComune); // Escape in an open cell belongs to the cell editor
    QTest::keyClick(f->lbLuoghi->activeCell(), Qt::Key_Escape);
    ASSERT_FALSE(f->isClosed());
    // Escape outside the grid closes the form without saving.
    QTest::keyClick(f->efDenom, Qt::Key_Escape);
    EXPECT_TRUE(!f || f->isClosed());
    EXPECT_FALSE(App::instance().ContribuentiModifica);
    EXPECT_EQ(dump(db()), before);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

} // namespace
