/*
 * Test fixture that drives the communication editor through simulated mouse and key input against
 * seeded archives. SetUp starts the program, closes the Info window, and inserts one taxpayer with
 * three places (ROMA, MILANO, TORINO) plus two intermediaries. openEditor stores the code, month,
 * year and file in App, then fetches and shows the editor. The click, choose, showTab and cell
 * helpers send real presses and keystrokes rather than setting widget values. The last two methods
 * damage the taxpayer index and build the error text expected for that damage.
 */
#include "EditorFixture.h"

#include "app/App.h"
#include "app/Info.h"
#include "communication/Comunicazione.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "platform/Frame.h"
#include "platform/ListBox.h"
#include "support/Input.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace editortest {

void EditorFixture::SetUp()
{
    AppFixture::SetUp();
    startProgram();
    Info::instance()->Close();
    // person keeps the value exec returns for this insert; it is the taxpayer id written into each
    // place row and quoted in the expected damage message.
    person = exec(contrib(), u"INSERT INTO Contribuenti VALUES (?, 'ROSSI', 'MARIO', 'M', '01/01/1980', 'ROMA', 'RM', '', '', '')"_s,
                  {QString::fromLatin1(kPerson)});
    const QString place = u"INSERT INTO Luoghi VALUES (?, ?, '123456', '1', 'True', '', ?, ?, ?, ?, ?)"_s;
    const QString id = QString::number(person);
    roma = exec(contrib(), place, {id, u"RM"_s, u"ROMA"_s, u"RM"_s, u"VIA ROMA 1"_s, u"True"_s, u"False"_s});
    milano = exec(contrib(), place, {id, u"MI"_s, u"MILANO"_s, u"MI"_s, u"CORSO COMO 2"_s, u"False"_s, u"True"_s});
    torino = exec(contrib(), place, {id, u"TO"_s, u"TORINO"_s, u"TO"_s, u"VIA PO 3"_s, u"False"_s, u"False"_s});
    exec(interm(), u"INSERT INTO Intermediari VALUES ('BNCGNN70B02F205X', '12345'), ('01234567890', '7')"_s);
}

platform::Database& EditorFixture::contrib() { return *App::instance().dbContrib; }
platform::Database& EditorFixture::interm() { return *App::instance().dbInterm; }

Comunicazione* EditorFixture::openEditor(const QString& file, const QString& code, int month, int year)
{
    App& app = App::instance();
    app.CodFisc = code;
    app.mese = month;
    app.anno = year;
    app.Archiviocorrente = file;
    // The App fields are assigned before the editor is fetched and shown.
    Comunicazione* editor = Comunicazione::instance();
    editor->Show();
    // Focus moves on clicks, as on a desktop, only in the active window.
    QApplication::setActiveWindow(platform::Frame::instance());
    return editor;
}

void EditorFixture::click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

void EditorFixture::choose(platform::PopupMenu* popup, int row)
{
    QTest::mouseClick(popup, Qt::LeftButton);
    QAbstractItemView* list = popup->view();
    ASSERT_TRUE(testsupport::waitFor([&] { return list->isVisible(); })) << "the popup does not open";
    // In the open list the keys move to the row and Return picks it (a click that follows the
    // opening one too closely is taken for the end of a drag and ignored).
    QTest::keyClick(list, Qt::Key_Home);
    // Home goes to the first row, so row 2 takes two Down presses before Return picks it.
    for (int i = 0; i < row; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitFor([&] { return !list->isVisible(); })) << "the popup does not close";
}

void EditorFixture::showTab(Comunicazione* editor, int tab)
{
    QTabBar* bar = editor->TabPanel1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
}

void EditorFixture::clickRow(platform::ListBox* list, int row)
{
    // The row is scrolled into view first so that visualRect gives a rectangle on the viewport;
    // the click lands in the row's last column.
    const QModelIndex index = list->model()->index(row, list->columnCount() - 1);
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

void EditorFixture::clickBox(platform::ListBox* list, int row, int column)
{
    const QModelIndex index = list->model()->index(row, column);
    list->scrollTo(index);
    const QRect cell = list->visualRect(index);
    // A column narrower than 40 pixels is clicked in its centre; a wider one is clicked 10 pixels
    // in from its left edge at mid height, e.g. left 200 gives x 210.
    const QPoint box = list->columnWidth(column) < 40 ? cell.center() : QPoint(cell.left() + 10, cell.center().y());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box);
}

void EditorFixture::type(QWidget* target, const QString& text)
{
    for (QChar c : text) {
        // Characters above 0x7F go as one Key_unknown event carrying the character as text, so 'è'
        // still arrives; ASCII characters go through keyClicks.
        if (c.unicode() > 0x7F)
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
        else
            QTest::keyClicks(target, QString(c));
    }
}

platform::TextField* EditorFixture::openCell(platform::ListBox* grid, int row, int column)
{
    const QModelIndex index = grid->model()->index(row, column);
    grid->scrollTo(index);
    // A real double-click: the first click picks the cell, the second opens it (a double-click
    // event alone, without the presses before it, opens nothing).
    const QPoint at = grid->visualRect(index).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    // EXPECT rather than ASSERT lets the method still return, possibly null; typeCell asserts on
    // that result.
    EXPECT_TRUE(grid->activeCell()) << "no cell editor at " << row << "," << column;
    return grid->activeCell();
}

void EditorFixture::typeCell(platform::ListBox* grid, int row, int column, const QString& text)
{
    ASSERT_TRUE(openCell(grid, row, column));
    type(grid->activeCell(), text);
    QTest::keyClick(grid->activeCell(), Qt::Key_Return);
    // Waits until the grid reports exactly the typed text, instead of checking once right after
    // Return.
    ASSERT_TRUE(testsupport::waitFor([&] { return grid->cell(row, column) == text; }))
        << "the cell holds " << grid->cell(row, column).toStdString();
}

bool EditorFixture::closeBox(platform::Window* window) { return testsupport::clickCloseBox(window); }

void EditorFixture::putTaxpayerCodeUnderTheWrongKey()
{
    // Twenty extra rows keyed by CodFisc grow the index over several pages, whose children are
    // then swapped in the file so the integrity check finds a row missing from its index.
    testsupport::addWideRows(contrib(), QStringLiteral("Contribuenti"), QStringLiteral("CodFisc"), 20);
    testsupport::swapChildPages(contrib().databaseFile(), QStringLiteral("sqlite_autoindex_Contribuenti_1"));
}

QString EditorFixture::taxpayerCodeUnderTheWrongKey() const
{
    // The message names the row id held in person, the taxpayer inserted in SetUp.
    return QStringLiteral("L'archivio dei contribuenti «Contribuenti.rsd» è danneggiato: il controllo di integrità di "
                          "SQLite ha trovato «row %1 missing from index sqlite_autoindex_Contribuenti_1». Rimettere al "
                          "suo posto, accanto al programma, una copia integra del file.")
        .arg(person);
}

} // namespace editortest
