// The roads of a communication that did not end with a close of the editor: one stopped before
// its first close (a crash, a kill, a power cut), and one that an older build left without its
// header row. Both end in the telematic file, checked byte by byte.

#include "EditorFixture.h"

#include "ExportFixture.h"

#include "app/MenuBar1.h"
#include "communication/Archive.h"
#include "communication/Comunicazione.h"
#include "communication/CreaComunicazione.h"
#include "export/Esporta.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Frame.h"
#include "platform/ListBox.h"
#include "support/Menus.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>

#include <map>

using namespace Qt::StringLiterals;
using exporttest::ExpectedRecord;

namespace {

// Day grid columns.
enum { k04 = 3, kRP = 8 };

class StrandedArchiveRoadTest : public editortest::EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        platform::Clock::setToday(QDate(2013, 6, 15));
    }
    void TearDown() override
    {
        platform::Clock::setToday(QDate());
        EditorFixture::TearDown();
    }

    static ::testing::AssertionResult chooseMenu(const char* item)
    {
        auto chosen = testsupport::chooseMenuItem(*MenuBar1::instance(), QString::fromLatin1(item));
        // The offscreen platform leaves no window active once a menu has closed; a desktop
        // gives the activation back to the program's window.
        QApplication::setActiveWindow(platform::Frame::instance());
        return chosen;
    }

    // "Nuova": ROSSI MARIO (the only taxpayer), April 2012, the file named `file`.
    void startApril2012(const QString& file)
    {
        ASSERT_TRUE(chooseMenu("ComunicazioniNuova"));
        CreaComunicazione* nuova = platform::openInstanceOf<CreaComunicazione>();
        ASSERT_TRUE(nuova);
        choose(nuova->pmMese1, 3);
        choose(nuova->pmAnno1, 1);
        ASSERT_EQ(nuova->pmAnno1->text(), u"2012"_s);
        dialogs.answerFile(file);
        click(nuova->PushButton2);
    }

    // "Esporta...": the archive and the telematic file chosen, "Esporta" pressed.
    Esporta* exportTo(const QString& archiveFile, const QString& telematic)
    {
        EXPECT_TRUE(chooseMenu("ComunicazioniEsporta"));
        Esporta* esporta = Esporta::instance();
        dialogs.answerFile(archiveFile);
        click(esporta->pbSfoglia1);
        dialogs.answerFile(telematic);
        click(esporta->pbSfoglia2);
        click(esporta->pbEsporta);
        return esporta;
    }

    QStringList header(const QString& file) const
    {
        return archiveRows(file, u"SELECT Contrib AS c0, IdContrib AS c1, Tipo AS c2, DataOpz AS c3, Prot AS c4, "
                                 "Periodo AS c5, Anno AS c6, Intermed AS c7, Impegno AS c8, DataImp AS c9 "
                                 "FROM Record0"_s);
    }

    // Records 0 and 9 of ROSSI MARIO's ordinary sending for April 2012, with the places' counts
    // and the intermediary's fields (positions 285 to 314).
    static ExpectedRecord general(char type, const QString& included, const QString& withException,
                                  std::initializer_list<std::pair<int, QString>> intermediary)
    {
        return ExpectedRecord(type)
            .at({{2, u"GRD00"_s},
                 {7, u"27"_s},
                 {9, u"0"_s},                  // ordinary sending
                 {10, u"00000000"_s},          // no adhesion date
                 {18, u"00000000000000000"_s}, // no protocol replaced
                 {35, u"RSSMRA80A01H501U"_s},
                 {51, u"ROSSI"_s},
                 {77, u"MARIO"_s},
                 {102, u"M"_s},
                 {103, u"01011980"_s},
                 {111, u"ROMA"_s},
                 {151, u"RM"_s},
                 {255, u"2012"_s},
                 {259, u"01042012"_s},
                 {267, u"30042012"_s},
                 {275, included},
                 {280, withException}})
            .at(intermediary);
    }

    // The head of ROMA's records (REA RM 123456, progressive 1) and TORINO's (TO 123456 1).
    static ExpectedRecord romaHead(char type)
    {
        return ExpectedRecord(type).at({{2, u"RM"_s}, {4, u"123456"_s}, {13, u"001"_s}, {16, u"0"_s}});
    }
    static ExpectedRecord torinoHead(char type)
    {
        return ExpectedRecord(type).at({{2, u"TO"_s}, {4, u"123456"_s}, {13, u"001"_s}, {16, u"0"_s}});
    }
    static ExpectedRecord romaRecord1()
    {
        // With the exception mark, without ventilation.
        return romaHead('1').at({{47, u"ROMA"_s}, {87, u"RM"_s}, {89, u"VIA ROMA 1"_s}, {124, u"1"_s}, {125, u"0"_s}});
    }
    // The day entries of April 2012, day d "AS" unless `special` gives its code and amount.
    static ExpectedRecord aprilDays(ExpectedRecord record, const std::map<int, QString>& special)
    {
        for (int d = 1; d <= 30; ++d) {
            const QString day = u"%1"_s.arg(d, 2, 10, QLatin1Char('0')) + u"042012"_s;
            const auto found = special.find(d);
            record.at(exporttest::entryAt(d), day + (found == special.end() ? u"AS"_s : found->second));
        }
        return record;
    }
};

