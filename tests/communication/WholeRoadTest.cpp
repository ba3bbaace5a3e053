// The whole product as a user walks it, once with the mouse and once with the keyboard alone:
// the registries filled through their forms, a new communication, a month of takings in two
// places, and the telematic file it becomes.

#include "EditorFixture.h"

#include "ExportFixture.h"

#include "app/Info.h"
#include "app/MenuBar1.h"
#include "communication/Comunicazione.h"
#include "communication/CreaComunicazione.h"
#include "export/Esporta.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Frame.h"
#include "platform/ListBox.h"
#include "registries/Contribuenti.h"
#include "registries/Intermediari.h"
#include "registries/SchedaContribuenti.h"
#include "registries/SchedaIntermediari.h"
#include "support/Input.h"
#include "support/Menus.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

using namespace Qt::StringLiterals;
using exporttest::ExpectedRecord;

namespace {

// Places grid of the taxpayer form.
enum { kProvCCIAA, kNumREA, kProgrREA, kAssIdREA, kNumProvCCIAA, kComune, kProv, kIndirizzo, kEccez, kVentilaz };
// Day grid of the editor.
enum { kVV = 2, k04 = 3, kOrdinary = 5, kRP = 8 };

// The telematic file of the road, worked out by hand from the record layouts: the company of
// Turin sends March 2013 through the intermediary; ROMA, under ventilation, took 999 on the 15th,
// MILANO 1000 at 4 % and 2500 at 21 % on the 1st and 300 RP on the 31st.
std::vector<ExpectedRecord> theRoadsTelematicFile()
{
    // Records 0 and 9: a company for March 2013, two places of which one with the exception
    // mark, the intermediary with commitment 1 of 10 April 2013.
    const auto general = [](char type) {
        return ExpectedRecord(type).at({{2, u"GRD00"_s}, {7, u"27"_s}, {9, u"0"_s}, {10, u"00000000"_s},
                                        {18, u"00000000000000000"_s}, {35, u"12345678903"_s}, {103, u"00000000"_s},
                                        {153, u"SUPERMERCATI ALFA SPA"_s}, {213, u"TORINO"_s}, {253, u"TO"_s},
                                        {255, u"2013"_s}, {259, u"01032013"_s}, {267, u"31032013"_s},
                                        {275, u"00002"_s}, {280, u"00001"_s}, {285, u"BNCGNN70B02F205Y"_s},
                                        {301, u"12345"_s}, {306, u"1"_s}, {307, u"10042013"_s}});
    };
    // The heads of the two places: ROMA by REA number and progressive, MILANO by its
    // provisional number.
    const auto roma = [](char type) {
        return ExpectedRecord(type).at({{2, u"RM"_s}, {4, u"123456"_s}, {13, u"001"_s}, {16, u"0"_s}});
    };
    const auto milano = [](char type) {
        return ExpectedRecord(type).at({{2, u"MI"_s}, {13, u"000"_s}, {16, u"1"_s}, {17, u"PROV77"_s}});
    };
    // Day entries from position 47, 23 characters each: the day, the code, the amount.
    const auto entry = [](int k) { return 47 + 23 * (k - 1); };
    const auto day = [](int d) -> QString { return u"%1"_s.arg(d, 2, 10, QLatin1Char('0')) + u"032013"_s; };

    ExpectedRecord romaDays = roma('3');
    for (int d = 1; d <= 31; ++d)
        romaDays.at(entry(d), day(d) + (d == 15 ? u"VV          999"_s : u"AS"_s));

    ExpectedRecord milanoDays = milano('2');
    milanoDays.at(entry(1), day(1) + u"04         1000"_s).at(entry(2), day(1) + u"21         2500"_s);
    for (int d = 2; d <= 30; ++d)
        milanoDays.at(entry(d + 1), day(d) + u"AS"_s);
    milanoDays.at(entry(32), day(31) + u"RP          300"_s);

    return {general('0'),
            roma('1').at({{47, u"ROMA"_s}, {87, u"RM"_s}, {89, u"VIA ROMA 1"_s}, {124, u"0"_s}, {125, u"1"_s}}),
            romaDays,
            milano('1').at({{47, u"MILANO"_s}, {87, u"MI"_s}, {89, u"CORSO COMO 2"_s}, {124, u"1"_s}, {125, u"0"_s}}),
            milanoDays,
            general('9')};
}

class WholeRoadTest : public editortest::EditorFixture {
protected:
    // An empty program, as on the first day: only the about window.
    void SetUp() override
    {
        AppFixture::SetUp();
        platform::Clock::setToday(QDate(2013, 6, 15));
        startProgram();
    }
    void TearDown() override
    {
        platform::Clock::setToday(QDate());
        AppFixture::TearDown();
    }

