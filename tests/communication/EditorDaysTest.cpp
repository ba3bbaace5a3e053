// The editor's "Luoghi" tab driven as a user drives it: the places list and its archive
// rewrites, the day grid of the month, its keys and "AS" rules, the day checks, "Salva" and the
// reload, and what becomes of takings that are not saved yet or cannot be stored.

#include "EditorFixture.h"

#include "communication/Comunicazione.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "platform/Dates.h"
#include "platform/ListBox.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using platform::ListBox;
using platform::SaveAnswer;

namespace editortest {
namespace {

// The day grid's columns.
enum { kData, kAS, kVV, k04, k10, k20, kNI, kES, kRP };

const QString kTorinoText = u"TORINO(TO) - VIA PO 3"_s;

class EditorDaysTest : public EditorFixture {
protected:
    // The editor on a new archive, showing its places tab.
    Comunicazione* openPlaces(const QString& file, int month = 3, int year = 2012,
                              const QString& code = QString::fromLatin1(kPerson))
    {
        // The month is counted from zero, so the default 3 with 2012 opens April 2012; that is why
        // the grids below hold 30 days starting at 01/04/2012.
        Comunicazione* editor = openEditor(file, code, month, year);
        // Tab index 1 is the places tab, with the places list and the day grid; tab 0 holds the
        // general data, including pmTipo, which a later test changes.
        showTab(editor, 1);
        return editor;
    }

    // Types into a cell and stores it with Return, whatever the cell then holds.
    static void enter(ListBox* grid, int row, int column, const QString& text)
    {
        // openCell gives null when the cell cannot be opened. A failed ASSERT inside this void
        // helper returns from the helper only: the failure is recorded, and the calling test goes
        // on.
        platform::TextField* cell = openCell(grid, row, column);
        ASSERT_TRUE(cell);
        type(cell, text);
        QTest::keyClick(cell, Qt::Key_Return);
        // Return closes the edit a moment later rather than at once. The helper therefore waits
        // until no cell is active, so the caller reads the text as it is stored in the cell.
        ASSERT_TRUE(testsupport::waitFor([&] { return grid->activeCell() == nullptr; })) << "the edit stays open";
    }

    // The key goes to the cell being edited, so a cell must already be open, through openCell or a
    // Tab that moved the edit.
    static void key(ListBox* grid, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ASSERT_TRUE(grid->activeCell()) << "no cell is being edited";
        QTest::keyClick(grid->activeCell(), k, modifiers);
    }

    // Each row of the grid as "date|AS|VV|4|10|ord|NI|ES|RP", the "AS" box as "x" or "-".
    static QStringList shown(ListBox* grid)
    {
        QStringList rows;
        for (int row = 0; row < grid->listCount(); ++row) {
            // The date cell comes first, then the "AS" box read as a check, then the seven columns
            // kVV to kRP. A fresh day reads "01/04/2012|x|||||||".
            QStringList cells{grid->cell(row, kData), grid->cellCheck(row, kAS) ? u"x"_s : u"-"_s};
            for (int column = kVV; column <= kRP; ++column)
                cells << grid->cell(row, column);
            rows << cells.join(u'|');
        }
        return rows;
    }

    // The stored days of a place as "Data|Assenza|ImpVV|...|ImpRP", in the order stored.
    static QStringList stored(const QString& file, qint64 place)
    {
        // The columns are aliased c0 to c8 in the order the expected strings list them. Ordering
        // by rowid shows the order the rows were written, not their dates, so a save that appended
        // instead of replacing would show here.
        return archiveRows(file, u"SELECT Data AS c0, Assenza AS c1, ImpVV AS c2, Imp04 AS c3, Imp10 AS c4, "
                                 "Imp20 AS c5, ImpNI AS c6, ImpES AS c7, ImpRP AS c8 FROM Dettaglio "
                                 "WHERE idLuogo = %1 ORDER BY rowid"_s.arg(place));
    }

    // The archive file as it lies on the disk.
    static QByteArray fileBytes(const QString& file)
    {
        // The file is compared byte for byte before and after a click. This proves that the click
        // wrote nothing, not even a rewrite of equal values.
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        return f.readAll();
    }

    // The places as stored, each "rowid|id|Includi|Eccez|Ventilaz|types of the four values".
    static QStringList storedPlaceRows(const QString& file)
    {
        // The typeof column is the SQLite storage class of each value. A rewrite that stored the
        // id as text, or a mark as a number, would not match "integer/text/text/text".
        return archiveRows(file, u"SELECT rowid AS c0, idLuogo AS c1, Includi AS c2, Eccez AS c3, Ventilaz AS c4, "
                                 "typeof(idLuogo) || '/' || typeof(Includi) || '/' || typeof(Eccez) || '/' || "
                                 "typeof(Ventilaz) AS c5 FROM Luoghi ORDER BY rowid"_s);
    }

    static QStringList storedPlaces(const QString& file)
    {
        return archiveRows(file, u"SELECT idLuogo AS c0, Includi AS c1, Eccez AS c2, Ventilaz AS c3 FROM Luoghi "
                                 "ORDER BY rowid"_s);
    }

    // "id|Includi|Eccez|Ventilaz" of the three places, as the fixture's registry marks them.
    QStringList places(const char* romaIncluded, const char* milanoIncluded, const char* torinoIncluded,
                       const char* romaException = "True") const
    {
        // Builds the expected rows for ROMA, MILANO and TORINO, in list order. ROMA has Ventilaz
        // False and the exception the caller gives; MILANO is the place under ventilation; TORINO
        // has neither. For example, places("False", "True", "True") makes ROMA's row
        // "<roma>|False|True|False".
        return {u"%1|%2|%3|False"_s.arg(roma).arg(QLatin1String(romaIncluded), QLatin1String(romaException)),
                u"%1|%2|False|True"_s.arg(milano).arg(QLatin1String(milanoIncluded)),
                u"%1|%2|False|False"_s.arg(torino).arg(QLatin1String(torinoIncluded))};
    }

    // Writes to an archive file through a connection of its own, as an earlier session (or a
    // full disk) leaves it.
    static void onArchive(const QString& file, const QStringList& statements)
    {
        // Uses a connection of its own and commits before returning, so the editor finds these
        // rows as an earlier session would have left them.
        platform::Database db(file);
        ASSERT_TRUE(db.connect()) << db.errorMessage().toStdString();
        for (const QString& sql : statements)
            ASSERT_TRUE(db.execute(sql)) << sql.toStdString() << ": " << db.errorMessage().toStdString();
        ASSERT_TRUE(db.commit());
    }

    // A day row stored for a place: date "yyyy-MM-dd", "True"/"False", the seven amounts.
    static QString storedDay(qint64 place, const QString& date, const QString& absent, const QStringList& amounts)
    {
        // The place id goes in unquoted and every other value as quoted text. The INSERT has no
        // column list, so the values must follow the table's column order: place, date, "AS" mark,
        // then the seven amounts.
        QStringList values{QString::number(place), u"'"_s + date + u"'"_s, u"'"_s + absent + u"'"_s};
        for (const QString& amount : amounts)
            values << u"'"_s + amount + u"'"_s;
        return u"INSERT INTO Dettaglio VALUES ("_s + values.join(u',') + u')';
    }

    // A trigger that makes the archive refuse some writes, as a full disk would.
    static void refuse(const QString& file, const QString& when)
    {
        // RAISE(ABORT, ...) fails the write with SQLite's constraint code 19, which errorBox
        // expects. The trigger is named "refuse" so that a test can DROP it again.
        onArchive(file, {u"CREATE TRIGGER refuse "_s + when + u" BEGIN SELECT RAISE(ABORT, 'disco pieno'); END"_s});
    }