TEST_F(StrandedArchiveRoadTest, ACommunicationStoppedBeforeItsFirstCloseIsOpenedAgainClosedAndExported)
{
    startApril2012(folder.file(u"aprile"_s));
    const QString file = folder.file(u"aprile.arcqv"_s);
    Comunicazione* e = platform::openInstanceOf<Comunicazione>();
    ASSERT_TRUE(e);
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();

    // TORINO, selected: 4 % on the 1st; ROMA: RP on the 30th; MILANO left out.
    showTab(e, 1);
    platform::ListBox* grid = e->lbDettaglio;
    ASSERT_EQ(e->lbLuoghi->listIndex(), 2);
    typeCell(grid, 0, k04, u"1250"_s);
    click(e->PushButton1);
    clickRow(e->lbLuoghi, 0);
    typeCell(grid, 29, kRP, u"4050"_s);
    click(e->PushButton1);
    clickBox(e->lbLuoghi, 1, 0);
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();

    // With the editor still open, as a crash would leave it, the file says whose it is.
    EXPECT_EQ(header(file), QStringList{u"RSSMRA80A01H501U|%1|0|||3|2012|Invio telematico diretto|0|"_s.arg(person)});
    // The program stops here: its windows go without a close event writing anything.
    const QByteArray stopped = exporttest::contentOf(file);
    e->closeWithoutAsking();
    ASSERT_EQ(exporttest::contentOf(file), stopped);

    // "Apri..." takes it up: MILANO still left out, also after a click on it.
    dialogs.answerFile(file);
    ASSERT_TRUE(chooseMenu("ComunicazioniApri"));
    e = platform::openInstanceOf<Comunicazione>();
    ASSERT_TRUE(e) << dialogs.messages.join(u'\n').toStdString();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
    EXPECT_EQ(e->pmMese->text(), u"Aprile"_s);
    EXPECT_EQ(e->pmAnno->text(), u"2012"_s);
    showTab(e, 1);
    EXPECT_FALSE(e->lbLuoghi->cellCheck(1, 0));
    clickRow(e->lbLuoghi, 1);
    EXPECT_TRUE(e->lbDettaglio->isHidden());
    EXPECT_EQ(archiveRows(file, u"SELECT idLuogo AS c0, Includi AS c1 FROM Luoghi ORDER BY rowid"_s),
              (QStringList{u"%1|True"_s.arg(roma), u"%1|False"_s.arg(milano), u"%1|True"_s.arg(torino)}));

    // The general data: the intermediary sends it, having prepared it; then the close.
    showTab(e, 0);
    choose(e->pmIntermed, 2);
    choose(e->pmImpegno, 2);
    type(e->efDataImp, u"10052012"_s);
    ASSERT_TRUE(closeBox(e)) << dialogs.messages.join(u'\n').toStdString();
    EXPECT_EQ(header(file),
              QStringList{u"RSSMRA80A01H501U|%1|0|||3|2012|BNCGNN70B02F205X|2|10/05/2012"_s.arg(person)});

    Esporta* esporta = exportTo(file, folder.file(u"aprile"_s));
    EXPECT_EQ(dialogs.messages, QStringList{u"Il file telematico è stato creato"_s});
    EXPECT_TRUE(esporta->isClosed());
    EXPECT_EQ(dialogs.unexpected, 0);

    // Records 0 and 9: two places included, ROMA with the exception mark; the intermediary
    // BNCGNN70B02F205X, number 12345, commitment 2 of 10 May 2012. Then ROMA and TORINO in the
    // archive's order, each with its record 1 and one record 2 of the thirty days.
    const auto generalRecord = [](char type) {
        return general(type, u"00002"_s, u"00001"_s,
                       {{285, u"BNCGNN70B02F205X"_s}, {301, u"12345"_s}, {306, u"2"_s}, {307, u"10052012"_s}});
    };
    EXPECT_TRUE(exporttest::sameRecords(
        exporttest::contentOf(folder.file(u"aprile.grd00"_s)),
        {generalRecord('0'), romaRecord1(), aprilDays(romaHead('2'), {{30, u"RP         4050"_s}}),
         torinoHead('1').at({{47, u"TORINO"_s}, {87, u"TO"_s}, {89, u"VIA PO 3"_s}, {124, u"0"_s}, {125, u"0"_s}}),
         aprilDays(torinoHead('2'), {{1, u"04         1250"_s}}), generalRecord('9')}));
}

