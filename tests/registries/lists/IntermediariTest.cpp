/*
 * Drives the intermediary list window and its form through the running program, clicking and
 * typing as a user would. It checks the window state, the App hand-over fields
 * IntermediariModifica and IntermediariCF, the dialogs raised and the rows left in the
 * Intermediari table. Each test seeds the table with SQL through seed and opens the list with
 * openList. It then reaches the form through pbNuovo or through openRow, which finds a row by the
 * code in its displayed text. table reads each row with its ROWID and the SQLite type of Numero,
 * so a test can tell an update in place from a new row and see that numbers are kept as text.
 */
#include "ListsSupport.h"

#include "app/App.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "platform/ListBox.h"
#include "registries/Intermediari.h"
#include "registries/RegistryRules.h"
#include "registries/SchedaIntermediari.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Two sixteen-character codes and two eleven-digit codes, used as distinct keys; the tests below
// save each of them, and the last test accepts kPersona and kSocieta directly.
const QString kPersona = QStringLiteral("RSSMRA85T10A562S");
const QString kPersona2 = QStringLiteral("MRTMTT25D09F205Z");
const QString kSocieta = QStringLiteral("06363391001");
const QString kSocieta2 = QStringLiteral("00743110157");
// Message texts compared exactly against dialogs.messages, so any change in wording breaks the
// expectations.
const QString kDuplicato = QStringLiteral("Codice fiscale già presente o Errore di registrazione nel database!");
const QString kErroreCodice = QStringLiteral("Errore nel Codice Fiscale");

class IntermediariTest : public liststest::ListsFixture {
protected:
    // Writes straight to the database, past the form and its checks, so a test can set up rows
    // before the list loads them.
    void seed(const QString& code, const QString& number)
    {
        exec(interm(), QStringLiteral("INSERT INTO Intermediari (CodFisc, Numero) VALUES (?, ?)"), {code, number});
    }
    // The table, each row as "rowid|code|number" in row order.
    QStringList table()
    {
        // Ordering by ROWID and reporting it shows whether an edit kept the same row: an updated
        // row keeps its rowid, while a delete plus insert would not. typeof makes each row end in
        // the storage class of Numero, which the expectations require to be text.
        return rows(interm(), QStringLiteral("SELECT ROWID AS c0, CodFisc AS c1, Numero AS c2, typeof(Numero) AS c3 "
                                             "FROM Intermediari ORDER BY ROWID"));
    }
    Intermediari* openList()
    {
        // Goes through the same App action that opens the archive, then takes the instance that
        // action opened.
        App::instance().ArchivioIntermediari_Action();
        return Intermediari::instance();
    }
    // Null when the window in front is not a SchedaIntermediari, which callers catch with
    // ASSERT_NE.
    SchedaIntermediari* frontForm() { return dynamic_cast<SchedaIntermediari*>(front()); }
    // Opens the form on the list's row and returns it.
    SchedaIntermediari* openRow(Intermediari* list, const QString& code)
    {
        // indexOf with a QRegularExpression needs the whole entry to match, so the escaped code
        // must be followed directly by the bar; a code that is a prefix of another does not hit
        // the longer one's row. A missing code gives -1, which EXPECT_GE reports together with the
        // code.
        const int row = static_cast<int>(shown(list->lbIntermed).indexOf(QRegularExpression(QRegularExpression::escape(code) + QStringLiteral("\\|.*"))));
        EXPECT_GE(row, 0) << code.toStdString();
        // The row is clicked first because pbApri stays disabled while nothing is selected.
        clickRow(list->lbIntermed, row);
        list->pbApri->click();
        return frontForm();
    }
    // Select all, Backspace, then typing sends real key events, so the field's filters (upper
    // case, digits only, length limit) apply to the new text; setText would bypass them.
    static void retype(platform::TextField* field, const QString& text)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
};

