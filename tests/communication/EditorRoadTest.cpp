// A month of takings typed into the editor from the start to the archive on disk.

#include "EditorFixture.h"

#include "ExportFixture.h"

#include "app/MenuBar1.h"
#include "communication/Comunicazione.h"
#include "export/Esporta.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "platform/Frame.h"
#include "platform/ListBox.h"
#include "support/Menus.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using EditorRoadTest = editortest::EditorFixture;

TEST_F(EditorRoadTest, TheDaysTypedInTwoPlacesReachTheArchiveAndTheThirdPlaceIsLeftOut)
{
    Comunicazione* e = openEditor(archive(), QString::fromLatin1(kPerson), 1, 2013); // February 2013
    showTab(e, 1);
    platform::ListBox* grid = e->lbDettaglio;

    // TORINO, the selected place: takings on the 1st at 4 % and 21 %, RP on the 28th.
    ASSERT_EQ(e->lbLuoghi->listIndex(), 2);
    ASSERT_EQ(grid->listCount(), 28);
    typeCell(grid, 0, 3, u"1250"_s);
    typeCell(grid, 0, 5, u"30000"_s);
    typeCell(grid, 27, 8, u"1500"_s);
    click(e->PushButton1);
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();

    // MILANO, under ventilation: its ventilation column is there to be typed into.
    clickRow(e->lbLuoghi, 1);
    ASSERT_EQ(grid->columnWidthPixels(2), 100);
    typeCell(grid, 14, 2, u"999"_s);
    click(e->PushButton1);

    // ROMA is left out, and the general data are fine as they are.
    clickBox(e->lbLuoghi, 0, 0);
    ASSERT_TRUE(closeBox(e)) << dialogs.messages.join(u'\n').toStdString();
    EXPECT_TRUE(dialogs.saveQuestions.isEmpty());

    EXPECT_EQ(archiveRows(archive(), u"SELECT Contrib AS c0, IdContrib AS c1, Tipo AS c2, DataOpz AS c3, Prot AS c4, "
                                     "Periodo AS c5, Anno AS c6, Intermed AS c7, Impegno AS c8, DataImp AS c9 FROM Record0"_s),
              QStringList{u"RSSMRA80A01H501U|%1|0|||1|2013|Invio telematico diretto|0|"_s.arg(person)});
    EXPECT_EQ(archiveRows(archive(), u"SELECT idLuogo AS c0, Includi AS c1, Eccez AS c2, Ventilaz AS c3 FROM Luoghi "
                                     "ORDER BY rowid"_s),
              (QStringList{u"%1|False|True|False"_s.arg(roma), u"%1|True|False|True"_s.arg(milano),
                           u"%1|True|False|False"_s.arg(torino)}));

    // Every day of both places, "AS" where nothing was typed.
    QStringList expected;
    for (qint64 place : {torino, milano}) {
        for (int day = 1; day <= 28; ++day) {
            QString amounts = u"True|||||||"_s;
            if (place == torino && day == 1)
                amounts = u"False||1250||30000|||"_s;
            else if (place == torino && day == 28)
                amounts = u"False|||||||1500"_s;
            else if (place == milano && day == 15)
                amounts = u"False|999||||||"_s;
            expected << u"%1|2013-02-%2|"_s.arg(place).arg(day, 2, 10, QLatin1Char('0')) + amounts;
        }
    }
    EXPECT_EQ(archiveRows(archive(), u"SELECT idLuogo AS c0, Data AS c1, Assenza AS c2, ImpVV AS c3, Imp04 AS c4, "
                                     "Imp10 AS c5, Imp20 AS c6, ImpNI AS c7, ImpES AS c8, ImpRP AS c9 FROM Dettaglio "
                                     "ORDER BY rowid"_s),
              expected);
}

