/*
 * Exercises the taxpayer list window against the Contribuenti and Luoghi tables. Each test seeds
 * rows through the fixture, opens the list through the app's archive action, and drives it with
 * clicks, keys and scripted confirm answers. It then checks both the widgets and the tables.
 * Opening a record hands its code to the form through the app-wide ContribuentiCF and
 * ContribuentiModifica values. Rows come back as "column|column" strings, so expectations compare
 * plain text.
 */
#include "ListsSupport.h"

#include "app/App.h"
#include "platform/Database.h"
#include "platform/ListBox.h"
#include "registries/Contribuenti.h"
#include "registries/SchedaContribuenti.h"
#include "registries/TaxpayerStore.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A 16-character code, shown as surname and name. kSenzaNome has the same length but is seeded
// with no first name. kSocieta is an 11-character code, shown by its denominazione.
const QString kPersona = QStringLiteral("RSSMRA85T10A562S");
const QString kSenzaNome = QStringLiteral("MRTMTT25D09F205Z");
const QString kSocieta = QStringLiteral("06363391001");

class ContribuentiListTest : public liststest::ListsFixture {
protected:
    // Inserts a taxpayer with two places; returns its row id.
    qint64 seed(const QString& code, const QString& cognome, const QString& nome, const QString& denominazione)
    {
        // Sex, birth date and birthplace are fixed. Only the code and the three name columns vary,
        // and the company place columns stay empty.
        exec(contrib(),
             QStringLiteral("INSERT INTO Contribuenti (CodFisc, Cognome, Nome, Sesso, DataNascita, ComunePF, ProvPF, "
                            "Denominazione, ComunePNF, ProvPNF) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {code, cognome, nome, QStringLiteral("M"), QStringLiteral("10/12/1985"), QStringLiteral("Roma"),
              QStringLiteral("RM"), denominazione, QString(), QString()});
        // The id is looked up by code. In a fresh registry the first seed gets id 1 and the second
        // id 2, which later tests rely on.
        const qint64 id = rows(contrib(), QStringLiteral("SELECT ROWID AS c0 FROM Contribuenti WHERE CodFisc=?"), {code})
                              .value(0)
                              .toLongLong();
        // Two places per taxpayer, so each deletion test can count exactly two rows going or
        // staying.
        for (const QString& comune : {QStringLiteral("Roma"), QStringLiteral("Milano")})
            exec(contrib(),
                 QStringLiteral("INSERT INTO Luoghi (IDContrib, ProvCCIAA, NumREA, ProgrREA, AssIDREA, NumProvCCIAA, "
                                "Comune, Prov, Indirizzo, Eccez, Ventilaz) VALUES (?, 'RM', '123', '1', 'True', '', ?, "
                                "'RM', 'Via Roma 1', 'False', 'False')"),
                 {QString::number(id), comune});
        return id;
    }
    QStringList taxpayers()
    {
        // Each entry is "rowid|code", in insertion order.
        return rows(contrib(), QStringLiteral("SELECT ROWID AS c0, CodFisc AS c1 FROM Contribuenti ORDER BY ROWID"));
    }
    QStringList places()
    {
        // Each entry is "taxpayer id|comune", so a place is tied to its owner by id.
        return rows(contrib(), QStringLiteral("SELECT IDContrib AS c0, Comune AS c1 FROM Luoghi ORDER BY ROWID"));
    }
    Contribuenti* openList()
    {
        // The list opens through the app action, as from the menu, and is then fetched from its
        // singleton.
        App::instance().ArchivioContribuenti_Action();
        return Contribuenti::instance();
    }
    bool formInFront() { return dynamic_cast<SchedaContribuenti*>(front()) != nullptr; }
};

TEST_F(ContribuentiListTest, EmptyRegistryListsNothingAndOnlyNuovoWorks)
{
    Contribuenti* list = openList();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Contribuenti"));
    EXPECT_EQ(list->size(), QSize(502, 289));
    EXPECT_EQ(list->lbContrib->listCount(), 0);
    EXPECT_FALSE(list->pbElimina->isEnabled());
    EXPECT_FALSE(list->pbApri->isEnabled());
    // Return with no rows opens nothing: the list stays in front.
    QTest::keyClick(list->lbContrib, Qt::Key_Return);
    EXPECT_EQ(front(), list);

    // Values set beforehand show what Nuovo touches: it clears the edit flag but leaves the last
    // code as it was.
    App::instance().ContribuentiCF = QStringLiteral("prima");
    App::instance().ContribuentiModifica = true;
    list->pbNuovo->click();
    EXPECT_TRUE(formInFront());
    EXPECT_FALSE(App::instance().ContribuentiModifica);
    EXPECT_EQ(App::instance().ContribuentiCF, QStringLiteral("prima"));
}