// On an empty list, Return and a double-click open nothing and leave IntermediariModifica false,
// while pbNuovo still opens a blank form.
TEST_F(IntermediariTest, EmptyTableListsNothingAndOnlyNuovoWorks)
{
    Intermediari* list = openList();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Intermediari"));
    EXPECT_EQ(list->lbIntermed->listCount(), 0);
    EXPECT_FALSE(list->pbElimina->isEnabled());
    EXPECT_FALSE(list->pbApri->isEnabled());
    EXPECT_TRUE(list->pbNuovo->isEnabled());

    QTest::keyClick(list->lbIntermed, Qt::Key_Return);
    // Double-click at an arbitrary point of the empty viewport, where no row can be hit.
    QTest::mouseDClick(list->lbIntermed->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_EQ(front(), list);
    EXPECT_FALSE(App::instance().IntermediariModifica);

    // The flag is set true beforehand so the check after pbNuovo proves that the button clears it,
    // rather than finding it already false.
    App::instance().IntermediariModifica = true;
    list->pbNuovo->click();
    SchedaIntermediari* form = frontForm();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(App::instance().IntermediariModifica);
    EXPECT_EQ(form->efCodFisc->text(), QString());
    EXPECT_EQ(form->efNum->text(), QString());
}

TEST_F(IntermediariTest, ListShowsCodeAndNumberInCodeOrderWithNoSelection)
{
    // Seeded in one order, the rows come back in ascending code order: both eleven-digit codes
    // begin with 0 and sort before the one beginning with R. An empty number shows as "code|".
    seed(kPersona, QStringLiteral("123"));
    seed(kSocieta, QString());
    seed(kSocieta2, QStringLiteral("00042"));
    Intermediari* list = openList();
    EXPECT_EQ(shown(list->lbIntermed), (QStringList{kSocieta2 + QStringLiteral("|00042"), kSocieta + QStringLiteral("|"),
                                                   kPersona + QStringLiteral("|123")}));
    EXPECT_EQ(list->lbIntermed->listIndex(), -1);

    // Nothing is selected when the list opens; one click on row 1 enables both row buttons.
    clickRow(list->lbIntermed, 1);
    EXPECT_TRUE(list->pbElimina->isEnabled());
    EXPECT_TRUE(list->pbApri->isEnabled());
}

TEST_F(IntermediariTest, ReturnAndDoubleClickOpenTheSelectedIntermediary)
{
    seed(kPersona, QStringLiteral("123"));
    seed(kSocieta, QStringLiteral("7"));
    Intermediari* list = openList();

    // In code order row 1 is kPersona, so Return opens its form, with the modify flag set and its
    // code handed over.
    clickRow(list->lbIntermed, 1);
    QTest::keyClick(list->lbIntermed, Qt::Key_Return);
    SchedaIntermediari* form = frontForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(App::instance().IntermediariModifica);
    EXPECT_EQ(App::instance().IntermediariCF, kPersona);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Intermediari"));
    EXPECT_EQ(form->efCodFisc->text(), kPersona);
    EXPECT_EQ(form->efNum->text(), QStringLiteral("123"));
    form->Close();

    // Back in front, the list has reloaded: nothing selected.
    EXPECT_EQ(front(), list);
    EXPECT_EQ(list->lbIntermed->listIndex(), -1);
    // doubleClickRow clicks once first, so row 0 (kSocieta) is selected before the double-click
    // opens it.
    doubleClickRow(list->lbIntermed, 0);
    form = frontForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->efCodFisc->text(), kSocieta);
    EXPECT_EQ(form->efNum->text(), QStringLiteral("7"));
}