    static QString errorBox(const QString& file)
    {
        // The error box text the editor shows for a failed write: the SQLite code, its message,
        // then the archive path in the platform's separators.
        return u"Database Error: 19\n\ndisco pieno\n\n"_s + QDir::toNativeSeparators(file);
    }

    // The fresh month as the grid shows it: every day marked "AS", no amount.
    static QStringList freshMonth(int month, int year)
    {
        QStringList rows;
        // month + 1 turns the zero-based month into QDate's month. The loop stops at the first day
        // of the next month, so month 3 of 2012 gives the 30 rows of April.
        for (QDate day(year, month + 1, 1); day.month() == month + 1; day = day.addDays(1))
            rows << platform::shortDate(day) + u"|x|||||||"_s;
        return rows;
    }

    // PushButton1 is the "Salva" button.
    static void salva(Comunicazione* editor) { click(editor->PushButton1); }

    // Closes the editor with its close box, dropping the grid's unsaved days when it holds some.
    void closeEditor(Comunicazione* editor, bool unsavedDays)
    {
        // The QPointer becomes null if the close deletes the window. The check below therefore
        // accepts either a deleted editor or a closed one.
        QPointer<Comunicazione> window(editor);
        // The save answer is set only when the caller says the grid holds unsaved days, the case
        // in which the close box asks before closing.
        if (unsavedDays)
            dialogs.answerSave(SaveAnswer::DontSave);
        closeBox(editor);
        ASSERT_TRUE(!window || window->isClosed()) << "the editor stays open";
        // Lets the events queued by the close run before the next step opens another editor.
        QApplication::processEvents();
    }
};

// --- The places list ---------------------------------------------------------------------------

TEST_F(EditorDaysTest, EveryPlaceIsListedTickedTheLastSelectedAndStoredInANewArchive)
{
    // A new archive starts with every registry place ticked and the last place selected. Its grid
    // shows the whole month with every day marked "AS".
    Comunicazione* editor = openPlaces(archive());
    ListBox* list = editor->lbLuoghi;
    ASSERT_EQ(list->listCount(), 3);
    // MILANO's text carries the ventilation suffix; it is the place with Ventilaz True.
    const QStringList texts{u"ROMA(RM) - VIA ROMA 1"_s, u"MILANO(MI) - CORSO COMO 2 (VENTILAZIONE)"_s, kTorinoText};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(list->cell(row, 0), texts[row]);
        EXPECT_TRUE(list->cellCheck(row, 0)) << "row " << row;
    }
    EXPECT_EQ(list->listIndex(), 2);
    EXPECT_TRUE(editor->lbDettaglio->isVisible());
    EXPECT_EQ(shown(editor->lbDettaglio), freshMonth(3, 2012));
    // TORINO is not under ventilation, so its ventilation column is kept in the grid with a width
    // of zero.
    EXPECT_EQ(editor->lbDettaglio->columnWidthPixels(kVV), 0);
    // Opening the editor on the new archive has already written the places, before any click.
    EXPECT_EQ(storedPlaces(archive()), places("True", "True", "True"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
}

TEST_F(EditorDaysTest, TheBoxOfAnotherPlaceIsStoredAndLeavesTheGridAsItIs)
{
    Comunicazione* editor = openPlaces(archive());
    ListBox* grid = editor->lbDettaglio;
    typeCell(grid, 0, k04, u"250"_s);
    const QStringList before = shown(grid);

    // Clicking another place's box stores the whole places list at once. It does not ask about the
    // 250 typed into TORINO's grid, and it leaves that grid as it is.
    clickBox(editor->lbLuoghi, 0, 0);
    EXPECT_FALSE(editor->lbLuoghi->cellCheck(0, 0));
    EXPECT_EQ(storedPlaces(archive()), places("False", "True", "True"));
    clickBox(editor->lbLuoghi, 1, 0);
    EXPECT_EQ(storedPlaces(archive()), places("False", "False", "True"));
    clickBox(editor->lbLuoghi, 0, 0);
    EXPECT_EQ(storedPlaces(archive()), places("True", "False", "True"));

    EXPECT_EQ(editor->lbLuoghi->listIndex(), 2);
    EXPECT_TRUE(grid->isVisible());
    EXPECT_EQ(shown(grid), before);
    EXPECT_TRUE(dialogs.saveQuestions.isEmpty());
    // The 250 was never saved, so closing goes through the save question and drops it.
    closeEditor(editor, true);
}

TEST_F(EditorDaysTest, TheSelectedPlacesBoxHidesAndShowsItsGridRebuiltFromTheArchive)
{
    Comunicazione* editor = openPlaces(archive());
    ListBox* grid = editor->lbDettaglio;
    // Days stored meanwhile (by an earlier session of this archive) come in with the rebuild.
    onArchive(archive(), {storedDay(torino, u"2012-04-02"_s, u"False"_s, {u""_s, u"10"_s, u""_s, u""_s, u""_s, u""_s, u""_s}),
                          storedDay(torino, u"2012-04-01"_s, u"True"_s, {u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s})});

    // Unticking the selected place hides its grid and stores TORINO as left out. Ticking it again
    // shows the grid, rebuilt from the archive.
    clickBox(editor->lbLuoghi, 2, 0);
    EXPECT_FALSE(grid->isVisible());
    EXPECT_EQ(storedPlaces(archive()), places("True", "True", "False"));
    clickBox(editor->lbLuoghi, 2, 0);
    EXPECT_TRUE(grid->isVisible());
    EXPECT_EQ(storedPlaces(archive()), places("True", "True", "True"));

    EXPECT_EQ(editor->lbLuoghi->listIndex(), 2);
    // The two rows were inserted in reverse order but come back in date order. The grid holds only
    // the stored days, not a fresh month.
    EXPECT_EQ(shown(grid), (QStringList{u"01/04/2012|x|||||||"_s, u"02/04/2012|-||10|||||"_s}));
}

TEST_F(EditorDaysTest, SelectingAPlaceRebuildsTheGridWithItsVentilationColumnAndStoresThePlaces)
{
    Comunicazione* editor = openPlaces(archive());
    ListBox* grid = editor->lbDettaglio;
    onArchive(archive(), {storedDay(roma, u"2012-04-01"_s, u"False"_s, {u""_s, u"7"_s, u""_s, u""_s, u""_s, u""_s, u""_s})});
    // The registry's marks as they are at each rewrite go into the archive.
    exec(contrib(), u"UPDATE Luoghi SET Eccez = 'False' WHERE ROWID = ?"_s, {roma});
    // This click's rewrite takes ROMA's exception as the registry holds it now, False; that is the
    // fourth argument of places below.
    clickBox(editor->lbLuoghi, 0, 0); // ROMA left out: its grid will be hidden
    ASSERT_EQ(storedPlaces(archive()), places("False", "True", "True", "False"));
    // With the exception set back to True, the first row click of the loop stores it as True
    // again, even though no tick changes.
    exec(contrib(), u"UPDATE Luoghi SET Eccez = 'True' WHERE ROWID = ?"_s, {roma});

    struct Case {
        int row;
        int ventilationWidth;
        bool visible;
        QStringList days;
    };
    // Each selected place gives its own ventilation width and grid. MILANO shows the column at 100
    // pixels. ROMA is left out, so its grid is hidden, yet its one stored day is loaded. TORINO
    // gets a fresh month.
    const Case cases[] = {
        {1, 100, true, freshMonth(3, 2012)},
        {0, 0, false, {u"01/04/2012|-||7|||||"_s}},
        {2, 0, true, freshMonth(3, 2012)},
        {1, 100, true, freshMonth(3, 2012)},
    };
    for (const Case& c : cases) {
        clickRow(editor->lbLuoghi, c.row);
        ASSERT_EQ(editor->lbLuoghi->listIndex(), c.row);
        EXPECT_EQ(grid->columnWidthPixels(kVV), c.ventilationWidth) << "row " << c.row;
        EXPECT_EQ(grid->isVisible(), c.visible) << "row " << c.row;
        EXPECT_EQ(shown(grid), c.days) << "row " << c.row;
        EXPECT_EQ(storedPlaces(archive()), places("False", "True", "True", "True")) << "row " << c.row;
    }
    EXPECT_TRUE(dialogs.saveQuestions.isEmpty());
}

TEST_F(EditorDaysTest, ClicksThatChangeNoPlaceLeaveTheArchiveFileUntouched)
{
    Comunicazione* editor = openPlaces(archive());
    ListBox* list = editor->lbLuoghi;
    typeCell(editor->lbDettaglio, 0, k04, u"250"_s);
    salva(editor);
    clickBox(list, 0, 0); // ROMA left out: stored
    ASSERT_EQ(storedPlaces(archive()), places("False", "True", "True"));

    // Taken after the save and after ROMA's change is stored, so every click below must leave the
    // file unchanged to the byte.
    const QByteArray stored = fileBytes(archive());
    for (int row : {1, 0, 2, 1})
        clickRow(list, row);
    // Leaving the tab and coming back keeps MILANO, the last row clicked, selected.
    showTab(editor, 0);
    showTab(editor, 1);
    EXPECT_EQ(list->listIndex(), 1);
    EXPECT_EQ(fileBytes(archive()), stored) << "a click that changed no place wrote the archive";

    // Opened again, the list shows what the archive holds: clicking through it writes nothing.
    closeEditor(editor, false);
    // When reopened, the list takes ROMA's unticked mark from the archive, not from the registry,
    // where every place counts as ticked.
    editor = openPlaces(archive());
    ASSERT_EQ(editor->lbLuoghi->listCount(), 3);
    ASSERT_FALSE(editor->lbLuoghi->cellCheck(0, 0));
    const QByteArray reopened = fileBytes(archive());
    for (int row : {0, 2})
        clickRow(editor->lbLuoghi, row);
    // Row 2 is TORINO. Its saved 250 on 1 April makes that day load with the "AS" box clear.
    EXPECT_EQ(shown(editor->lbDettaglio).value(0), platform::shortDate(QDate(2012, 4, 1)) + u"|-||250|||||"_s);
    EXPECT_EQ(fileBytes(archive()), reopened);
    EXPECT_EQ(storedPlaces(archive()), places("False", "True", "True"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
}

TEST_F(EditorDaysTest, AChangeOfAPlaceIsStoredExactlyAsTheWholeListRewrittenWouldStoreIt)
{
    Comunicazione* editor = openPlaces(archive());
    ListBox* list = editor->lbLuoghi;
    // An expected Luoghi row: the rowid, the place id, then "Includi|Eccez|Ventilaz", followed by
    // the storage classes a full rewrite gives them.
    const auto row = [](int rowid, qint64 place, const char* marks) {
        return u"%1|%2|%3|integer/text/text/text"_s.arg(rowid).arg(place).arg(QLatin1String(marks));
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        QStringList stored;
    };
    // Each step changes the list or the registry, then clicks. The stored rows must keep rowids 1
    // to 3 in list order, with the marks as the registry holds them at that moment.
    const Step steps[] = {
        {"ROMA's box cleared", [&] { clickBox(list, 0, 0); },
         {row(1, roma, "False|True|False"), row(2, milano, "True|False|True"), row(3, torino, "True|False|False")}},
        {"MILANO's exception set in the registry, then MILANO clicked",
         [&] {
             exec(contrib(), u"UPDATE Luoghi SET Eccez = 'True' WHERE ROWID = ?"_s, {milano});
             clickRow(list, 1);
         },
         {row(1, roma, "False|True|False"), row(2, milano, "True|True|True"), row(3, torino, "True|False|False")}},
        {"TORINO under ventilation in the registry, then ROMA clicked",
         [&] {
             exec(contrib(), u"UPDATE Luoghi SET Ventilaz = 'True' WHERE ROWID = ?"_s, {torino});
             clickRow(list, 0);
         },
         {row(1, roma, "False|True|False"), row(2, milano, "True|True|True"), row(3, torino, "True|False|True")}},
        {"MILANO gone from the registry, then TORINO clicked",
         [&] {
             // With MILANO gone from the registry, its row keeps its tick, but its exception and
             // ventilation marks are stored as False.
             exec(contrib(), u"DELETE FROM Luoghi WHERE ROWID = ?"_s, {milano});
             clickRow(list, 2);
         },
         {row(1, roma, "False|True|False"), row(2, milano, "True|False|False"), row(3, torino, "True|False|True")}},
    };
    for (const Step& step : steps) {
        const QByteArray before = fileBytes(archive());
        step.change();
        EXPECT_EQ(storedPlaceRows(archive()), step.stored) << step.what;
        // Each step must actually write; only clicks that change nothing are allowed to leave the
        // file alone.
        EXPECT_NE(fileBytes(archive()), before) << step.what << ": nothing was written";
    }
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();

    // Opened again after NAPOLI came into the registry and TORINO left it: the list shows ROMA
    // (left out, as stored) and NAPOLI, and the first click stores just those two.
    closeEditor(editor, false);
    // exec returns the new registry rowid, which is the place id expected for NAPOLI in the
    // archive.
    const qint64 napoli = exec(contrib(), u"INSERT INTO Luoghi VALUES (?, 'NA', '654321', '1', 'True', '', 'NAPOLI', "
                                          "'NA', 'VIA TOLEDO 4', 'False', 'False')"_s,
                               {QString::number(person)});
    exec(contrib(), u"DELETE FROM Luoghi WHERE ROWID = ?"_s, {torino});
    editor = openPlaces(archive());
    ASSERT_EQ(editor->lbLuoghi->listCount(), 2);
    clickRow(editor->lbLuoghi, 0);
    // The first click rewrites the places from the list as reopened. TORINO's row is gone, ROMA
    // keeps its stored False tick, and NAPOLI comes in ticked, at rowids 1 and 2.
    EXPECT_EQ(storedPlaceRows(archive()), (QStringList{row(1, roma, "False|True|False"), row(2, napoli, "True|False|False")}));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
}

// --- The grid of the month -------------------------------------------------------------------

TEST_F(EditorDaysTest, TheGridHoldsEveryDayOfTheMonthMarkedAsUnderTheRateOfItsPeriod)
{
    // The days come from the communication's month alone, not from today's date.
    struct FixedToday {
        // Today is set to a date that matches none of the cases, so a grid built from today's date
        // would fail. The destructor calls setToday with a null date when the test ends, even
        // after a failed expectation.
        FixedToday() { platform::Clock::setToday(QDate(2014, 1, 31)); }
        ~FixedToday() { platform::Clock::setToday(QDate()); }
    } today;
    struct Case {
        int month;
        int year;
        int days;
        QString heading;
    };
    // Months are zero-based. {1, 2012} is February 2012 with 29 days, and {1, 2013} is February
    // 2013 with 28. {8, 2011}, September 2011, is the one case whose k20 heading reads
    // "Imp.20/21%".
    const Case cases[] = {
        {1, 2012, 29, u"Importo 21%"_s}, {1, 2013, 28, u"Importo 21%"_s}, {11, 2013, 31, u"Importo 22%"_s},
        {3, 2012, 30, u"Importo 21%"_s}, {7, 2011, 31, u"Importo 20%"_s}, {8, 2011, 30, u"Imp.20/21%"_s},
        {8, 2013, 30, u"Importo 21%"_s}, {9, 2013, 31, u"Importo 22%"_s}, {0, 2010, 31, u"Importo 20%"_s},
    };
    for (const Case& c : cases) {
        // Each case gets its own archive file, named by year and month, so no case reads another
        // case's places or days.
        Comunicazione* editor = openPlaces(archive(u"%1-%2.arcqv"_s.arg(c.year).arg(c.month + 1)), c.month, c.year);
        ListBox* grid = editor->lbDettaglio;
        const QStringList days = shown(grid);
        EXPECT_EQ(days.size(), c.days) << c.month + 1 << "/" << c.year;
        EXPECT_EQ(days, freshMonth(c.month, c.year)) << c.month + 1 << "/" << c.year;
        EXPECT_EQ(grid->heading(k20), c.heading) << c.month + 1 << "/" << c.year;
        // No cell was edited, so closing asks nothing.
        closeEditor(editor, false);
    }
}

TEST_F(EditorDaysTest, TabAndShiftTabMoveAmongTheAmountCellsOnly)
{
    Comunicazione* editor = openPlaces(archive());
    ListBox* grid = editor->lbDettaglio;
    // Row index of 30 April, the last row of the month's grid.
    const int last = 29;
    struct Case {
        int place; // row of the places list: 1 MILANO (ventilation), 2 TORINO
        int row;
        int column;
        bool shift;
        int toRow;
        int toColumn;
    };
    // For TORINO (place 2) the hidden ventilation column is skipped. k04 is its first amount cell:
    // Tab from kRP wraps to k04 of the next row, and Shift+Tab from k04 goes back to kRP of the
    // row before. For MILANO (place 1), kVV is the first amount cell. At the grid's very first and
    // very last amount cells, the key leaves the edit where it is.
    const Case cases[] = {
        {2, 0, k04, false, 0, k10},       {2, 0, kES, false, 0, kRP},       {2, 0, kRP, false, 1, k04},
        {2, 1, k04, true, 0, kRP},        {2, 0, k10, true, 0, k04},        {2, 3, kRP, true, 3, kES},
        {2, last, kRP, false, last, kRP}, {2, 0, k04, true, 0, k04},
        {1, 0, kRP, false, 1, kVV},       {1, 1, kVV, true, 0, kRP},        {1, 0, k04, true, 0, kVV},
        {1, 0, kVV, false, 0, k04},       {1, 0, kVV, true, 0, kVV},        {1, last, kRP, false, last, kRP},
    };
    for (const Case& c : cases) {
        // The place is clicked only when it changes, so the cases for one place share its grid.
        if (editor->lbLuoghi->listIndex() != c.place)
            clickRow(editor->lbLuoghi, c.place);
        const auto where = [&] { return ::testing::Message() << "place " << c.place << ", " << (c.shift ? "Shift+Tab" : "Tab")
                                                               << " from " << c.row << "," << c.column; };
        ASSERT_TRUE(openCell(grid, c.row, c.column)) << where();
        key(grid, Qt::Key_Tab, c.shift ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_TRUE(grid->activeCell()) << where();
        EXPECT_EQ(grid->editRow(), c.toRow) << where();
        EXPECT_EQ(grid->editColumn(), c.toColumn) << where();
        // The focus must follow the edit, or the next key would go to a different widget.
        EXPECT_EQ(QApplication::focusWidget(), grid->activeCell()) << where();
    }
    EXPECT_FALSE(editor->isClosed());
}

TEST_F(EditorDaysTest, AnyKeyInAnAmountCellClearsTheAsMarkButTabDoesNot)
{
    Comunicazione* editor = openPlaces(archive());
    ListBox* grid = editor->lbDettaglio;
    struct Case {
        Qt::Key key;
        QString text; // what the cell holds after the key
    };
    const Case cases[] = {
        {Qt::Key_5, u"5"_s},           {Qt::Key_Left, u""_s},   {Qt::Key_Down, u""_s},  {Qt::Key_Backspace, u""_s},
        {Qt::Key_Delete, u""_s},       {Qt::Key_Escape, u""_s}, {Qt::Key_Return, u""_s}, {Qt::Key_Home, u""_s},
    };
    // Each case uses the next row, whose mark is still set, so every case starts from a marked
    // day.
    int row = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(openCell(grid, row, k10));
        // Tab and then Shift+Tab come back to the same cell without touching the mark.
        key(grid, Qt::Key_Tab);
        key(grid, Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_TRUE(grid->cellCheck(row, kAS)) << "Tab cleared the mark of row " << row;
        key(grid, c.key);
        EXPECT_FALSE(grid->cellCheck(row, kAS)) << "key " << c.key;
        // Some of these keys close the edit, so the text is checked only while a cell is still
        // active.
        if (grid->activeCell()) {
            EXPECT_EQ(grid->activeCell()->text(), c.text) << "key " << c.key;
        }
        // Only the edited row loses its mark; the row below keeps it.
        EXPECT_TRUE(grid->cellCheck(row + 1, kAS)) << "key " << c.key << " reached the next row";
        // Return stores the edit a moment later, when the cell closes.
        if (c.key == Qt::Key_Return) {
            ASSERT_TRUE(testsupport::waitFor([&] { return grid->activeCell() == nullptr; })) << "the edit stays open";
        }
        ++row;
    }
    // The cleared marks are unsaved edits, so closing asks.
    closeEditor(editor, true);
}

TEST_F(EditorDaysTest, TickingAsEmptiesEveryAmountAndClearingItLeavesADayThatFailsUntilAnAmountIsTyped)
{
    Comunicazione* editor = openPlaces(archive());
    ListBox* grid = editor->lbDettaglio;
    // ROMA is not under ventilation (any more): its ventilation amount is stored but not shown.
    const QStringList amounts{u"55"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s};
    // QStringList(7, QString()) gives seven empty amounts. The second day has an amount in every
    // column, including 55 in the ventilation column that ROMA's grid hides.
    onArchive(archive(), {storedDay(roma, u"2012-04-01"_s, u"True"_s, QStringList(7, QString())),
                          storedDay(roma, u"2012-04-02"_s, u"False"_s, amounts)});
    clickRow(editor->lbLuoghi, 0);
    ASSERT_EQ(shown(grid), (QStringList{u"01/04/2012|x|||||||"_s, u"02/04/2012|-|55|1|2|3|4|5|6"_s}));
    ASSERT_EQ(grid->columnWidthPixels(kVV), 0);

    // Ticking the box empties all seven amounts, the hidden 55 included. Clearing it again leaves
    // a day with neither a mark nor an amount.
    clickBox(grid, 1, kAS);
    EXPECT_EQ(shown(grid)[1], u"02/04/2012|x|||||||"_s);
    clickBox(grid, 1, kAS);
    EXPECT_EQ(shown(grid)[1], u"02/04/2012|-|||||||"_s);
    // That day fails the check, so its date is reported and the stored row still holds its 55.
    salva(editor);
    EXPECT_EQ(dialogs.messages, QStringList{u"Controllare il giorno 02/04/2012"_s});
    EXPECT_EQ(stored(archive(), roma)[1], u"2012-04-02|False|55|1|2|3|4|5|6"_s);

    typeCell(grid, 1, kES, u"9"_s);
    salva(editor);
    EXPECT_EQ(dialogs.messages.size(), 1);
    // The 9 makes the day pass. The save stores the hidden ventilation amount as empty, because
    // the tick had cleared it; the message count stays at one.
    EXPECT_EQ(stored(archive(), roma), (QStringList{u"2012-04-01|True|||||||"_s, u"2012-04-02|False||||||9|"_s}));
}

TEST_F(EditorDaysTest, AmountCellsTakeTheirMaskAndLimitAndTypingReplacesTheText)
{
    Comunicazione* editor = openPlaces(archive());
    ListBox* grid = editor->lbDettaglio;
    clickRow(editor->lbLuoghi, 1); // MILANO, whose ventilation column is shown
    const QString free = u"abc 1.234,56 € e più di tredici caratteri"_s;
    struct Case {
        int column;
        QString typed;
        QString cell;
    };
    // The masked cells take at most 13 characters: any character first, then digits only. So
    // "x1a2b3" keeps "x123", " 5.50" keeps " 550", 17 digits are cut to 13, and "-12345678901234"
    // becomes "-123456789012". kRP is free text with no limit.
    const Case cases[] = {
        {kVV, u"-12345678901234"_s, u"-123456789012"_s}, {k04, u"x1a2b3"_s, u"x123"_s},
        {k10, u"12345678901234567"_s, u"1234567890123"_s}, {k20, u" 5.50"_s, u" 550"_s},
        {kNI, u"€12"_s, u"€12"_s},                      {kES, u"0,5"_s, u"05"_s},
        {kRP, free, free},
    };
    for (const Case& c : cases) {
        enter(grid, 0, c.column, c.typed);
        EXPECT_EQ(grid->cell(0, c.column), c.cell) << "column " << c.column;
    }
    // Reached with Tab from a masked cell, the free cell is still free; and a cell opened on a
    // text has it all selected, so the first key replaces it.
    ASSERT_TRUE(openCell(grid, 1, kES));
    key(grid, Qt::Key_Tab);
    type(grid->activeCell(), free);
    key(grid, Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitFor([&] { return grid->activeCell() == nullptr; }));
    // Both cells already hold text from the loop. The single key typed must replace that text, not
    // add to it.
    enter(grid, 0, k04, u"7"_s);
    enter(grid, 0, kRP, u"8"_s);
    // Return stores the edit a moment later, so the free text is waited for.
    ASSERT_TRUE(testsupport::waitFor([&] { return grid->cell(1, kRP) == free; })) << grid->cell(1, kRP).toStdString();
    EXPECT_EQ(grid->cell(0, k04), u"7"_s);
    EXPECT_EQ(grid->cell(0, kRP), u"8"_s);
    closeEditor(editor, true);
}

// --- "Salva" -----------------------------------------------------------------------------------

TEST_F(EditorDaysTest, OnlyTheFirstFailingDayIsReportedAndNothingIsSavedUntilEveryDayPasses)
{
    Comunicazione* editor = openPlaces(archive());
    ListBox* grid = editor->lbDettaglio;
    typeCell(grid, 2, k04, u"0"_s);   // the 3rd: an amount worth nothing
    clickBox(grid, 9, kAS);            // the 10th: no mark and no amount
    typeCell(grid, 5, kRP, u"-5"_s);  // the 6th passes

    // Only the 3rd is reported, even though the 10th fails too, and nothing of the month is
    // stored.
    salva(editor);
    EXPECT_EQ(dialogs.messages, QStringList{u"Controllare il giorno 03/04/2012"_s});
    EXPECT_TRUE(stored(archive(), torino).isEmpty());
    typeCell(grid, 2, k04, u"15"_s);
    salva(editor);
    // With the 3rd fixed, the next failing day, the 10th, is the one reported.
    EXPECT_EQ(dialogs.messages.last(), u"Controllare il giorno 10/04/2012"_s);
    EXPECT_TRUE(stored(archive(), torino).isEmpty());
    typeCell(grid, 9, kNI, u"1"_s);
    salva(editor);
    EXPECT_EQ(dialogs.messages.size(), 2);
    // Every day passes now, so the save writes the whole month, 30 rows, in one go.
    EXPECT_EQ(stored(archive(), torino).size(), 30);
}

TEST_F(EditorDaysTest, AnAmountTheTelematicFileCannotCarryFailsItsDayAndNothingIsSaved)
{
    Comunicazione* editor = openPlaces(archive());
    ListBox* grid = editor->lbDettaglio;
    typeCell(grid, 0, k04, u"100"_s);  // the 1st passes
    const struct {
        int column;
        QString typed;
    } cases[] = {
        {kRP, u"12abc"_s},          // letters after the digits
        {kRP, u"1,5"_s},            // a decimal comma
        {kRP, u"12345678901234"_s}, // 14 characters: no room in the file's field
        {kRP, u"+5"_s},
        {k10, u"a123"_s},           // the mask takes any character first
        {k20, u"-"_s},
    };
    // Each case types a text that the cell accepts but the save rejects. It checks that the 4th is
    // reported and nothing is stored, then empties the cell so the next case starts from a grid
    // that passes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Cleared so each expectation covers only its own case's save.
        dialogs.messages.clear();
        typeCell(grid, 3, c.column, c.typed);
        // The cell holds exactly what was typed, so the rejection comes from the save's check, not
        // from the mask.
        ASSERT_EQ(grid->cell(3, c.column), c.typed);

        salva(editor);

        EXPECT_EQ(dialogs.messages, QStringList{u"Controllare il giorno 04/04/2012"_s});
        EXPECT_TRUE(stored(archive(), torino).isEmpty());
        // Emptied again (its whole text is selected when the cell opens).
        platform::TextField* cell = openCell(grid, 3, c.column);
        ASSERT_TRUE(cell);
        // Backspace on the fully selected text empties the cell.
        QTest::keyClick(cell, Qt::Key_Backspace);
        QTest::keyClick(cell, Qt::Key_Return);
        ASSERT_TRUE(testsupport::waitFor([&] { return grid->cell(3, c.column).isEmpty(); }));
    }

    // "-5", a minus sign followed by digits, passes.
    typeCell(grid, 3, kRP, u"-5"_s);
    dialogs.messages.clear();
    salva(editor);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
    const QStringList days = stored(archive(), torino);
    ASSERT_EQ(days.size(), 30);
    EXPECT_EQ(days[0], u"2012-04-01|False||100|||||"_s);
    EXPECT_EQ(days[3], u"2012-04-04|False|||||||-5"_s);
}

TEST_F(EditorDaysTest, SavedDaysComeBackCharacterForCharacterAndASecondSaveReplacesThem)
{
    Comunicazione* editor = openPlaces(archive());
    ListBox* grid = editor->lbDettaglio;
    // A stored ROMA day, to show that saving MILANO replaces only MILANO's days.
    onArchive(archive(), {storedDay(roma, u"2012-04-01"_s, u"True"_s, QStringList(7, QString()))});
    // MILANO is the place whose ventilation column is shown and can be typed in.
    clickRow(editor->lbLuoghi, 1);
    // Whole numbers that fit the file, each kept as typed: a sign, leading zeros, 13 characters.
    typeCell(grid, 0, kVV, u"1000"_s);
    typeCell(grid, 0, k04, u"-5"_s);
    typeCell(grid, 0, k10, u"007"_s);
    typeCell(grid, 0, kRP, u"1234567890123"_s);
    typeCell(grid, 14, k20, u"-0012"_s);
    typeCell(grid, 14, kNI, u"0012"_s);
    typeCell(grid, 29, kES, u"3"_s);
    typeCell(grid, 29, kRP, u"-99"_s);
    const QStringList typed = shown(grid);

    salva(editor);
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
    // The expected stored rows come from the grid itself. The dd/MM/yyyy date becomes ISO form,
    // and the "x" or "-" of the box becomes "True" or "False". Each amount must be stored as
    // typed, signs and leading zeros included.
    QStringList expected;
    for (const QString& row : typed) {
        QStringList cells = row.split(u'|');
        cells[0] = platform::parseDate(cells[0])->toString(Qt::ISODate);
        cells[1] = cells[1] == u"x"_s ? u"True"_s : u"False"_s;
        expected << cells.join(u'|');
    }
    EXPECT_EQ(stored(archive(), milano), expected);

    // Switching to TORINO and back reloads MILANO from the archive. The days were saved, so no
    // question is asked.
    clickRow(editor->lbLuoghi, 2);
    EXPECT_EQ(shown(grid), freshMonth(3, 2012));
    clickRow(editor->lbLuoghi, 1);
    EXPECT_EQ(shown(grid), typed);
    EXPECT_TRUE(dialogs.saveQuestions.isEmpty());

    typeCell(grid, 0, k04, u"-6"_s);
    salva(editor);
    // replace only matches the first row, where "|-5|" is the k04 amount of 1 April.
    expected[0].replace(u"|-5|"_s, u"|-6|"_s);
    // The same 30 rows come back in the same order: the second save replaced the days rather than
    // adding to them.
    EXPECT_EQ(stored(archive(), milano), expected);
    EXPECT_EQ(stored(archive(), roma), QStringList{u"2012-04-01|True|||||||"_s});
}

TEST_F(EditorDaysTest, ALoadShowsExactlyTheStoredDaysInDateOrder)
{
    Comunicazione* editor = openPlaces(archive());
    const QStringList none(7, QString());
    // Inserted out of date order, and including 31 March, a day outside the month.
    onArchive(archive(), {storedDay(roma, u"2012-04-15"_s, u"False"_s, {u""_s, u"15"_s, u""_s, u""_s, u""_s, u""_s, u""_s}),
                          storedDay(roma, u"2012-04-02"_s, u"True"_s, none),
                          storedDay(roma, u"2012-03-31"_s, u"True"_s, none),
                          storedDay(roma, u"2012-04-09"_s, u"False"_s, {u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u"9"_s})});
    clickRow(editor->lbLuoghi, 0);
    // The grid shows just these four rows, sorted by date, including the day outside April.
    EXPECT_EQ(shown(editor->lbDettaglio), (QStringList{u"31/03/2012|x|||||||"_s, u"02/04/2012|x|||||||"_s,
                                                       u"09/04/2012|-|||||||9"_s, u"15/04/2012|-||15|||||"_s}));
}

// --- Takings not saved, or that cannot be stored --------------------------------------------

TEST_F(EditorDaysTest, UnsavedDaysAreSavedDroppedOrKeptAsTheUserAnswersBeforeTheyWouldBeLost)
{
    // Three ways of leaving TORINO's unsaved grid, crossed with four answers to the save question:
    // twelve cases.
    enum Step { AnotherPlace, SelectedBox, CloseBox };
    // SaveAFailingDay answers Save, but an unticked day with no amount makes the save fail.
    enum Answer { Save, SaveAFailingDay, DontSave, Cancel };
    struct Case {
        Step step;
        Answer answer;
    };
    const Case cases[] = {
        {AnotherPlace, Save}, {AnotherPlace, SaveAFailingDay}, {AnotherPlace, DontSave}, {AnotherPlace, Cancel},
        {SelectedBox, Save},  {SelectedBox, SaveAFailingDay},  {SelectedBox, DontSave},  {SelectedBox, Cancel},
        {CloseBox, Save},     {CloseBox, SaveAFailingDay},     {CloseBox, DontSave},     {CloseBox, Cancel},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new archive for each case, so stored days and places start empty.
        const QString file = archive(u"caso%1.arcqv"_s.arg(++n));
        dialogs.messages.clear();
        dialogs.saveQuestions.clear();
        QPointer<Comunicazione> editor = openPlaces(file);
        ListBox* grid = editor->lbDettaglio;
        typeCell(grid, 0, k04, u"100"_s);
        if (c.answer == SaveAFailingDay)
            clickBox(grid, 1, kAS);
        const QStringList typed = shown(grid);
        dialogs.answerSave(c.answer == Save || c.answer == SaveAFailingDay ? SaveAnswer::Save
                           : c.answer == DontSave                         ? SaveAnswer::DontSave
                                                                          : SaveAnswer::Cancel);
        switch (c.step) {
        case AnotherPlace: clickRow(editor->lbLuoghi, 0); break;
        case SelectedBox: clickBox(editor->lbLuoghi, 2, 0); break;
        case CloseBox: closeBox(editor); break;
        }
        const auto where = [&] { return ::testing::Message() << "case " << n; };
        EXPECT_EQ(dialogs.saveQuestions, QStringList{u"I corrispettivi di "_s + kTorinoText
                                                     + u" sono stati modificati. Salvare le modifiche?"_s})
            << where();
        // The action goes on only with Save that succeeds or DontSave. Cancel and a failed save
        // both keep the user on the grid as typed.
        const bool goesOn = c.answer == Save || c.answer == DontSave;
        EXPECT_EQ(dialogs.messages, c.answer == SaveAFailingDay ? QStringList{u"Controllare il giorno 02/04/2012"_s}
                                                                : QStringList())
            << where();
        if (c.answer == Save)
            EXPECT_EQ(stored(file, torino).value(0), u"2012-04-01|False||100|||||"_s) << where();
        else
            EXPECT_TRUE(stored(file, torino).isEmpty()) << where();

        // TORINO is stored as left out only when its box click went on.
        const QString torinoIncluded = c.step == SelectedBox && goesOn ? u"False"_s : u"True"_s;
        switch (c.step) {
        case AnotherPlace:
            EXPECT_EQ(editor->lbLuoghi->listIndex(), goesOn ? 0 : 2) << where();
            EXPECT_EQ(shown(grid), goesOn ? freshMonth(3, 2012) : typed) << where();
            break;
        case SelectedBox:
            EXPECT_EQ(editor->lbLuoghi->listIndex(), 2) << where();
            EXPECT_EQ(editor->lbLuoghi->cellCheck(2, 0), !goesOn) << where();
            EXPECT_EQ(grid->isVisible(), !goesOn) << where();
            if (!goesOn) {
                EXPECT_EQ(shown(grid), typed) << where();
            }
            break;
        case CloseBox:
            // Going on closes the editor; the QPointer may be null if the close deleted it.
            EXPECT_EQ(!editor || editor->isClosed(), goesOn) << where();
            break;
        }
        EXPECT_EQ(archiveRows(file, u"SELECT Includi AS c0 FROM Luoghi WHERE idLuogo = %1"_s.arg(torino)),
                  QStringList{torinoIncluded})
            << where();
        // The DontSave answer is set only when the grid still holds the typed days.
        if (editor && !editor->isClosed())
            closeEditor(editor, !goesOn);
        QApplication::processEvents();
    }
}

TEST_F(EditorDaysTest, EveryClickOnTheCloseBoxIsTakenAfterTheUserAnsweredWithTheKeyboard)
{
    // Each question and message stands on the screen until the user answers it with the
    // keyboard; the pointer stays on the close box all along.
    dialogs.boxesOnScreen = true;
    // In Stays, every save question is cancelled. In SavesAFailingDay, every question is answered
    // Save, but a day fails. FailingGeneralData picks item 1 of pmTipo on tab 0; the expectations
    // for it count no save question and one message per click.
    enum Refusal { Stays, SavesAFailingDay, FailingGeneralData };
    for (const Refusal refusal : {Stays, SavesAFailingDay, FailingGeneralData}) {
        QPointer<Comunicazione> editor = openPlaces(archive(u"rifiuto%1.arcqv"_s.arg(refusal)));
        ListBox* grid = editor->lbDettaglio;
        typeCell(grid, 0, k04, u"100"_s);
        if (refusal == SavesAFailingDay)
            clickBox(grid, 1, kAS);
        if (refusal == FailingGeneralData) {
            showTab(editor, 0);
            choose(editor->pmTipo, 1);
        }
        dialogs.messages.clear();
        dialogs.saveQuestions.clear();
        // Three clicks in a row. Each must be taken once the previous box is answered, so the
        // counts grow by one with every click.
        for (int click = 1; click <= 3; ++click) {
            if (refusal != FailingGeneralData)
                dialogs.answerSave(refusal == Stays ? SaveAnswer::Cancel : SaveAnswer::Save);
            closeBox(editor);
            ASSERT_TRUE(editor && !editor->isClosed()) << "refusal " << refusal;
            EXPECT_EQ(dialogs.saveQuestions.size(), refusal == FailingGeneralData ? 0 : click)
                << "refusal " << refusal << ": click " << click << " was not taken";
            EXPECT_EQ(dialogs.messages.size(), refusal == Stays ? 0 : click)
                << "refusal " << refusal << ": click " << click << " was not taken";
        }
        // The user lets the days go (and puts the kind back): one more click closes the editor.
        if (refusal == FailingGeneralData)
            choose(editor->pmTipo, 0);
        dialogs.answerSave(SaveAnswer::DontSave);
        closeBox(editor);
        EXPECT_TRUE(!editor || editor->isClosed()) << "refusal " << refusal;
        QApplication::processEvents();
    }
    // No dialog was counted as unexpected in any of the three runs.
    EXPECT_EQ(dialogs.unexpected, 0);
}

TEST_F(EditorDaysTest, ATextStillBeingTypedInACellCountsAsAnUnsavedEdit)
{
    enum Step { CloseBox, ChangeOfTab, AnotherPlace, SelectedBox };
    const Step steps[] = {CloseBox, ChangeOfTab, AnotherPlace, SelectedBox};
    for (const Step step : steps) {
        const QString file = archive(u"passo%1.arcqv"_s.arg(step));
        dialogs.saveQuestions.clear();
        QPointer<Comunicazione> editor = openPlaces(file);
        ListBox* grid = editor->lbDettaglio;
        typeCell(grid, 0, k04, u"100"_s);
        // Saved first, so 1 April has takings, and the "7" typed below is the only unsaved edit.
        salva(editor);
        // A day with takings already: the first key clears no mark, and the text is not stored
        // in its cell until the edit ends.
        ASSERT_TRUE(openCell(grid, 0, k04));
        type(grid->activeCell(), u"7"_s);

        // A tab change asks nothing. The other steps ask, and answering Save stores the text still
        // in the open cell.
        if (step != ChangeOfTab)
            dialogs.answerSave(SaveAnswer::Save);
        switch (step) {
        case CloseBox: closeBox(editor); break;
        case ChangeOfTab:
            showTab(editor, 0);
            showTab(editor, 1);
            EXPECT_EQ(grid->cell(0, k04), u"7"_s) << "the stored days were loaded over the typed text";
            salva(editor);
            break;
        case AnotherPlace: clickRow(editor->lbLuoghi, 0); break;
        case SelectedBox: clickBox(editor->lbLuoghi, 2, 0); break;
        }
        EXPECT_EQ(dialogs.saveQuestions.size(), step == ChangeOfTab ? 0 : 1) << "step " << step;
        // In every step, the open cell's "7" ends up stored for 1 April.
        EXPECT_EQ(stored(file, torino).value(0), u"2012-04-01|False||7|||||"_s) << "step " << step;
        if (editor && !editor->isClosed())
            closeEditor(editor, false);
    }
}

TEST_F(EditorDaysTest, AChangeOfTabReloadsTheStoredDaysButNeverOverUnsavedOnes)
{
    Comunicazione* editor = openPlaces(archive());
    ListBox* grid = editor->lbDettaglio;
    typeCell(grid, 0, k04, u"100"_s);
    salva(editor);
    typeCell(grid, 1, k04, u"200"_s);
    // Leaving and re-entering the tab while the 200 is unsaved must not reload the stored days
    // over it.
    showTab(editor, 0);
    showTab(editor, 1);
    EXPECT_EQ(grid->cell(1, k04), u"200"_s);
    salva(editor);

    // An outside write changes the stored 1 April.
    onArchive(archive(), {u"UPDATE Dettaglio SET Imp04 = '300' WHERE Data = '2012-04-01'"_s});
    showTab(editor, 0);
    showTab(editor, 1);
    // Nothing is unsaved now, so the tab change reloads the days and the 300 shows.
    EXPECT_EQ(grid->cell(0, k04), u"300"_s);
    EXPECT_EQ(grid->cell(1, k04), u"200"_s);
    EXPECT_TRUE(dialogs.saveQuestions.isEmpty());
}

TEST_F(EditorDaysTest, ADayWriteThatFailsIsReportedAndKeepsBothTheStoredDaysAndTheEdits)
{
    Comunicazione* editor = openPlaces(archive());
    ListBox* grid = editor->lbDettaglio;
    typeCell(grid, 0, k04, u"100"_s);
    salva(editor);
    const QStringList before = stored(archive(), torino);
    ASSERT_EQ(before.size(), 30);

    // Only 30 April is refused. It is the last row of the month, so the save fails after the
    // earlier days have been sent.
    refuse(archive(), u"BEFORE INSERT ON Dettaglio WHEN NEW.Data = '2012-04-30'"_s);
    typeCell(grid, 1, k04, u"200"_s);
    salva(editor);
    EXPECT_EQ(dialogs.messages, QStringList{errorBox(archive())});
    // The stored days equal those from before: the failed write left no partial month behind.
    EXPECT_EQ(stored(archive(), torino), before);
    EXPECT_EQ(grid->cell(1, k04), u"200"_s);

    // The edits are still unsaved: leaving the place asks, and a save that fails again keeps
    // the user on them.
    dialogs.answerSave(SaveAnswer::Save);
    // Leaving TORINO asks once. The Save answer fails on the same trigger, a second error box
    // comes up, and TORINO stays selected with its 200.
    clickRow(editor->lbLuoghi, 0);
    EXPECT_EQ(dialogs.saveQuestions.size(), 1);
    EXPECT_EQ(dialogs.messages, (QStringList{errorBox(archive()), errorBox(archive())}));
    EXPECT_EQ(editor->lbLuoghi->listIndex(), 2);
    EXPECT_EQ(grid->cell(1, k04), u"200"_s);
    EXPECT_EQ(stored(archive(), torino), before);
    onArchive(archive(), {u"DROP TRIGGER refuse"_s});
    // With the trigger gone, "Salva" stores the kept edit.
    salva(editor);
    EXPECT_EQ(stored(archive(), torino).value(1), u"2012-04-02|False||200|||||"_s);
}

TEST_F(EditorDaysTest, APlacesWriteThatFailsIsReportedAndLeavesTheStoredPlaces)
{
    Comunicazione* editor = openPlaces(archive());
    // Only TORINO's row of the places rewrite is refused, the third one written.
    refuse(archive(), u"BEFORE INSERT ON Luoghi WHEN NEW.idLuogo = %1"_s.arg(torino));
    clickBox(editor->lbLuoghi, 0, 0);
    EXPECT_EQ(dialogs.messages, QStringList{errorBox(archive())});
    // ROMA's cleared box is not stored either: the archive keeps the old places.
    EXPECT_EQ(storedPlaces(archive()), places("True", "True", "True"));
    // Selecting another place retries the rewrite, with ROMA still unticked in the list, and it
    // fails again.
    clickRow(editor->lbLuoghi, 1);
    EXPECT_EQ(dialogs.messages, (QStringList{errorBox(archive()), errorBox(archive())}));
    EXPECT_EQ(storedPlaces(archive()), places("True", "True", "True"));

    onArchive(archive(), {u"DROP TRIGGER refuse"_s});
    clickBox(editor->lbLuoghi, 1, 0);
    // Once writes go through, this change stores ROMA's earlier untick together with MILANO's.
    EXPECT_EQ(storedPlaces(archive()), places("False", "False", "True"));
}

TEST_F(EditorDaysTest, PlacesThatCannotBeReadAreToldAndNothingIsWritten)
{
    Comunicazione* editor = openPlaces(archive());
    struct Case {
        const char* what;
        std::function<void(const QString& renaming)> rename;
        int nextPlace; // the place clicked once the table is back
        QString noTable;
    };
    // The Luoghi table is renamed away, in the registry in one case and in the archive in the
    // other. Each case expects its own message.
    const Case cases[] = {
        {"the registry's places", [&](const QString& renaming) { exec(contrib(), u"ALTER TABLE "_s + renaming); }, 1,
         u"Non si riesce a leggere l'archivio dei contribuenti «Contribuenti.rsd»: SQLite risponde «no such table: "
         "Luoghi» (errore 1). I luoghi della comunicazione non sono stati salvati."_s},
        {"the archive's places", [&](const QString& renaming) { onArchive(archive(), {u"ALTER TABLE "_s + renaming}); }, 2,
         u"Database Error: 1\n\nno such table: Luoghi\n\n"_s + QDir::toNativeSeparators(archive())},
    };
    for (const Case& c : cases) {
        dialogs.messages.clear();
        c.rename(u"Luoghi RENAME TO Altro"_s);
        const QByteArray before = fileBytes(archive());
        // The places cannot be read, so the message comes up and the archive file stays the same
        // to the byte.
        clickBox(editor->lbLuoghi, 0, 0);
        EXPECT_EQ(dialogs.messages, QStringList{c.noTable}) << c.what;
        EXPECT_EQ(fileBytes(archive()), before) << c.what;
        c.rename(u"Altro RENAME TO Luoghi"_s);
        // With the table back, the archive still holds every place ticked.
        EXPECT_EQ(storedPlaces(archive()), places("True", "True", "True")) << c.what;

        // Readable again, the next click (on another place) stores the list as it is shown.
        clickRow(editor->lbLuoghi, c.nextPlace);
        // No new message: this time the list is stored as shown, with ROMA left out.
        EXPECT_EQ(dialogs.messages, QStringList{c.noTable}) << c.what;
        EXPECT_EQ(storedPlaces(archive()), places("False", "True", "True")) << c.what;
        // ROMA is ticked again so that the next case starts as this one did.
        clickBox(editor->lbLuoghi, 0, 0); // ROMA in again, for the next case
        EXPECT_EQ(storedPlaces(archive()), places("True", "True", "True")) << c.what;
    }
}

// Places of the registry damaged while the editor is open: a place chosen is not taken for one
// outside ventilation (its ventilation amounts stay in sight), and the places list is not stored
// from marks that could not be read.
TEST_F(EditorDaysTest, PlacesOfADamagedRegistryAreToldAsDamageAndNothingIsStoredFromThem)
{
    Comunicazione* editor = openPlaces(archive());
    ASSERT_EQ(editor->lbLuoghi->listIndex(), 2);
    const QByteArray before = fileBytes(archive());
    // Damages the registry's Luoghi table on disk while the editor is open.
    testsupport::damageRootPage(contrib().databaseFile(), u"Luoghi"_s);
    const QString damaged =
        u"L'archivio dei contribuenti «Contribuenti.rsd» è danneggiato o non è quello scritto da Quorvel: SQLite non "
        "riesce a leggerlo («database disk image is malformed»). Rimettere al suo posto, accanto al programma, una "
        "copia integra del file."_s;

    // Both reads of the damaged table are reported: one for the ventilation column, and one for
    // the places list that was not stored.
    clickRow(editor->lbLuoghi, 0); // ROMA, not under ventilation
    EXPECT_EQ(dialogs.messages,
              (QStringList{damaged + u" La colonna «Importo VV» resta in vista perché non si può sapere se il luogo "
                                     "sia in ventilazione."_s,
                           damaged + u" I luoghi della comunicazione non sono stati salvati."_s}));
    // ROMA is not under ventilation, yet its column keeps width 100, because its mark could not be
    // read.
    EXPECT_EQ(editor->lbDettaglio->columnWidthPixels(kVV), 100);
    EXPECT_EQ(fileBytes(archive()), before);
    closeEditor(editor, false);
}

// Stored days that could not be read are not taken for none: the fresh month the grid shows in
// their place is not saved over them.
TEST_F(EditorDaysTest, DaysThatCouldNotBeReadAreNotSavedOver)
{
    Comunicazione* editor = openPlaces(archive());
    ListBox* grid = editor->lbDettaglio;
    clickRow(editor->lbLuoghi, 0);
    typeCell(grid, 0, k04, u"700"_s);
    salva(editor);
    const QStringList saved = stored(archive(), roma);
    ASSERT_EQ(saved.size(), 30);

    // The test moves to TORINO, then renames Dettaglio, so ROMA's days cannot be read when ROMA is
    // chosen again.
    clickRow(editor->lbLuoghi, 2);
    onArchive(archive(), {u"ALTER TABLE Dettaglio RENAME TO Altro"_s});
    dialogs.messages.clear();
    clickRow(editor->lbLuoghi, 0);
    EXPECT_EQ(dialogs.messages,
              QStringList{u"Database Error: 1\n\nno such table: Dettaglio\n\n"_s + QDir::toNativeSeparators(archive())});
    // The load failed, so the grid falls back to a fresh month.
    EXPECT_EQ(shown(grid), freshMonth(3, 2012));
    onArchive(archive(), {u"ALTER TABLE Altro RENAME TO Dettaglio"_s});

    const QString refused = u"I corrispettivi già salvati di ROMA(RM) - VIA ROMA 1 non si sono potuti leggere: quelli "
                            "della griglia non vengono salvati, per non sostituirli. Scegliere di nuovo il luogo per "
                            "rileggerli."_s;
    // The grid now holds a change made over that fresh month. Saving it would replace ROMA's 30
    // stored days, so the save is refused with its own message.
    typeCell(grid, 1, k10, u"5"_s);
    dialogs.messages.clear();
    salva(editor);
    EXPECT_EQ(dialogs.messages, QStringList{refused});
    EXPECT_EQ(stored(archive(), roma), saved);

    // Chosen again, the place shows its stored days, which are saved as usual.
    dialogs.answerSave(SaveAnswer::DontSave);
    // The typed 5 counts as unsaved, so leaving ROMA asks; DontSave drops it.
    clickRow(editor->lbLuoghi, 2);
    clickRow(editor->lbLuoghi, 0);
    // Chosen again, ROMA shows its stored 700.
    EXPECT_EQ(shown(grid).value(0), u"01/04/2012|-||700|||||"_s);
    typeCell(grid, 1, k10, u"5"_s);
    dialogs.messages.clear();
    salva(editor);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
    // 2 April is saved with 5 in k10, the third of the seven amounts.
    EXPECT_EQ(stored(archive(), roma).value(1), u"2012-04-02|False|||5||||"_s);
    closeEditor(editor, false);
}

TEST_F(EditorDaysTest, SalvaWithoutAnyPlaceDoesNothing)
{
    // A registry person with no places.
    exec(contrib(), u"INSERT INTO Contribuenti VALUES ('01234567890', '', '', '', '', '', '', 'ALFA SPA', 'TORINO', 'TO')"_s);
    Comunicazione* editor = openPlaces(archive(), 3, 2012, u"01234567890"_s);
    ASSERT_EQ(editor->lbLuoghi->listCount(), 0);
    // With no place, nothing is selected and the index is -1.
    ASSERT_EQ(editor->lbLuoghi->listIndex(), -1);
    salva(editor);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
    EXPECT_TRUE(dialogs.saveQuestions.isEmpty());
    // "Salva" wrote no day at all.
    EXPECT_EQ(archiveRows(archive(), u"SELECT count(*) AS c0 FROM Dettaglio"_s), QStringList{u"0"_s});
    closeEditor(editor, false);
}

} // namespace
} // namespace editortest