TEST_F(ContribuentiListTest, RowsComeInCodeOrderWithTheirName)
{
    seed(kPersona, QStringLiteral("Rossi"), QStringLiteral("Mario"), QString());
    seed(kSenzaNome, QStringLiteral("Martini"), QString(), QString());
    seed(kSocieta, QString(), QString(), QStringLiteral("Alfa S.p.A."));
    seed(QStringLiteral("ZZ123"), QStringLiteral("Non"), QStringLiteral("Usato"), QStringLiteral("Codice strano"));
    Contribuenti* list = openList();
    // Rows are sorted by code as text, so the digits of kSocieta come before letters. A
    // 16-character code shows "Cognome Nome" with the space even when the name is empty. The other
    // codes show the denominazione.
    EXPECT_EQ(shown(list->lbContrib),
              (QStringList{kSocieta + QStringLiteral("|Alfa S.p.A."), kSenzaNome + QStringLiteral("|Martini "),
                           kPersona + QStringLiteral("|Rossi Mario"), QStringLiteral("ZZ123|Codice strano")}));
    EXPECT_EQ(list->lbContrib->listIndex(), -1);
}

TEST_F(ContribuentiListTest, ApriReturnAndDoubleClickHandTheCodeOver)
{
    seed(kPersona, QStringLiteral("Rossi"), QStringLiteral("Mario"), QString());
    seed(kSocieta, QString(), QString(), QStringLiteral("Alfa S.p.A."));

    enum class Way { Button, Return, DoubleClick };
    // Each way of opening must set the edit flag and the code. Both are reset first so that a
    // previous pass cannot satisfy the checks.
    for (Way way : {Way::Button, Way::Return, Way::DoubleClick}) {
        SCOPED_TRACE(static_cast<int>(way));
        Contribuenti* list = openList();
        App::instance().ContribuentiModifica = false;
        App::instance().ContribuentiCF.clear();
        if (way == Way::DoubleClick) {
            // Row 1 is kPersona, since kSocieta sorts first.
            doubleClickRow(list->lbContrib, 1);
        } else {
            clickRow(list->lbContrib, 1);
            EXPECT_TRUE(list->pbApri->isEnabled());
            EXPECT_TRUE(list->pbElimina->isEnabled());
            if (way == Way::Button)
                list->pbApri->click();
            else
                QTest::keyClick(list->lbContrib, Qt::Key_Return);
        }
        EXPECT_TRUE(formInFront());
        EXPECT_TRUE(App::instance().ContribuentiModifica);
        EXPECT_EQ(App::instance().ContribuentiCF, kPersona);
        SchedaContribuenti::instance()->Close();
        // In front again, the list has reloaded with nothing selected.
        EXPECT_EQ(front(), list);
        EXPECT_EQ(list->lbContrib->listIndex(), -1);
    }
}

TEST_F(ContribuentiListTest, ListReloadsWhenItComesToTheFront)
{
    Contribuenti* list = openList();
    list->pbNuovo->click();
    ASSERT_TRUE(formInFront());
    // Seeded while the form covers the list, so the row can appear only if the list reads again on
    // coming back to the front.
    seed(kSocieta, QString(), QString(), QStringLiteral("Alfa S.p.A."));
    SchedaContribuenti::instance()->Close();
    EXPECT_EQ(shown(list->lbContrib), QStringList{kSocieta + QStringLiteral("|Alfa S.p.A.")});
}

TEST_F(ContribuentiListTest, DeletionAsksAndSiRemovesTheTaxpayerWithItsPlaces)
{
    // Ten taxpayers so that one has the id 1 and another the id 10: the places of 10 must stay.
    for (int i = 1; i <= 10; ++i)
        seed(QStringLiteral("0000000000%1").arg(i % 10) + (i == 10 ? QStringLiteral("X") : QString()), QString(),
             QString(), QStringLiteral("Ditta %1").arg(i));
    // Twenty rows: two places for each of the ten taxpayers.
    const QStringList allPlaces = places();
    ASSERT_EQ(allPlaces.size(), 20);
    Contribuenti* list = openList();
    // "00000000001" has the id 1; "00000000000X" has the id 10.
    const int row = static_cast<int>(shown(list->lbContrib).indexOf(QStringLiteral("00000000001|Ditta 1")));
    ASSERT_GE(row, 0);

    clickRow(list->lbContrib, row);
    // No first: the code is still handed to the app state, but no row goes and the selection
    // stays.
    dialogs.answerConfirm(false);
    list->pbElimina->click();
    EXPECT_EQ(dialogs.confirmations, QStringList{QStringLiteral("Sei sicuro di voler eliminare il Contribuente 00000000001")});
    EXPECT_EQ(App::instance().ContribuentiCF, QStringLiteral("00000000001"));
    EXPECT_EQ(taxpayers().size(), 10);
    EXPECT_EQ(places(), allPlaces);
    EXPECT_EQ(list->lbContrib->listIndex(), row) << "No does not reload the list";

    // Yes now removes taxpayer 1 and exactly its two places.
    dialogs.answerConfirm(true);
    list->pbElimina->click();
    EXPECT_FALSE(taxpayers().contains(QStringLiteral("1|00000000001")));
    EXPECT_EQ(taxpayers().size(), 9);
    QStringList expected = allPlaces;
    // removeAll matches whole entries, so "10|Roma" is left. The filter below then confirms that
    // taxpayer 10 still has both its places.
    expected.removeAll(QStringLiteral("1|Roma"));
    expected.removeAll(QStringLiteral("1|Milano"));
    EXPECT_EQ(places(), expected);
    EXPECT_EQ(places().filter(QStringLiteral("10|")).size(), 2);
    EXPECT_FALSE(shown(list->lbContrib).contains(QStringLiteral("00000000001|Ditta 1")));
    EXPECT_EQ(list->lbContrib->listCount(), 9);
    EXPECT_EQ(list->lbContrib->listIndex(), -1);
    EXPECT_FALSE(list->pbElimina->isEnabled());
    EXPECT_FALSE(list->pbApri->isEnabled());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(dialogs.unexpected, 0);
}

