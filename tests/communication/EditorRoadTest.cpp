// A month of takings typed into the editor from the start to the archive on disk.

#include "EditorFixture.h"

#include "communication/Comunicazione.h"
#include "platform/Controls.h"
#include "platform/ListBox.h"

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
    closeBox(e);
    ASSERT_TRUE(e->isClosed()) << dialogs.messages.join(u'\n').toStdString();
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

} // namespace