    static ::testing::AssertionResult choose(const char* item)
    {
        auto chosen = testsupport::chooseMenuItem(*MenuBar1::instance(), QString::fromLatin1(item));
        // The offscreen platform leaves no window active once a menu has closed; a desktop
        // gives the activation back to the program's window.
        QApplication::setActiveWindow(platform::Frame::instance());
        return chosen;
    }
    using EditorFixture::choose;

    // Types a place into the taxpayer form's places grid by keys, cell after cell with Tab from
    // the cell open, and ends the last cell with Return.
    static void typePlaceByKeys(std::initializer_list<const char*> cells)
    {
        qsizetype n = 0;
        for (const char* text : cells) {
            testsupport::typeKeys(QString::fromLatin1(text));
            testsupport::pressKey(++n < qsizetype(cells.size()) ? Qt::Key_Tab : Qt::Key_Return);
        }
    }

    // Types into the taxpayer form's places grid, cell after cell with Tab, from the cell open.
    static void typePlace(platform::ListBox* grid, std::initializer_list<const char*> cells)
    {
        for (const char* text : cells) {
            if (*text)
                type(grid->activeCell(), QString::fromLatin1(text));
            QTest::keyClick(grid->activeCell(), Qt::Key_Tab);
        }
    }
};

TEST_F(WholeRoadTest, FromTheRegistriesToTheTelematicFile)
{
    click(Info::instance()->PushButton1);
    // Focus moves on clicks, as on a desktop, only in the active window.
    QApplication::setActiveWindow(platform::Frame::instance());

    // The intermediary.
    ASSERT_TRUE(choose("ArchivioIntermediari"));
    click(Intermediari::instance()->pbNuovo);
    SchedaIntermediari* intermediary = SchedaIntermediari::instance();
    type(intermediary->efCodFisc, u"bncgnn70b02f205y"_s);
    type(intermediary->efNum, u"12345"_s);
    QTest::keyClick(intermediary->efNum, Qt::Key_Return);
    ASSERT_TRUE(intermediary->isClosed()) << dialogs.messages.join(u'\n').toStdString();
    closeBox(Intermediari::instance());

    // The taxpayer, a company with a place under ventilation and a place with the exception mark.
    ASSERT_TRUE(choose("ArchivioContribuenti"));
    click(Contribuenti::instance()->pbNuovo);
    SchedaContribuenti* form = SchedaContribuenti::instance();
    type(form->efCodFisc, u"12345678903"_s);
    type(form->efDenom, u"supermercati alfa spa"_s);
    type(form->efComunePNF, u"torino"_s);
    type(form->efProvPNF, u"to"_s);
    click(form->bbPiu);
    typePlace(form->lbLuoghi, {"rm", "123456", "1", "", "roma", "rm", "via roma 1"});
    clickBox(form->lbLuoghi, 0, kAssIdREA);
    clickBox(form->lbLuoghi, 0, kVentilaz);
    click(form->bbPiu);
    typePlace(form->lbLuoghi, {"mi", "", "", "prov77", "milano", "mi", "corso como 2"});
    clickBox(form->lbLuoghi, 1, kEccez);
    click(form->pbOK);
    ASSERT_TRUE(form->isClosed()) << dialogs.messages.join(u'\n').toStdString();
    closeBox(Contribuenti::instance());

    // A new communication for March 2013, named without its extension.
    ASSERT_TRUE(choose("ComunicazioniNuova"));
    CreaComunicazione* nuova = CreaComunicazione::instance();
    EXPECT_EQ(nuova->pmContrib1->text(), u"12345678903 - SUPERMERCATI ALFA SPA"_s);
    choose(nuova->pmMese1, 2);
    dialogs.answerFile(folder.file(u"alfa marzo"_s));
    click(nuova->PushButton2);
    const QString archiveFile = folder.file(u"alfa marzo.arcqv"_s);
    ASSERT_TRUE(QFile::exists(archiveFile));

    // MILANO, selected as the editor opens: takings at 4 % and 21 % on the 1st, RP on the 31st.
    Comunicazione* editor = Comunicazione::instance();
    showTab(editor, 1);
    platform::ListBox* grid = editor->lbDettaglio;
    ASSERT_EQ(editor->lbLuoghi->listIndex(), 1);
    typeCell(grid, 0, k04, u"1000"_s);
    typeCell(grid, 0, kOrdinary, u"2500"_s);
    typeCell(grid, 30, kRP, u"300"_s);
    click(editor->PushButton1);
    // ROMA, under ventilation: ventilated takings on the 15th.
    clickRow(editor->lbLuoghi, 0);
    typeCell(grid, 14, kVV, u"999"_s);
    click(editor->PushButton1);

    // The general data: the intermediary sends it, the taxpayer prepared it.
    showTab(editor, 0);
    choose(editor->pmIntermed, 1);
    choose(editor->pmImpegno, 1);
    type(editor->efDataImp, u"10042013"_s);
    ASSERT_TRUE(closeBox(editor)) << dialogs.messages.join(u'\n').toStdString();

    // The export.
    ASSERT_TRUE(choose("ComunicazioniEsporta"));
    Esporta* esporta = Esporta::instance();
    dialogs.answerFile(archiveFile);
    click(esporta->pbSfoglia1);
    dialogs.answerFile(folder.file(u"alfa marzo"_s));
    click(esporta->pbSfoglia2);
    click(esporta->pbEsporta);
    EXPECT_EQ(dialogs.messages, QStringList{u"Il file telematico è stato creato"_s});
    EXPECT_TRUE(esporta->isClosed());
    EXPECT_EQ(dialogs.unexpected, 0);

    QFile file(folder.file(u"alfa marzo.grd00"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));

    EXPECT_TRUE(exporttest::sameRecords(file.readAll(), theRoadsTelematicFile()));
}

// The same road with the keyboard alone: menus by their letters, forms by Tab, typing and Return,
// buttons by Space, the day grid by its arrows, F2 and typing, tabs by Ctrl+Tab, windows closed
// by Ctrl+F4. Every key goes through the window system to the window that has the keyboard.
TEST_F(WholeRoadTest, FromTheRegistriesToTheTelematicFileByKeysAlone)
{
    using testsupport::pressKey;
    using testsupport::pressKeys;
    using testsupport::typeKeys;
    const auto focus = [] { return QApplication::focusWidget(); };
    // A window closed by a key is deleted soon after: it is watched, never touched once gone.
    const auto closed = [](const auto& window) { return !window || window->isClosed(); };

    // The about window stands in front at start, the keyboard on it; Return presses its "OK".
    // (The offscreen platform activates nothing by itself: here the test does what the desktop
    // does, there and when the about window has gone, handing the keyboard back to the frame.)
    const QPointer<Info> about = Info::instance();
    about->activateWindow();
    ASSERT_TRUE(testsupport::waitFor([&] { return about->isActiveWindow(); }));
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(closed(about));
    QApplication::setActiveWindow(platform::Frame::instance());

    // The intermediary.
    pressKeys({Qt::ALT | Qt::Key_A, Qt::Key_I});
    const QPointer<Intermediari> intermediaries = platform::openInstanceOf<Intermediari>();
    ASSERT_TRUE(intermediaries);
    pressKey(Qt::Key_Tab);
    ASSERT_EQ(focus(), intermediaries->pbNuovo);
    pressKey(Qt::Key_Space);
    const QPointer<SchedaIntermediari> intermediary = platform::openInstanceOf<SchedaIntermediari>();
    ASSERT_TRUE(intermediary);
    ASSERT_EQ(focus(), intermediary->efCodFisc);
    typeKeys(u"bncgnn70b02f205y"_s);
    pressKey(Qt::Key_Tab);
    typeKeys(u"12345"_s);
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(closed(intermediary)) << dialogs.messages.join(u'\n').toStdString();
    pressKey(Qt::CTRL | Qt::Key_F4);
    ASSERT_TRUE(closed(intermediaries));

    // The taxpayer, a company with a place under ventilation and a place with the exception mark;
    // Insert adds a place, Tab walks its text cells, the arrows and Space tick its boxes.
    pressKeys({Qt::ALT | Qt::Key_A, Qt::Key_C});
    const QPointer<Contribuenti> taxpayers = platform::openInstanceOf<Contribuenti>();
    ASSERT_TRUE(taxpayers);
    pressKeys({Qt::Key_Tab, Qt::Key_Space});
    const QPointer<SchedaContribuenti> form = platform::openInstanceOf<SchedaContribuenti>();
    ASSERT_TRUE(form);
    ASSERT_EQ(focus(), form->efCodFisc);
    typeKeys(u"12345678903"_s);
    pressKey(Qt::Key_Tab);
    typeKeys(u"supermercati alfa spa"_s);
    pressKey(Qt::Key_Tab);
    typeKeys(u"torino"_s);
    pressKey(Qt::Key_Tab);
    typeKeys(u"to"_s);
    pressKeys({Qt::Key_Tab, Qt::Key_Insert});
    platform::ListBox* places = form->lbLuoghi;
    ASSERT_TRUE(places->activeCell());
    typePlaceByKeys({"rm", "123456", "1", "", "roma", "rm", "via roma 1"});
    // From the address, the last text cell: back to "Ass.Id.REA", then on to "Ventil.".
    pressKeys({Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Space});
    pressKeys({Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right,
               Qt::Key_Space});
    pressKey(Qt::Key_Insert);
    typePlaceByKeys({"mi", "", "", "prov77", "milano", "mi", "corso como 2"});
    pressKeys({Qt::Key_Right, Qt::Key_Space});
    ASSERT_EQ(places->listCount(), 2);
    EXPECT_TRUE(places->cellCheck(0, kAssIdREA));
    EXPECT_TRUE(places->cellCheck(0, kVentilaz));
    EXPECT_TRUE(places->cellCheck(1, kEccez));
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(closed(form)) << dialogs.messages.join(u'\n').toStdString();
    pressKey(Qt::CTRL | Qt::Key_F4);
    ASSERT_TRUE(closed(taxpayers));

    // A new communication for March 2013, named without its extension: the month by its arrows,
    // Return for "Salva".
    pressKeys({Qt::ALT | Qt::Key_A, Qt::Key_M, Qt::Key_N});
    const QPointer<CreaComunicazione> nuova = platform::openInstanceOf<CreaComunicazione>();
    ASSERT_TRUE(nuova);
    EXPECT_EQ(nuova->pmContrib1->text(), u"12345678903 - SUPERMERCATI ALFA SPA"_s);
    ASSERT_EQ(focus(), nuova->pmContrib1);
    pressKeys({Qt::Key_Tab, Qt::Key_Down, Qt::Key_Down});
    ASSERT_EQ(nuova->pmMese1->listIndex(), 2);
    dialogs.answerFile(folder.file(u"alfa marzo"_s));
    pressKey(Qt::Key_Return);
    const QString archiveFile = folder.file(u"alfa marzo.arcqv"_s);
    ASSERT_TRUE(QFile::exists(archiveFile));

    // MILANO, selected as the editor opens: takings at 4 % and 21 % on the 1st, RP on the 31st.
    const QPointer<Comunicazione> editor = platform::openInstanceOf<Comunicazione>();
    ASSERT_TRUE(editor);
    platform::ListBox* grid = editor->lbDettaglio;
    // The editor opens with the keyboard on its tabs; Tab goes on into the page.
    ASSERT_EQ(focus(), editor->TabPanel1->tabBar());
    pressKeys({Qt::CTRL | Qt::Key_Tab, Qt::Key_Tab});
    ASSERT_EQ(focus(), editor->lbLuoghi);
    ASSERT_EQ(editor->lbLuoghi->listIndex(), 1);
    pressKey(Qt::Key_Tab);
    ASSERT_EQ(focus(), grid);
    pressKeys({Qt::CTRL | Qt::Key_Home, Qt::Key_Right, Qt::Key_Right, Qt::Key_F2});
    ASSERT_EQ(grid->editColumn(), k04);
    typeKeys(u"1000"_s);
    pressKeys({Qt::Key_Tab, Qt::Key_Tab});
    typeKeys(u"2500"_s);
    pressKeys({Qt::Key_Return, Qt::CTRL | Qt::Key_End, Qt::Key_F2});
    ASSERT_EQ(grid->editRow(), 30);
    ASSERT_EQ(grid->editColumn(), kRP);
    typeKeys(u"300"_s);
    pressKeys({Qt::Key_Return, Qt::Key_Tab});
    ASSERT_EQ(focus(), editor->PushButton1);
    pressKey(Qt::Key_Space);
    // ROMA, under ventilation: ventilated takings on the 15th.
    pressKeys({Qt::SHIFT | Qt::Key_Backtab, Qt::SHIFT | Qt::Key_Backtab});
    ASSERT_EQ(focus(), editor->lbLuoghi);
    pressKeys({Qt::Key_Up, Qt::Key_Tab, Qt::CTRL | Qt::Key_Home, Qt::Key_Right, Qt::Key_Right});
    for (int d = 1; d < 15; ++d)
        pressKey(Qt::Key_Down);
    pressKey(Qt::Key_F2);
    ASSERT_EQ(grid->editRow(), 14);
    ASSERT_EQ(grid->editColumn(), kVV);
    typeKeys(u"999"_s);
    pressKeys({Qt::Key_Return, Qt::Key_Tab});
    ASSERT_EQ(focus(), editor->PushButton1);
    pressKey(Qt::Key_Space);

    // The general data: the intermediary sends it, the taxpayer prepared it.
    pressKey(Qt::CTRL | Qt::Key_PageUp);
    ASSERT_EQ(editor->TabPanel1->currentIndex(), 0);
    // The keyboard follows into the page, on its first control that takes it: the kind.
    ASSERT_EQ(focus(), editor->pmTipo);
    pressKey(Qt::Key_Tab);
    ASSERT_EQ(focus(), editor->pmIntermed);
    pressKeys({Qt::Key_Down, Qt::Key_Tab, Qt::Key_Down, Qt::Key_Tab});
    ASSERT_EQ(focus(), editor->efDataImp);
    typeKeys(u"10042013"_s);
    pressKey(Qt::CTRL | Qt::Key_F4);
    ASSERT_TRUE(closed(editor)) << dialogs.messages.join(u'\n').toStdString();

    // The export: "Sfoglia..." twice by Space, then "Esporta".
    pressKeys({Qt::ALT | Qt::Key_A, Qt::Key_M, Qt::Key_E});
    const QPointer<Esporta> esporta = platform::openInstanceOf<Esporta>();
    ASSERT_TRUE(esporta);
    dialogs.answerFile(archiveFile);
    ASSERT_EQ(focus(), esporta->efArchivio);
    pressKeys({Qt::Key_Tab, Qt::Key_Space});
    dialogs.answerFile(folder.file(u"alfa marzo"_s));
    pressKey(Qt::Key_Tab);
    ASSERT_EQ(focus(), esporta->efFileTel);
    pressKeys({Qt::Key_Tab, Qt::Key_Space, Qt::Key_Tab});
    ASSERT_EQ(focus(), esporta->pbEsporta);
    pressKey(Qt::Key_Space);
    EXPECT_EQ(dialogs.messages, QStringList{u"Il file telematico è stato creato"_s});
    EXPECT_TRUE(closed(esporta));
    EXPECT_EQ(dialogs.unexpected, 0);

    EXPECT_TRUE(exporttest::sameRecords(exporttest::contentOf(folder.file(u"alfa marzo.grd00"_s)),
                                        theRoadsTelematicFile()));
}

} // namespace
