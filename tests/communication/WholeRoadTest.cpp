// The whole product as a user walks it: the registries filled through their forms, a new
// communication, a month of takings in two places, and the telematic file it becomes.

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
#include "support/Menus.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using exporttest::ExpectedRecord;

namespace {

// Places grid of the taxpayer form.
enum { kProvCCIAA, kNumREA, kProgrREA, kAssIdREA, kNumProvCCIAA, kComune, kProv, kIndirizzo, kEccez, kVentilaz };
// Day grid of the editor.
enum { kVV = 2, k04 = 3, kOrdinary = 5, kRP = 8 };

class WholeRoadTest : public editortest::EditorFixture {
protected:
    // An empty program, as on the first day: only the about window, closed with its "OK".
    void SetUp() override
    {
        AppFixture::SetUp();
        platform::Clock::setToday(QDate(2013, 6, 15));
        startProgram();
        click(Info::instance()->PushButton1);
        // Focus moves on clicks, as on a desktop, only in the active window.
        QApplication::setActiveWindow(platform::Frame::instance());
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
    closeBox(editor);
    ASSERT_TRUE(editor->isClosed()) << dialogs.messages.join(u'\n').toStdString();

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

    EXPECT_TRUE(exporttest::sameRecords(
        file.readAll(),
        {general('0'),
         roma('1').at({{47, u"ROMA"_s}, {87, u"RM"_s}, {89, u"VIA ROMA 1"_s}, {124, u"0"_s}, {125, u"1"_s}}),
         romaDays,
         milano('1').at({{47, u"MILANO"_s}, {87, u"MI"_s}, {89, u"CORSO COMO 2"_s}, {124, u"1"_s}, {125, u"0"_s}}),
         milanoDays,
         general('9')}));
}

} // namespace