// An amount kept from before it was checked: the export names it, the editor refuses to save it
// until it is mended, and the mended archive exports.
TEST_F(EditorRoadTest, AnAmountTheFileCannotCarryIsNamedByTheExportMendedInTheEditorAndExported)
{
    Comunicazione* e = openEditor(archive(), QString::fromLatin1(kPerson), 1, 2013); // February 2013
    showTab(e, 1);
    platform::ListBox* grid = e->lbDettaglio;
    ASSERT_EQ(e->lbLuoghi->listIndex(), 2);  // TORINO
    typeCell(grid, 0, 8, u"300"_s);
    click(e->PushButton1);
    ASSERT_TRUE(closeBox(e)) << dialogs.messages.join(u'\n').toStdString();
    // Stored as an earlier version of the program let it be typed.
    {
        platform::Database db(archive());
        ASSERT_TRUE(db.connect());
        ASSERT_TRUE(db.execute(u"UPDATE Dettaglio SET ImpRP='3,00' WHERE ImpRP='300'"_s));
        ASSERT_TRUE(db.commit());
    }

    // The export names the amount, and writes nothing.
    const QString output = folder.file(u"febbraio.grd00"_s);
    const auto exportTo = [&] {
        QApplication::setActiveWindow(platform::Frame::instance());
        EXPECT_TRUE(testsupport::chooseMenuItem(*MenuBar1::instance(), u"ComunicazioniEsporta"_s));
        Esporta* window = Esporta::instance();
        dialogs.answerFile(archive());
        click(window->pbSfoglia1);
        dialogs.answerFile(output);
        click(window->pbSfoglia2);
        click(window->pbEsporta);
        return window;
    };
    Esporta* esporta = exportTo();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith(
        u"Nel campo «Importo RP» del giorno 01/02/2013 del luogo di TORINO, VIA PO 3 c'è «3,00»"_s))
        << dialogs.messages[0].toStdString();
    EXPECT_FALSE(QFile::exists(output));
    closeBox(esporta);

    // "Apri...": the stored amount is shown as stored, and "Salva" refuses it until it is mended.
    QApplication::setActiveWindow(platform::Frame::instance());
    dialogs.answerFile(archive());
    ASSERT_TRUE(testsupport::chooseMenuItem(*MenuBar1::instance(), u"ComunicazioniApri"_s));
    e = Comunicazione::instance();
    grid = e->lbDettaglio;
    showTab(e, 1);
    ASSERT_EQ(e->lbLuoghi->listIndex(), 2);
    ASSERT_EQ(grid->cell(0, 8), u"3,00"_s);
    click(e->PushButton1);
    EXPECT_EQ(dialogs.messages.value(1), u"Controllare il giorno 01/02/2013"_s);
    typeCell(grid, 0, 8, u"300"_s);
    click(e->PushButton1);
    EXPECT_EQ(dialogs.messages.size(), 2);
    ASSERT_TRUE(closeBox(e)) << dialogs.messages.join(u'\n').toStdString();

    exportTo();
    EXPECT_EQ(dialogs.messages.value(2), u"Il file telematico è stato creato"_s);

    // ROSSI MARIO, ordinary direct sending for February 2013: the three places included, ROMA
    // with the exception mark; only TORINO has days saved.
    const auto general = [](char type) {
        return exporttest::ExpectedRecord(type).at(
            {{2, u"GRD00"_s}, {7, u"27"_s}, {9, u"0"_s}, {10, u"00000000"_s},
             {18, u"00000000000000000"_s}, {35, u"RSSMRA80A01H501U"_s}, {51, u"ROSSI"_s},
             {77, u"MARIO"_s}, {102, u"M"_s}, {103, u"01011980"_s}, {111, u"ROMA"_s},
             {151, u"RM"_s}, {255, u"2013"_s}, {259, u"01022013"_s}, {267, u"28022013"_s},
             {275, u"00003"_s}, {280, u"00001"_s}, {301, u"00000"_s}, {306, u"0"_s},
             {307, u"00000000"_s}});
    };
    const auto head = [](char type, const char* province) {
        return exporttest::ExpectedRecord(type).at(
            {{2, QString::fromLatin1(province)}, {4, u"123456"_s}, {13, u"001"_s}, {16, u"0"_s}});
    };
    exporttest::ExpectedRecord torinoDays = head('2', "TO");
    torinoDays.at(exporttest::entryAt(1), u"01022013RP          300"_s);
    for (int day = 2; day <= 28; ++day)
        torinoDays.at(exporttest::entryAt(day), u"%1"_s.arg(day, 2, 10, QLatin1Char('0')) + u"022013AS"_s);
    EXPECT_TRUE(exporttest::sameRecords(
        exporttest::contentOf(output),
        {general('0'),
         head('1', "RM").at({{47, u"ROMA"_s}, {87, u"RM"_s}, {89, u"VIA ROMA 1"_s}, {124, u"1"_s}, {125, u"0"_s}}),
         head('2', "RM"),
         head('1', "MI").at({{47, u"MILANO"_s}, {87, u"MI"_s}, {89, u"CORSO COMO 2"_s}, {124, u"0"_s}, {125, u"1"_s}}),
         head('3', "MI"),
         head('1', "TO").at({{47, u"TORINO"_s}, {87, u"TO"_s}, {89, u"VIA PO 3"_s}, {124, u"0"_s}, {125, u"0"_s}}),
         torinoDays,
         general('9')}));
}

} // namespace