TEST_F(IntermediariTest, DeletionAsksAndOnlySiDeletes)
{
    seed(kPersona, QStringLiteral("1"));
    seed(kSocieta, QStringLiteral("2"));
    Intermediari* list = openList();

    clickRow(list->lbIntermed, 1);
    // The next confirmation is answered No; the prompt text is recorded in dialogs.confirmations.
    dialogs.answerConfirm(false);
    list->pbElimina->click();
    EXPECT_EQ(dialogs.confirmations,
              QStringList{QStringLiteral("Sei sicuro di voler eliminare l'intermediario ") + kPersona});
    // After No, the hand-over code still names the chosen row, the table keeps both rows and the
    // selection stays where it was.
    EXPECT_EQ(App::instance().IntermediariCF, kPersona);
    EXPECT_EQ(table().size(), 2);
    EXPECT_EQ(list->lbIntermed->listIndex(), 1) << "No does not reload the list";

    dialogs.answerConfirm(true);
    list->pbElimina->click();
    // After Si only rowid 2 is left, unchanged. The list reloads with no selection, so both row
    // buttons are disabled again, and no message or unexpected dialog appears.
    EXPECT_EQ(table(), QStringList{QStringLiteral("2|06363391001|2|text")});
    EXPECT_EQ(shown(list->lbIntermed), QStringList{kSocieta + QStringLiteral("|2")});
    EXPECT_EQ(list->lbIntermed->listIndex(), -1);
    EXPECT_FALSE(list->pbElimina->isEnabled());
    EXPECT_FALSE(list->pbApri->isEnabled());
    EXPECT_EQ(dialogs.unexpected, 0);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(IntermediariTest, DeletingARowAlreadyGoneChangesNothingAndReloads)
{
    seed(kPersona, QStringLiteral("1"));
    seed(kSocieta, QStringLiteral("2"));
    Intermediari* list = openList();
    // The row is deleted after the list loaded, so the list still shows it as row 0 (kSocieta);
    // deleting it again must leave the other row alone, and the reload shows the table as it now
    // is.
    exec(interm(), QStringLiteral("DELETE FROM Intermediari WHERE CodFisc=?"), {kSocieta});

    clickRow(list->lbIntermed, 0);
    dialogs.answerConfirm(true);
    list->pbElimina->click();
    EXPECT_EQ(table(), QStringList{QStringLiteral("1|RSSMRA85T10A562S|1|text")});
    EXPECT_EQ(shown(list->lbIntermed), QStringList{kPersona + QStringLiteral("|1")});
}

TEST_F(IntermediariTest, NewIntermediaryIsStoredInUpperCaseAndAsTyped)
{
    Intermediari* list = openList();
    struct Case {
        QString typed;
        QString number;
        QString stored;
    };
    // Each case gives the text typed, the number and the expected "code|number|type". Lower case
    // is stored in upper case, an empty number is stored as empty text, and "007" keeps its
    // leading zeros.
    const Case cases[] = {
        {QStringLiteral("rssmra85t10a562s"), QStringLiteral("4321"), QStringLiteral("RSSMRA85T10A562S|4321|text")},
        {kSocieta, QString(), QStringLiteral("06363391001||text")},
        {kSocieta2, QStringLiteral("007"), QStringLiteral("00743110157|007|text")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        list->pbNuovo->click();
        SchedaIntermediari* form = frontForm();
        ASSERT_NE(form, nullptr);
        QTest::keyClicks(form->efCodFisc, c.typed);
        EXPECT_EQ(form->efCodFisc->text(), c.typed.toUpper());
        // Typing the number plus "x9999" tests the filter: the x is dropped and five digits at
        // most are kept, for example "4321" gives "43219", "" gives "9999" and "007" gives
        // "00799".
        QTest::keyClicks(form->efNum, c.number + QStringLiteral("x9999"));
        EXPECT_EQ(form->efNum->text(), QString(c.number + QStringLiteral("9999")).left(5)) << "digits only, at most five";
        // The filtered text is then replaced with just the number, and Return in the number field
        // saves and closes the form.
        retype(form->efNum, c.number);
        QTest::keyClick(form->efNum, Qt::Key_Return);
        EXPECT_TRUE(form->isClosed());
        // The row is looked up by the code part of the expected string, the section before the
        // first bar.
        EXPECT_EQ(rows(interm(), QStringLiteral("SELECT CodFisc AS c0, Numero AS c1, typeof(Numero) AS c2 "
                                                "FROM Intermediari WHERE CodFisc=?"),
                       {c.stored.section(QLatin1Char('|'), 0, 0)}),
                  QStringList{c.stored});
    }
    // The list, in front again, shows them.
    EXPECT_EQ(front(), list);
    EXPECT_EQ(list->lbIntermed->listCount(), 3);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(IntermediariTest, CodeFieldTakesAtMostSixteenCharacters)
{
    openList()->pbNuovo->click();
    SchedaIntermediari* form = frontForm();
    ASSERT_NE(form, nullptr);
    // kPersona already has sixteen characters, so the three extra keystrokes are dropped.
    QTest::keyClicks(form->efCodFisc, kPersona + QStringLiteral("XYZ"));
    EXPECT_EQ(form->efCodFisc->text(), kPersona);
}

TEST_F(IntermediariTest, BadCodesAreRefusedAndNothingIsSaved)
{
    openList()->pbNuovo->click();
    SchedaIntermediari* form = frontForm();
    ASSERT_NE(form, nullptr);
    // Empty, kPersona one character short, kSocieta with a digit added, kPersona with its last
    // character changed, kSocieta with its last digit changed, and kSocieta one digit short.
    const QString bad[] = {QString(), QStringLiteral("RSSMRA85T10A562"), QStringLiteral("063633910012"),
                           QStringLiteral("RSSMRA85T10A562T"), QStringLiteral("06363391002"),
                           QStringLiteral("0636339100")};
    for (const QString& code : bad) {
        SCOPED_TRACE(code.toStdString());
        // Cleared on each pass so each code's messages are checked on their own.
        dialogs.messages.clear();
        // setText puts in codes the key filters could otherwise reshape. Each refusal must keep
        // the form open and both fields as they were.
        form->efCodFisc->setText(code);
        form->efNum->setText(QStringLiteral("12"));
        form->pbOK->click();
        EXPECT_EQ(dialogs.messages, QStringList{kErroreCodice});
        EXPECT_FALSE(form->isClosed());
        EXPECT_EQ(form->efCodFisc->text(), code);
        EXPECT_EQ(form->efNum->text(), QStringLiteral("12"));
    }
    EXPECT_TRUE(table().isEmpty());
}

TEST_F(IntermediariTest, UpdateWithAChangedCodeKeepsTheRow)
{
    seed(kPersona, QStringLiteral("1"));
    seed(kSocieta, QStringLiteral("2"));
    Intermediari* list = openList();
    SchedaIntermediari* form = openRow(list, kPersona);
    ASSERT_NE(form, nullptr);
    // A changed code on an opened row is written to that same row: rowid 1 holds the new code and
    // number. Return is pressed in the code field, so it saves from there too.
    retype(form->efCodFisc, kPersona2);
    retype(form->efNum, QStringLiteral("55"));
    QTest::keyClick(form->efCodFisc, Qt::Key_Return);
    EXPECT_TRUE(form->isClosed());
    EXPECT_EQ(table(), (QStringList{QStringLiteral("1|MRTMTT25D09F205Z|55|text"), QStringLiteral("2|06363391001|2|text")}));
    // The hand-over stays as it was.
    EXPECT_TRUE(App::instance().IntermediariModifica);
    EXPECT_EQ(App::instance().IntermediariCF, kPersona);
    // Back in front, the list reloads and sorts kSocieta before kPersona2 by code.
    EXPECT_EQ(shown(list->lbIntermed), (QStringList{kSocieta + QStringLiteral("|2"), kPersona2 + QStringLiteral("|55")}));
}

TEST_F(IntermediariTest, DuplicateCodeIsRefusedOnInsertAndOnUpdate)
{
    seed(kPersona, QStringLiteral("1"));
    seed(kSocieta, QStringLiteral("2"));
    const QStringList before = table();
    Intermediari* list = openList();

    list->pbNuovo->click();
    SchedaIntermediari* form = frontForm();
    ASSERT_NE(form, nullptr);
    // A new form given a code that is already stored.
    QTest::keyClicks(form->efCodFisc, kSocieta);
    QTest::keyClicks(form->efNum, QStringLiteral("9"));
    form->pbOK->click();
    // The same message stands for a duplicate code and a write error; the form stays open and the
    // table is unchanged.
    EXPECT_EQ(dialogs.messages, QStringList{kDuplicato});
    EXPECT_FALSE(form->isClosed());
    EXPECT_EQ(form->efCodFisc->text(), kSocieta);
    EXPECT_EQ(table(), before);
    // Corrected, the same form saves.
    retype(form->efCodFisc, kSocieta2);
    form->pbOK->click();
    EXPECT_TRUE(form->isClosed());
    EXPECT_EQ(table().size(), 3);
    // The added row is removed again so the update half starts from the two seeded rows, as the
    // final expectation confirms.
    exec(interm(), QStringLiteral("DELETE FROM Intermediari WHERE CodFisc=?"), {kSocieta2});
    const QStringList unchanged = table();

    dialogs.messages.clear();
    form = openRow(list, kPersona);
    ASSERT_NE(form, nullptr);
    // An existing row, kPersona, is given kSocieta's code; the update is refused with the same
    // message and nothing changes.
    retype(form->efCodFisc, kSocieta);
    form->pbOK->click();
    EXPECT_EQ(dialogs.messages, QStringList{kDuplicato});
    EXPECT_FALSE(form->isClosed());
    EXPECT_EQ(table(), unchanged);
    EXPECT_EQ(unchanged, before);
}

TEST_F(IntermediariTest, EscapeCancelsWithoutSaving)
{
    seed(kPersona, QStringLiteral("1"));
    Intermediari* list = openList();
    SchedaIntermediari* form = openRow(list, kPersona);
    ASSERT_NE(form, nullptr);
    // Escape closes the form without saving the edited number and clears IntermediariModifica.
    retype(form->efNum, QStringLiteral("999"));
    QTest::keyClick(form->efNum, Qt::Key_Escape);
    EXPECT_TRUE(form->isClosed());
    EXPECT_FALSE(App::instance().IntermediariModifica);
    EXPECT_EQ(table(), QStringList{QStringLiteral("1|RSSMRA85T10A562S|1|text")});
}

TEST_F(IntermediariTest, OpenFormKeepsItsOwnIntermediary)
{
    seed(kPersona, QStringLiteral("1"));
    seed(kSocieta, QStringLiteral("2"));
    Intermediari* list = openList();
    SchedaIntermediari* form = openRow(list, kPersona);
    ASSERT_NE(form, nullptr);
    retype(form->efNum, QStringLiteral("77"));

    // The list hands over something else while the form is open: the form is only brought forward.
    list->Show();
    // Row 0 is kSocieta. Asking to open it, or to create a new one, only brings the open form
    // forward, with kPersona and the unsaved 77 still in its fields.
    clickRow(list->lbIntermed, 0);
    list->pbApri->click();
    EXPECT_EQ(front(), form);
    list->Show();
    list->pbNuovo->click();
    EXPECT_EQ(front(), form);
    EXPECT_EQ(form->efCodFisc->text(), kPersona);
    EXPECT_EQ(form->efNum->text(), QStringLiteral("77"));

    // Saving then writes 77 to kPersona's row; kSocieta's row is untouched.
    form->pbOK->click();
    EXPECT_TRUE(form->isClosed());
    EXPECT_EQ(table(), (QStringList{QStringLiteral("1|RSSMRA85T10A562S|77|text"), QStringLiteral("2|06363391001|2|text")}));
}

TEST_F(IntermediariTest, IntermediaryDeletedWhileItsFormIsOpenIsNotWritten)
{
    seed(kPersona, QStringLiteral("1"));
    seed(kSocieta, QStringLiteral("2"));
    Intermediari* list = openList();
    SchedaIntermediari* form = openRow(list, kPersona);
    ASSERT_NE(form, nullptr);

    list->Show();
    // In code order row 1 is kPersona, so the form's own row is deleted while the form is open.
    clickRow(list->lbIntermed, 1);
    dialogs.answerConfirm(true);
    list->pbElimina->click();
    form->Show();
    retype(form->efNum, QStringLiteral("77"));
    // Saving finds no row with that code and inserts none. The message names the code, the form
    // stays open with the typed number, and only kSocieta is left.
    form->pbOK->click();
    EXPECT_EQ(dialogs.messages,
              QStringList{QStringLiteral("L'intermediario con codice fiscale «") + kPersona
                          + QStringLiteral("» non è più nell'archivio degli intermediari (forse è stato eliminato "
                                           "mentre la scheda era aperta): nulla è stato salvato.")});
    EXPECT_FALSE(form->isClosed());
    EXPECT_EQ(form->efNum->text(), QStringLiteral("77"));
    EXPECT_EQ(table(), QStringList{QStringLiteral("2|06363391001|2|text")});
}

TEST_F(IntermediariTest, FormOnACodeNoLongerThereOpensEmptyAsANewOne)
{
    seed(kSocieta, QStringLiteral("2"));
    // The hand-over is set by hand to a code the table lacks, and the form is opened directly. It
    // opens empty, writes nothing on opening, and saving with that code adds a new row with an
    // empty number.
    App::instance().IntermediariModifica = true;
    App::instance().IntermediariCF = kPersona;
    SchedaIntermediari* form = SchedaIntermediari::instance();
    EXPECT_FALSE(form->isClosed());
    EXPECT_EQ(form->efCodFisc->text(), QString());
    EXPECT_EQ(form->efNum->text(), QString());
    EXPECT_EQ(table(), QStringList{QStringLiteral("1|06363391001|2|text")});

    QTest::keyClicks(form->efCodFisc, kPersona);
    form->pbOK->click();
    EXPECT_TRUE(form->isClosed());
    EXPECT_EQ(table(), (QStringList{QStringLiteral("1|06363391001|2|text"), QStringLiteral("2|RSSMRA85T10A562S||text")}));
}

TEST(RegistryRulesTest, CodeCheckAsksEachTestOnlyForItsLength)
{
    // Called directly: eleven valid digits padded to sixteen characters, or a valid
    // sixteen-character code cut to eleven, are refused. So each check must go with its own
    // length.
    const auto codiceValido = isAcceptedRegistryCode;
    EXPECT_TRUE(codiceValido(kPersona));
    EXPECT_TRUE(codiceValido(kSocieta));
    // Eleven valid digits padded to another length, or a valid code cut short, are refused.
    EXPECT_FALSE(codiceValido(kSocieta + QStringLiteral("00000")));
    EXPECT_FALSE(codiceValido(kPersona.left(11)));
    EXPECT_FALSE(codiceValido(QString()));
}

} // namespace