TEST_F(StrandedArchiveRoadTest, AnArchiveAnOlderBuildLeftWithoutItsHeaderIsTakenUpThroughNuovaAndExported)
{
    // ROMA included with the days of April 2012 (takings at 10 % on the 10th), MILANO and
    // TORINO left out; no header row, as an older build left it when it stopped.
    const QString file = folder.file(u"vecchio.arcqv"_s);
    testsupport::makeDatabase(file, communication::Archive::tableStatements());
    {
        communication::Archive old(file);
        ASSERT_TRUE(old.open());
        ASSERT_TRUE(old.rewritePlaces({{roma, true}, {milano, false}, {torino, false}}, contrib()));
        std::vector<communication::DayRow> days;
        for (int d = 1; d <= 30; ++d) {
            communication::DayRow day;
            day.date = QDate(2012, 4, d);
            if (d == 10) {
                day.absent = false;
                day.amounts[communication::DayRow::R10] = u"500"_s;
            }
            days.push_back(day);
        }
        ASSERT_TRUE(old.rewriteDays(roma, days));
    }
    const QString road = u"Per riprenderlo con i corrispettivi già salvati, scegliere «Nuova», il suo contribuente "
                         "e il suo periodo, e poi questo file"_s;

    // "Apri..." and the export both refuse it, and both name the road that takes it up.
    dialogs.answerFile(file);
    ASSERT_TRUE(chooseMenu("ComunicazioniApri"));
    EXPECT_EQ(platform::openInstanceOf<Comunicazione>(), nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.front().contains(road)) << dialogs.messages.front().toStdString();
    dialogs.messages.clear();
    Esporta* esporta = exportTo(file, folder.file(u"vecchio"_s));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.front().startsWith(u"L'archivio «vecchio.arcqv» non contiene ancora i dati generali"_s))
        << dialogs.messages.front().toStdString();
    EXPECT_TRUE(dialogs.messages.front().contains(road)) << dialogs.messages.front().toStdString();
    EXPECT_FALSE(esporta->isClosed());
    closeBox(esporta);

    // "Nuova" for its taxpayer and month, the file chosen, the question answered "Si".
    dialogs.messages.clear();
    dialogs.answerConfirm(true);
    startApril2012(file);
    EXPECT_EQ(dialogs.confirmations.size(), 1);
    Comunicazione* e = platform::openInstanceOf<Comunicazione>();
    ASSERT_TRUE(e) << dialogs.messages.join(u'\n').toStdString();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
    EXPECT_EQ(header(file), QStringList{u"RSSMRA80A01H501U|%1|0|||3|2012|Invio telematico diretto|0|"_s.arg(person)});
    showTab(e, 1);
    EXPECT_TRUE(e->lbLuoghi->cellCheck(0, 0));
    EXPECT_FALSE(e->lbLuoghi->cellCheck(1, 0));
    EXPECT_FALSE(e->lbLuoghi->cellCheck(2, 0));
    ASSERT_TRUE(closeBox(e)) << dialogs.messages.join(u'\n').toStdString();

    exportTo(file, folder.file(u"vecchio"_s));
    EXPECT_EQ(dialogs.messages, QStringList{u"Il file telematico è stato creato"_s});
    EXPECT_EQ(dialogs.unexpected, 0);

    // One place included, with the exception mark; a direct sending: the intermediary's code
    // blank, its number zeros, no commitment and no commitment date.
    const auto generalRecord = [](char type) {
        return general(type, u"00001"_s, u"00001"_s, {{301, u"00000"_s}, {306, u"0"_s}, {307, u"00000000"_s}});
    };
    EXPECT_TRUE(exporttest::sameRecords(exporttest::contentOf(folder.file(u"vecchio.grd00"_s)),
                                        {generalRecord('0'), romaRecord1(),
                                         aprilDays(romaHead('2'), {{10, u"10          500"_s}}), generalRecord('9')}));
}

} // namespace