TEST_F(ContribuentiListTest, AFailedPlaceDeletionKeepsTheTaxpayerWhole)
{
    seed(kPersona, QStringLiteral("Rossi"), QStringLiteral("Mario"), QString());
    seed(kSocieta, QString(), QString(), QStringLiteral("Alfa S.p.A."));
    // The trigger makes any delete from Luoghi abort. The taxpayer row must survive as well, so
    // the two deletions succeed or fail together.
    ASSERT_TRUE(contrib().execute(
        QStringLiteral("CREATE TRIGGER nessunaCancellazione BEFORE DELETE ON Luoghi BEGIN SELECT RAISE(ABORT, 'no'); END")));
    const QStringList beforeTaxpayers = taxpayers();
    const QStringList beforePlaces = places();
    Contribuenti* list = openList();

    clickRow(list->lbContrib, 0);
    dialogs.answerConfirm(true);
    list->pbElimina->click();
    EXPECT_EQ(taxpayers(), beforeTaxpayers);
    EXPECT_EQ(places(), beforePlaces);
    EXPECT_EQ(list->lbContrib->listCount(), 2);
    // The message names the file and passes on SQLite's own text and error code.
    EXPECT_EQ(dialogs.messages,
              QStringList{QStringLiteral("L'archivio dei contribuenti «Contribuenti.rsd» non ha accettato la modifica: "
                                         "SQLite risponde «no» (errore 19). Nulla è stato eliminato.")});

    // The connection is left clean: the next deletion goes through.
    ASSERT_TRUE(contrib().execute(QStringLiteral("DROP TRIGGER nessunaCancellazione")));
    // Row 0 is kSocieta, with id 2, so only kPersona with id 1 and its two places should remain.
    clickRow(list->lbContrib, 0);
    dialogs.answerConfirm(true);
    list->pbElimina->click();
    EXPECT_EQ(taxpayers(), QStringList{QStringLiteral("1|") + kPersona});
    EXPECT_EQ(places().size(), 2);
}

TEST_F(ContribuentiListTest, DeletingATaxpayerAlreadyGoneChangesNothingAndReloads)
{
    seed(kPersona, QStringLiteral("Rossi"), QStringLiteral("Mario"), QString());
    seed(kSocieta, QString(), QString(), QStringLiteral("Alfa S.p.A."));
    Contribuenti* list = openList();
    // Deleted behind the list's back: the list still shows the row until it reads again.
    exec(contrib(), QStringLiteral("DELETE FROM Contribuenti WHERE CodFisc=?"), {kSocieta});
    const QStringList beforePlaces = places();

    clickRow(list->lbContrib, 0); // kSocieta, still listed
    dialogs.answerConfirm(true);
    list->pbElimina->click();
    EXPECT_EQ(taxpayers(), QStringList{QStringLiteral("1|") + kPersona});
    // The vanished taxpayer's places stay: deleting a record that is no longer there removes
    // nothing.
    EXPECT_EQ(places(), beforePlaces);
    // Even so, the list reads again and drops the missing row.
    EXPECT_EQ(shown(list->lbContrib), QStringList{kPersona + QStringLiteral("|Rossi Mario")});
}

TEST(TaxpayerStoreTest, NameShownDependsOnTheCodeLength)
{
    using TaxpayerStore::displayName;
    EXPECT_EQ(displayName(kPersona, QStringLiteral("Rossi"), QStringLiteral("Mario"), QStringLiteral("X")),
              QStringLiteral("Rossi Mario"));
    // An empty surname and name still give the joining space.
    EXPECT_EQ(displayName(kPersona, QString(), QString(), QStringLiteral("X")), QStringLiteral(" "));
    EXPECT_EQ(displayName(kSocieta, QStringLiteral("Rossi"), QStringLiteral("Mario"), QStringLiteral("Alfa")),
              QStringLiteral("Alfa"));
    // A 15-character code is not taken as a person's: the denominazione is shown.
    EXPECT_EQ(displayName(kPersona.left(15), QStringLiteral("Rossi"), QString(), QStringLiteral("Beta")),
              QStringLiteral("Beta"));
}

} // namespace
