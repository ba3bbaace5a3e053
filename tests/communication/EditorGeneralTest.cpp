// The communication editor's first tab: the kind and intermediary rules, the checks that keep
// it open, and the header row it writes when it closes.

#include "EditorFixture.h"

#include "app/App.h"
#include "app/MenuBar1.h"
#include "communication/Comunicazione.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "platform/Frame.h"
#include "platform/ListBox.h"
#include "support/Input.h"
#include "support/Menus.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

class EditorGeneralTest : public editortest::EditorFixture {
protected:
    // Reads the ten header columns, aliased c0 to c9, from Record0 of the given file, or of the
    // default archive when none is given. The expected values below are pipe-joined rows, such as
    // madeHeader's.
    QStringList header(const QString& file = QString()) const
    {
        return archiveRows(file.isEmpty() ? archive() : file,
                           u"SELECT Contrib AS c0, IdContrib AS c1, Tipo AS c2, DataOpz AS c3, Prot AS c4, "
                           "Periodo AS c5, Anno AS c6, Intermed AS c7, Impegno AS c8, DataImp AS c9 FROM Record0"_s);
    }

    // The header row a new archive of April 2012 gets as it is made.
    QStringList madeHeader() const
    {
        // Traced column by column: Contrib is kPerson and IdContrib is the taxpayer's id. Tipo is
        // 0. DataOpz and Prot are empty. Periodo is 3, the fixture's default month (0 = January,
        // so April). Anno is 2012. Intermed is the direct-sending row's text, Impegno is 0 and
        // DataImp is empty.
        return {u"RSSMRA80A01H501U|%1|0|||3|2012|Invio telematico diretto|0|"_s.arg(person)};
    }

    // "Apri..." chosen in the menu bar, the open dialog answered with `file`; the editor it opened.
    Comunicazione* openThroughMenu(const QString& file)
    {
        // The file answer is queued before the menu item runs, because the open dialog is raised
        // while chooseMenuItem is still working.
        dialogs.answerFile(file);
        EXPECT_TRUE(testsupport::chooseMenuItem(*MenuBar1::instance(), u"ComunicazioniApri"_s));
        // This can be null when the editor refuses to open. Callers check it with ASSERT_TRUE or
        // compare it to nullptr.
        return platform::openInstanceOf<Comunicazione>();
    }

    // Rewrites columns of the archive's header row as another tool would.
    static void storeInHeader(const QString& file, const QString& assignments, const QVariantList& values)
    {
        // This opens a second connection straight on the archive file, outside the editor. It
        // lives only for this call.
        platform::Database raw(file);
        ASSERT_TRUE(raw.connect());
        // The assignments are pasted into the SQL and the values are bound in order. There is no
        // WHERE clause, so every row of Record0 is rewritten.
        exec(raw, u"UPDATE Record0 SET "_s + assignments, values);
    }

    // A trigger on the archive that makes it refuse some writes, as a full disk would.
    void refuse(const QString& when)
    {
        platform::Database raw(archive());
        ASSERT_TRUE(raw.connect());
        // RAISE(ABORT) makes the blocked statement fail. SQLite reports this as error 19, and the
        // test below expects "Database Error: 19" followed by the text 'disco pieno'. The `when`
        // clause picks which writes are refused.
        ASSERT_TRUE(raw.execute(u"CREATE TRIGGER refuse "_s + when + u" BEGIN SELECT RAISE(ABORT, 'disco pieno'); END"_s));
    }
};

// Pop-up rows here: 1 labels the date as adhesion and 2 as revocation. Row 3 disables the date and
// enables the protocol instead. Row 0 needs neither.
TEST_F(EditorGeneralTest, TheKindOfCommunicationGovernsItsDateAndProtocol)
{
    Comunicazione* e = openEditor(archive());
    choose(e->pmTipo, 1);
    EXPECT_EQ(e->stData->text(), u"Data di adesione"_s);
    EXPECT_TRUE(e->stData->isEnabled());
    EXPECT_TRUE(e->efData->isEnabled());
    EXPECT_FALSE(e->efProtSost->isEnabled());
    // Eight digits in day, month, year order, so the mask gives 05/03/2012.
    type(e->efData, u"05032012"_s);
    EXPECT_EQ(e->efData->text(), u"05/03/2012"_s) << "the mask puts the slashes in";

    choose(e->pmTipo, 2);
    EXPECT_EQ(e->stData->text(), u"Data di revoca"_s);
    EXPECT_EQ(e->efData->text(), u"05/03/2012"_s) << "the date typed stays";

    choose(e->pmTipo, 3);
    EXPECT_FALSE(e->efData->isEnabled());
    EXPECT_TRUE(e->efData->text().isEmpty());
    EXPECT_FALSE(e->stData->isEnabled());
    EXPECT_EQ(e->stData->text(), u"Data di revoca"_s) << "the label keeps its last text";
    EXPECT_TRUE(e->stProt->isEnabled());
    EXPECT_TRUE(e->efProtSost->isEnabled());
    // The 'x' is dropped and the 20 remaining digits are cut at 17, which leaves
    // 12345678901234567.
    type(e->efProtSost, u"12345x678901234567890"_s);
    EXPECT_EQ(e->efProtSost->text(), u"12345678901234567"_s) << "digits only, up to 17";

    choose(e->pmTipo, 0);
    EXPECT_FALSE(e->efProtSost->isEnabled());
    EXPECT_TRUE(e->efProtSost->text().isEmpty());
    EXPECT_FALSE(e->stProt->isEnabled());
}

// pmIntermed row 0 is direct sending and rows 1 and 2 are the registry's intermediaries. Row 2 is
// BNCGNN70B02F205X, as the header test below shows.
TEST_F(EditorGeneralTest, AnIntermediaryBringsTheCommitmentAndDirectSendingClearsIt)
{
    Comunicazione* e = openEditor(archive());
    choose(e->pmIntermed, 2);
    EXPECT_TRUE(e->stImpegno->isEnabled());
    EXPECT_TRUE(e->pmImpegno->isEnabled());
    EXPECT_TRUE(e->efDataImp->isEnabled());
    // A new archive starts with commitment 0, as in madeHeader, and choosing an intermediary does
    // not reset it.
    EXPECT_EQ(e->pmImpegno->listIndex(), 0) << "the commitment stays as it was";
    choose(e->pmImpegno, 2);
    type(e->efDataImp, u"01052012"_s);

    // Direct sending clears the commitment to -1, and the close then stores Impegno as -1.
    choose(e->pmIntermed, 0);
    EXPECT_FALSE(e->pmImpegno->isEnabled());
    EXPECT_EQ(e->pmImpegno->listIndex(), -1);
    EXPECT_FALSE(e->efDataImp->isEnabled());
    EXPECT_TRUE(e->efDataImp->text().isEmpty());
    EXPECT_FALSE(e->stDataImp->isEnabled());

    // Back to an intermediary: no commitment chosen, so the editor cannot close yet.
    choose(e->pmIntermed, 1);
    EXPECT_TRUE(e->pmImpegno->isEnabled());
    EXPECT_EQ(e->pmImpegno->listIndex(), -1);
    // The failed check returns false before the window is deleted, so `e` can still be used
    // afterwards.
    EXPECT_FALSE(closeBox(e));
    EXPECT_EQ(dialogs.messages, QStringList{u"Non è stato indicato il tipo dell'impegno!"_s});
}

// Each row fills only enough to reach its failing check. The rest stays as a new editor leaves it.
TEST_F(EditorGeneralTest, AFailingCheckKeepsTheEditorOpenAndWritesNothing)
{
    // Each case sets the first tab through its controls; the first failing check is the one told.
    const struct {
        const char* name;
        std::function<void(Comunicazione*)> fill;
        const char* message;
    } cases[] = {
        {"adhesion without a date", [](Comunicazione* e) { choose(e->pmTipo, 1); },
         "Non è stata indicata correttamente la Data di adesione!"},
        {"revocation on a day that is not", [](Comunicazione* e) {
             choose(e->pmTipo, 2);
             // The 30th of February 2012 does not exist, so the date is refused even though it has
             // eight digits.
             type(e->efData, u"30022012"_s);
         },
         "Non è stata indicata correttamente la Data di revoca!"},
        {"short protocol", [](Comunicazione* e) {
             choose(e->pmTipo, 3);
             // This protocol has 16 digits, one short of the 17 the field keeps.
             type(e->efProtSost, u"1234567890123456"_s);
         },
         "Non è stato indicato correttamente il protocollo da sostituire!"},
        {"commitment date missing", [](Comunicazione* e) { choose(e->pmIntermed, 1); },
         "Non è stato indicata correttamente la data dell'impegno!"},
        {"commitment date not a date", [](Comunicazione* e) {
             choose(e->pmIntermed, 1);
             choose(e->pmImpegno, 1);
             // A 32nd day cannot exist.
             type(e->efDataImp, u"32012012"_s);
         },
         "Non è stato indicata correttamente la data dell'impegno!"},
    };
    for (const auto& c : cases) {
        // Each case gets its own archive named after it, so no case sees another's header.
        Comunicazione* e = openEditor(archive(QString::fromLatin1(c.name) + u".arcqv"_s));
        c.fill(e);
        // Earlier messages are cleared so that only those raised by the close are compared.
        dialogs.messages.clear();
        closeBox(e);
        EXPECT_EQ(dialogs.messages, QStringList{QString::fromUtf8(c.message)}) << c.name;
        EXPECT_FALSE(e->isClosed()) << c.name;
        // The header still equals the one made at open, so the failed close wrote nothing.
        EXPECT_EQ(header(archive(QString::fromLatin1(c.name) + u".arcqv"_s)), madeHeader()) << c.name;
        // The editor is still open after the failed check. It is closed here with no check, so the
        // next case opens its own.
        e->closeWithoutAsking();
    }
}

// Quitting through the menu runs the same close checks. A failing check cancels the quit as well
// as the close.
TEST_F(EditorGeneralTest, QuittingWithAFailingCheckKeepsTheProgramOpen)
{
    Comunicazione* e = openEditor(archive());
    choose(e->pmTipo, 3);
    ASSERT_TRUE(testsupport::chooseMenuItem(*MenuBar1::instance(), u"ArchivioEsci"_s));
    EXPECT_EQ(dialogs.messages, QStringList{u"Non è stato indicato correttamente il protocollo da sostituire!"_s});
    EXPECT_FALSE(platform::Frame::instance()->quitRequested());
    EXPECT_FALSE(e->isClosed());

    type(e->efProtSost, u"12345678901234567"_s);
    ASSERT_TRUE(testsupport::chooseMenuItem(*MenuBar1::instance(), u"ArchivioEsci"_s));
    EXPECT_TRUE(platform::Frame::instance()->quitRequested());
    // Once the protocol is valid the quit goes ahead and the header is written with Tipo 3 and the
    // 17-digit protocol.
    EXPECT_EQ(header(), QStringList{u"RSSMRA80A01H501U|%1|3||12345678901234567|3|2012|Invio telematico diretto|0|"_s.arg(person)});
}

TEST_F(EditorGeneralTest, TheHeaderRowIsWrittenAtEachCloseAndReadBackByTheNextOpen)
{
    // Month 9 and year 2011 land in Periodo and Anno.
    Comunicazione* e = openEditor(archive(), QString::fromLatin1(kPerson), 9, 2011);
    choose(e->pmTipo, 1);
    type(e->efData, u"03102011"_s);
    choose(e->pmIntermed, 2);
    choose(e->pmImpegno, 2);
    type(e->efDataImp, u"04102011"_s);
    ASSERT_TRUE(closeBox(e)) << dialogs.messages.join(u'\n').toStdString();
    // Intermed stores the chosen intermediary's code, not its row. Impegno stores the commitment
    // pop-up's row, 2.
    EXPECT_EQ(header(), QStringList{u"RSSMRA80A01H501U|%1|1|03/10/2011||9|2011|BNCGNN70B02F205X|2|04/10/2011"_s.arg(person)});

    // Opened again: the controls show what was stored; a direct sending closes with no commitment.
    dialogs.answerFile(archive());
    ASSERT_TRUE(testsupport::chooseMenuItem(*MenuBar1::instance(), u"ComunicazioniApri"_s));
    // The menu path opens the editor itself, so the instance is fetched afterwards.
    e = Comunicazione::instance();
    EXPECT_EQ(e->efData->text(), u"03/10/2011"_s);
    EXPECT_EQ(e->pmIntermed->text(), u"BNCGNN70B02F205X"_s);
    EXPECT_EQ(e->pmImpegno->listIndex(), 2);
    // Direct sending clears the stored commitment, which becomes -1 with an empty date. Tipo and
    // date stay as stored.
    choose(e->pmIntermed, 0);
    ASSERT_TRUE(closeBox(e));
    EXPECT_EQ(header(), QStringList{u"RSSMRA80A01H501U|%1|1|03/10/2011||9|2011|Invio telematico diretto|-1|"_s.arg(person)});
}

TEST_F(EditorGeneralTest, AHeaderRowThatCannotBeWrittenAsksBeforeTheEditorCloses)
{
    Comunicazione* e = openEditor(archive());
    choose(e->pmTipo, 3);
    type(e->efProtSost, u"12345678901234567"_s);
    // The header row already exists from the open (see madeHeader), so the close writes with an
    // UPDATE. This trigger blocks exactly that write.
    refuse(u"BEFORE UPDATE ON Record0"_s);
    const QStringList told{u"Database Error: 19\n\ndisco pieno\n\n"_s + archive()};
    const QString question = u"I dati generali della comunicazione non sono stati salvati. Chiudere la comunicazione "
                             "senza salvarli?"_s;

    // The confirmation is answered "No" in advance, so the close is called off after the error is
    // shown.
    dialogs.answerConfirm(false);
    closeBox(e);
    EXPECT_EQ(dialogs.messages, told);
    EXPECT_EQ(dialogs.confirmations, QStringList{question});
    EXPECT_FALSE(e->isClosed()) << "\"No\" keeps the editor open";

    // With "Yes" the editor closes without saving, and the archive keeps the header made at open.
    dialogs.answerConfirm(true);
    EXPECT_TRUE(closeBox(e));
    EXPECT_EQ(header(), madeHeader());
}

TEST_F(EditorGeneralTest, ATaxpayerRemovedWhileTheEditorIsOpenKeepsTheGeneralDataTypedAndTheUserIsTold)
{
    Comunicazione* e = openEditor(archive());
    choose(e->pmTipo, 3);
    type(e->efProtSost, u"12345678901234567"_s);
    choose(e->pmIntermed, 2);
    choose(e->pmImpegno, 1);
    type(e->efDataImp, u"02052012"_s);
    // The taxpayer's row goes while the editor holds its id. The close still writes and only tells
    // the user.
    exec(contrib(), u"DELETE FROM Contribuenti WHERE ROWID=?"_s, {person});
    EXPECT_TRUE(closeBox(e));
    EXPECT_EQ(dialogs.messages,
              QStringList{u"Il contribuente «RSSMRA80A01H501U» non è più nell'archivio dei Contribuenti: i dati generali "
                          "della comunicazione sono stati salvati, ma la comunicazione non potrà essere esportata "
                          "finché il contribuente non sarà di nuovo nell'archivio."_s});
    // The eight columns as typed; the taxpayer's two as the archive held them.
    EXPECT_EQ(header(), QStringList{u"RSSMRA80A01H501U|%1|3||12345678901234567|3|2012|BNCGNN70B02F205X|1|02/05/2012"_s.arg(
                            person)});
}

// A registry that cannot be read says nothing of the taxpayer: the header is not written from it,
// neither with nor without the taxpayer's id, and the user chooses between staying and leaving
// the general data unsaved. Nor does a damaged registry that does not find the taxpayer, without an
// error, because it looks for its code under the wrong key: it is told as damaged, not as without
// the taxpayer.
TEST_F(EditorGeneralTest, ATaxpayerRegistryDamagedWhileTheEditorIsOpenWritesNoHeaderAtTheClose)
{
    // A byte copy of the registry is kept because both damages change the file. It is written back
    // at the end of each case so the next case starts from a sound registry.
    const QString registry = contrib().databaseFile();
    const QByteArray sound = testsupport::bytesOf(registry);
    const QString unsaved =
        u"\n\nI dati generali della comunicazione non sono stati salvati. Chiudere la comunicazione senza salvarli?"_s;
    const struct {
        const char* name;
        std::function<void()> damage;
        QString told;
    } cases[] = {
        {"a read fails",
         [&] { testsupport::damageRootPage(registry, u"Contribuenti"_s); },
         u"L'archivio dei contribuenti «Contribuenti.rsd» è danneggiato o non è quello scritto da Quorvel: SQLite non "
         "riesce a leggerlo («database disk image is malformed»). Rimettere al suo posto, accanto al programma, una "
         "copia integra del file."_s},
        {"the code under the wrong key", [&] { putTaxpayerCodeUnderTheWrongKey(); }, taxpayerCodeUnderTheWrongKey()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.confirmations.clear();
        Comunicazione* e = openEditor(archive());
        choose(e->pmTipo, 3);
        type(e->efProtSost, u"12345678901234567"_s);
        // The archive is compared byte for byte, which shows the close wrote nothing at all, not
        // only an unchanged header.
        const QByteArray before = testsupport::bytesOf(archive());
        c.damage();
        // The damage report and the unsaved-data question come in one confirmation, not as a
        // separate message.
        const QString question = c.told + unsaved;

        dialogs.answerConfirm(false);
        closeBox(e);
        EXPECT_EQ(dialogs.confirmations, QStringList{question});
        ASSERT_FALSE(e->isClosed()) << "\"No\" keeps the editor open";
        EXPECT_EQ(testsupport::bytesOf(archive()), before);

        dialogs.answerConfirm(true);
        EXPECT_TRUE(closeBox(e));
        // The second close asks the same question again, so two identical confirmations are
        // expected.
        EXPECT_EQ(dialogs.confirmations, (QStringList{question, question}));
        // The damage is told only inside the question. No plain message accompanies it.
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
        EXPECT_EQ(testsupport::bytesOf(archive()), before);
        EXPECT_EQ(header(), madeHeader());
        // A sound copy put back.
        ASSERT_TRUE(testsupport::writeBytes(registry, sound));
    }
}

// Both archives are saved with BNCGNN70B02F205X, commitment 2 and a date before the intermediary
// is deleted. One is then kept as is and the other is changed.
TEST_F(EditorGeneralTest, AnIntermediaryNoLongerInTheRegistryIsToldAndKeptUntilAnotherIsChosen)
{
    // Two archives through BNCGNN70B02F205X with commitment 2; then the intermediary is removed.
    for (const QString& name : {u"tenuto.arcqv"_s, u"cambiato.arcqv"_s}) {
        Comunicazione* e = openEditor(archive(name));
        choose(e->pmIntermed, 2);
        choose(e->pmImpegno, 2);
        type(e->efDataImp, u"02052012"_s);
        ASSERT_TRUE(closeBox(e)) << dialogs.messages.join(u'\n').toStdString();
    }
    // Only the registry row goes. The headers of both archives still name the code.
    exec(interm(), u"DELETE FROM Intermediari WHERE CodFisc='BNCGNN70B02F205X'"_s);
    const QString told = u"L'intermediario «BNCGNN70B02F205X» di questa comunicazione non è più nell'archivio degli "
                         "Intermediari: la comunicazione lo conserva con il suo impegno, ma non potrà essere esportata "
                         "finché l'intermediario non sarà di nuovo nell'archivio o non ne sarà scelto un altro."_s;

    // Closed as it was opened: the intermediary, its commitment and their date stay.
    dialogs.messages.clear();
    Comunicazione* e = openThroughMenu(archive(u"tenuto.arcqv"_s));
    ASSERT_TRUE(e);
    EXPECT_EQ(dialogs.messages, QStringList{told});
    // The stored code has no row in the pop-up, so nothing is selected. The close still writes the
    // stored intermediary, commitment and date.
    EXPECT_EQ(e->pmIntermed->listIndex(), -1);
    choose(e->pmTipo, 3);
    type(e->efProtSost, u"12345678901234567"_s);
    ASSERT_TRUE(closeBox(e)) << dialogs.messages.join(u'\n').toStdString();
    EXPECT_EQ(header(archive(u"tenuto.arcqv"_s)),
              QStringList{u"RSSMRA80A01H501U|%1|3||12345678901234567|3|2012|BNCGNN70B02F205X|2|02/05/2012"_s.arg(person)});

    // Another row chosen: the communication goes as the popups now say.
    dialogs.messages.clear();
    e = openThroughMenu(archive(u"cambiato.arcqv"_s));
    ASSERT_TRUE(e);
    EXPECT_EQ(dialogs.messages, QStringList{told});
    // Choosing a row replaces the missing intermediary, and direct sending clears the commitment
    // to -1.
    choose(e->pmIntermed, 0);
    ASSERT_TRUE(closeBox(e)) << dialogs.messages.join(u'\n').toStdString();
    EXPECT_EQ(header(archive(u"cambiato.arcqv"_s)),
              QStringList{u"RSSMRA80A01H501U|%1|0|||3|2012|Invio telematico diretto|-1|"_s.arg(person)});
}

// A registry damaged so that its intermediaries are not read, without an error: the intermediary
// is not told gone, the damage is, and the communication keeps it as it does for a registry that
// cannot be read.
TEST_F(EditorGeneralTest, AnIntermediaryThatADamagedRegistryDoesNotReadIsToldAsDamageAndKept)
{
    Comunicazione* e = openEditor(archive());
    choose(e->pmIntermed, 2);
    choose(e->pmImpegno, 2);
    type(e->efDataImp, u"02052012"_s);
    ASSERT_TRUE(closeBox(e)) << dialogs.messages.join(u'\n').toStdString();
    // Both the table and the index SQLite builds for its unique key are hidden, so neither a scan
    // nor a look-up by code finds a row.
    for (const QString& name : {u"Intermediari"_s, u"sqlite_autoindex_Intermediari_1"_s})
        testsupport::hideRows(interm().databaseFile(), name);
    // This shows the damage gives an empty result rather than an error, which is the case this
    // test covers.
    ASSERT_EQ(rows(interm(), u"SELECT CodFisc AS c0 FROM Intermediari ORDER BY CodFisc"_s), QStringList())
        << "no intermediary read, and no error";

    dialogs.messages.clear();
    e = openThroughMenu(archive());
    ASSERT_TRUE(e);
    // Only the start and end of the one message are fixed. The integrity check's own finding in
    // the middle is not compared.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith(u"L'archivio degli intermediari «Intermediari.rsd» è danneggiato: il "
                                               "controllo di integrità di SQLite ha trovato «Fragmentation of "_s))
        << dialogs.messages[0].toStdString();
    EXPECT_TRUE(dialogs.messages[0].endsWith(
        u"». Rimettere al suo posto, accanto al programma, una copia integra del file. La comunicazione conserva "
        "l'intermediario «BNCGNN70B02F205X» con il suo impegno, ma non potrà essere esportata finché l'archivio degli "
        "intermediari non sarà di nuovo leggibile."_s))
        << dialogs.messages[0].toStdString();
    EXPECT_EQ(e->pmIntermed->listIndex(), -1);
    ASSERT_TRUE(closeBox(e)) << dialogs.messages.join(u'\n').toStdString();
    // The intermediary is kept as stored even though the damaged registry shows none. Tipo stays 0
    // from the made header.
    EXPECT_EQ(header(), QStringList{u"RSSMRA80A01H501U|%1|0|||3|2012|BNCGNN70B02F205X|2|02/05/2012"_s.arg(person)});
}

// Each stored kind lies outside the pop-up's rows 0 to 3. That includes a negative value and the
// largest 32-bit int, 2147483647.
TEST_F(EditorGeneralTest, AStoredKindWithoutItsRowIsWrittenBackUntilTheUserChoosesOne)
{
    const struct {
        const char* name;
        int stored;
        int chosen;         // the row the user chooses when the archive is opened the second time
        const char* typed;  // into the date or the protocol that row asks for
        const char* header; // the header row after that close, from Tipo to Prot
    } cases[] = {
        {"seven", 7, 0, "", "0||"},
        {"minus one", -1, 3, "12345678901234567", "3||12345678901234567"},
        {"the largest", 2147483647, 1, "05032012", "1|05/03/2012|"},
    };
    for (const auto& c : cases) {
        const QString file = archive(QString::fromLatin1(c.name) + u".arcqv"_s);
        // An open and close first makes the archive and its header. Only then is Tipo rewritten
        // underneath it.
        ASSERT_TRUE(closeBox(openEditor(file))) << c.name;
        storeInHeader(file, u"Tipo=?"_s, {c.stored});
        const QString kindAndAfter = u"SELECT Tipo AS c0, DataOpz AS c1, Prot AS c2 FROM Record0"_s;

        // Opened and closed untouched: the popup shows no row and the kind stays as it was.
        dialogs.messages.clear();
        Comunicazione* e = openThroughMenu(file);
        ASSERT_TRUE(e) << c.name;
        EXPECT_EQ(e->pmTipo->listIndex(), -1) << c.name;
        ASSERT_TRUE(closeBox(e)) << c.name << ": " << dialogs.messages.join(u'\n').toStdString();
        EXPECT_TRUE(dialogs.messages.isEmpty()) << c.name << ": " << dialogs.messages.join(u'\n').toStdString();
        // An untouched close writes the stored kind back as it was, for example 7 becomes "7||",
        // and does not replace it with the pop-up's -1.
        EXPECT_EQ(archiveRows(file, kindAndAfter), QStringList{QString::number(c.stored) + u"||"_s}) << c.name;

        // A row chosen through the popup is the kind from then on.
        e = openThroughMenu(file);
        ASSERT_TRUE(e) << c.name;
        choose(e->pmTipo, c.chosen);
        // An empty `typed` means the chosen row asks for neither field. Row 3 takes the protocol
        // and rows 1 and 2 take the date.
        if (*c.typed)
            type(c.chosen == 3 ? e->efProtSost : e->efData, QString::fromLatin1(c.typed));
        ASSERT_TRUE(closeBox(e)) << c.name << ": " << dialogs.messages.join(u'\n').toStdString();
        EXPECT_EQ(archiveRows(file, kindAndAfter), QStringList{QString::fromLatin1(c.header)}) << c.name;
    }
}

// Opening through the menu refuses an unreadable intermediary registry. The new-communication path
// opens anyway and keeps what the archive already holds.
TEST_F(EditorGeneralTest, AnIntermediaryRegistryThatCannotBeReadIsToldAndTheStoredIntermediaryKept)
{
    const QString registry = programFile(u"Intermediari.rsd"_s);
    const QString unread = u"Non si riesce a leggere l'archivio degli intermediari «Intermediari.rsd»: SQLite risponde "
                           "«no such table: Intermediari» (errore 1)."_s;
    const QString told = unread
        + u" La comunicazione conserva l'intermediario «BNCGNN70B02F205X» con il suo impegno, ma non potrà essere "
          "esportata finché l'archivio degli intermediari non sarà di nuovo leggibile."_s;
    // In this order: the registry loses its table, then the whole file is emptied.
    const struct {
        const char* name;
        // The cases run in this order and the registry is not restored between them. Dropping the
        // table needs a file that still has it, so the emptying comes last.
        std::function<void(platform::Database&)> spoil;
    } cases[] = {
        {"table gone", [](platform::Database& db) { ASSERT_TRUE(db.execute(u"DROP TABLE Intermediari"_s)); }},
        {"empty file", [&registry](platform::Database& db) {
             // As at a start of the program that finds the file empty.
             db.close();
             // Opening with Truncate and closing at once leaves a zero-length file. The connection
             // is closed before this and reconnected after, so it sees the empty file. SQLite
             // treats an empty file as an empty database, so both cases give "no such table".
             QFile file(registry);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.close();
             ASSERT_TRUE(db.connect());
         }},
    };
    for (const auto& c : cases) {
        const QString kept = archive(QString::fromLatin1(c.name) + u" tenuto.arcqv"_s);
        const QString changed = archive(QString::fromLatin1(c.name) + u" cambiato.arcqv"_s);
        const QString direct = archive(QString::fromLatin1(c.name) + u" diretto.arcqv"_s);
        // Each archive is first made with the standard header. Two of them then get the
        // intermediary written straight into Record0, because the spoiled registry can no longer
        // supply it.
        for (const QString& file : {kept, changed, direct})
            ASSERT_TRUE(closeBox(openEditor(file))) << c.name;
        for (const QString& file : {kept, changed})
            storeInHeader(file, u"Intermed='BNCGNN70B02F205X', Impegno=2, DataImp='02/05/2012'"_s, {});
        c.spoil(interm());

        // "Apri..." reads the registries the editor needs before it opens anything.
        dialogs.messages.clear();
        // The menu path checks the registry before opening any archive. It reports the missing
        // table and returns no editor.
        EXPECT_EQ(openThroughMenu(kept), nullptr) << c.name;
        EXPECT_EQ(dialogs.messages,
                  QStringList{u"Non si riesce a leggere l'archivio degli intermediari «Intermediari.rsd»: non ha "
                              "la tabella «Intermediari», quindi non è quello scritto da Quorvel o è danneggiato."_s})
            << c.name;

        // "Nuova" takes up the archive of its own communication. Direct sending keeps its row; the
        // popup, which lists no intermediary, is not taken for a registry without any.
        dialogs.messages.clear();
        Comunicazione* e = openEditor(direct);
        ASSERT_TRUE(e) << c.name;
        EXPECT_EQ(dialogs.messages,
                  QStringList{unread + u" L'elenco degli intermediari resta vuoto finché l'archivio degli intermediari "
                                       "non sarà di nuovo leggibile."_s})
            << c.name;
        // The direct-sending row is still there although no intermediary is listed. The close
        // writes the made header unchanged, commitment 0 included.
        EXPECT_EQ(e->pmIntermed->text(), u"Invio telematico diretto"_s) << c.name;
        ASSERT_TRUE(closeBox(e)) << c.name;
        EXPECT_EQ(header(direct), madeHeader()) << c.name;

        // Closed as it was opened: the intermediary, its commitment and their date stay.
        dialogs.messages.clear();
        e = openEditor(kept);
        ASSERT_TRUE(e) << c.name;
        EXPECT_EQ(dialogs.messages, QStringList{told}) << c.name;
        EXPECT_EQ(e->pmIntermed->listIndex(), -1) << c.name;
        // The only row is direct sending, so the stored code has nothing to select.
        EXPECT_EQ(e->pmIntermed->count(), 1) << c.name;
        dialogs.messages.clear();
        ASSERT_TRUE(closeBox(e)) << c.name << ": " << dialogs.messages.join(u'\n').toStdString();
        EXPECT_TRUE(dialogs.messages.isEmpty()) << c.name << ": " << dialogs.messages.join(u'\n').toStdString();
        EXPECT_EQ(header(kept),
                  QStringList{u"RSSMRA80A01H501U|%1|0|||3|2012|BNCGNN70B02F205X|2|02/05/2012"_s.arg(person)})
            << c.name;

        // Direct sending chosen instead: the communication goes as the popups now say.
        dialogs.messages.clear();
        e = openEditor(changed);
        ASSERT_TRUE(e) << c.name;
        EXPECT_EQ(dialogs.messages, QStringList{told}) << c.name;
        // Picking direct sending overrides the kept intermediary and clears its commitment to -1.
        choose(e->pmIntermed, 0);
        ASSERT_TRUE(closeBox(e)) << c.name;
        EXPECT_EQ(header(changed),
                  QStringList{u"RSSMRA80A01H501U|%1|0|||3|2012|Invio telematico diretto|-1|"_s.arg(person)})
            << c.name;
    }
}

TEST_F(EditorGeneralTest, AVeryLongStoredCodeIsToldByItsBeginning)
{
    const QString longCode = QString(5'000'000, u'A');
    // Messages show the first 40 characters, an ellipsis and the full length written with dots as
    // thousands separators.
    const QString shown = u'«' + QString(40, u'A') + u"…» (i primi 40 di 5.000.000 caratteri)"_s;
    const QString stored = archive(u"lungo.arcqv"_s);
    ASSERT_TRUE(closeBox(openEditor(stored)));

    const struct {
        const char* name;
        std::function<void()> act;
        QString message;
    } cases[] = {
        {"an intermediary no longer in the registry",
         [&] {
             // The first case leaves this 5,000,000-character intermediary in the archive. The
             // final length check reads it from there.
             storeInHeader(stored, u"Intermed=?, Impegno=1, DataImp='02/05/2012'"_s, {longCode});
             Comunicazione* e = openThroughMenu(stored);
             ASSERT_TRUE(e);
             ASSERT_TRUE(closeBox(e));
         },
         u"L'intermediario "_s + shown
             + u" di questa comunicazione non è più nell'archivio degli Intermediari: la comunicazione lo conserva "
               "con il suo impegno, ma non potrà essere esportata finché l'intermediario non sarà di nuovo "
               "nell'archivio o non ne sarà scelto un altro."_s},
        {"a taxpayer no longer in the registry",
         [&] {
             storeInHeader(stored, u"Contrib=?"_s, {longCode});
             // With Contrib overwritten by a code not in the registry, the archive cannot be
             // opened at all.
             EXPECT_FALSE(openThroughMenu(stored));
         },
         u"Il contribuente "_s + shown
             + u" di questa comunicazione non è più nell'archivio dei Contribuenti: la comunicazione non può essere "
               "aperta."_s},
        {"a taxpayer removed while the editor is open",
         [&] {
             // exec returns the new row's id, which the delete below uses while the editor is
             // open.
             const qint64 id = exec(contrib(), u"INSERT INTO Contribuenti (CodFisc, Denominazione) VALUES (?, 'ALFA')"_s,
                                    {longCode});
             // This editor works on its own archive, so the shared one keeps the long intermediary
             // for the final check.
             Comunicazione* e = openEditor(archive(u"nuovo.arcqv"_s), longCode);
             exec(contrib(), u"DELETE FROM Contribuenti WHERE ROWID=?"_s, {id});
             ASSERT_TRUE(closeBox(e));
         },
         u"Il contribuente "_s + shown
             + u" non è più nell'archivio dei Contribuenti: i dati generali della comunicazione sono stati salvati, "
               "ma la comunicazione non potrà essere esportata finché il contribuente non sarà di nuovo "
               "nell'archivio."_s},
    };
    for (const auto& c : cases) {
        dialogs.messages.clear();
        c.act();
        EXPECT_EQ(dialogs.messages, QStringList{c.message}) << c.name;
    }
    // What was cut in the message is kept whole in the archive.
    EXPECT_EQ(archiveRows(stored, u"SELECT length(Intermed) AS c0 FROM Record0"_s), QStringList{u"5000000"_s});
}

TEST_F(EditorGeneralTest, AHeaderRowHoldingTextsThatDoNotReadBackIsSavedAtClose)
{
    // Written by another tool: a text that is not UTF-8, or bytes stored as a BLOB.
    const struct {
        const char* name;
        const char* value;
    } cases[] = {{"not UTF-8", "CAST(x'C3283A' AS TEXT)"}, {"a BLOB", "x'FFFE00'"}};
    for (const auto& c : cases) {
        const QString file = archive(QString::fromLatin1(c.name) + u".arcqv"_s);
        Comunicazione* e = openEditor(file);
        ASSERT_TRUE(closeBox(e)) << c.name;
        {
            // The inner block ends raw's lifetime before the editor opens the same file again.
            platform::Database raw(file);
            ASSERT_TRUE(raw.connect());
            // The value is pasted into the SQL rather than bound, so SQLite evaluates it as an
            // expression.
            exec(raw, u"UPDATE Record0 SET DataOpz = "_s + QString::fromLatin1(c.value));
        }

        dialogs.messages.clear();
        e = openThroughMenu(file);
        ASSERT_TRUE(e) << c.name;
        choose(e->pmTipo, 3);
        type(e->efProtSost, u"12345678901234567"_s);
        EXPECT_TRUE(closeBox(e)) << c.name;
        EXPECT_TRUE(dialogs.messages.isEmpty()) << c.name << ": " << dialogs.messages.join(u'\n').toStdString();
        // Kind 3 clears the date, so DataOpz is written empty over the unreadable value, and no
        // message is raised.
        EXPECT_EQ(header(file), QStringList{u"RSSMRA80A01H501U|%1|3||12345678901234567|3|2012|Invio telematico "
                                            "diretto|0|"_s.arg(person)})
            << c.name;
    }
}

TEST_F(EditorGeneralTest, ChangingTabFollowsTheKindOfCommunication)
{
    Comunicazione* e = openEditor(archive());
    // Kind 2 leaves the places tab with its place list disabled and its day grid hidden. Kind 3
    // brings both back.
    choose(e->pmTipo, 2);
    showTab(e, 1);
    EXPECT_FALSE(e->lbLuoghi->isEnabled());
    EXPECT_TRUE(e->lbDettaglio->isHidden());
    showTab(e, 0);
    choose(e->pmTipo, 3);
    showTab(e, 1);
    EXPECT_TRUE(e->lbLuoghi->isEnabled());
    EXPECT_FALSE(e->lbDettaglio->isHidden());
}

TEST_F(EditorGeneralTest, CtrlKeysSwitchTheTabsFromEveryControlAndLeaveEveryValueAsItWas)
{
    Comunicazione* e = openEditor(archive());
    platform::ListBox* grid = e->lbDettaglio;
    const int placeShown = e->lbLuoghi->listIndex();
    // Each key is tried with focus in a different control. Each press should only flip between the
    // two tabs.
    const struct {
        QWidget* focus;
        QKeyCombination key;
    } cases[] = {
        {e->pmTipo, Qt::CTRL | Qt::Key_PageDown},
        {e->lbLuoghi, Qt::CTRL | Qt::Key_PageUp},
        {e->pmIntermed, Qt::CTRL | Qt::Key_Tab},
        {e->PushButton1, Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab},
    };
    for (const auto& c : cases) {
        c.focus->setFocus();
        // Focus moves through the event loop, so the test waits for it before pressing the key.
        ASSERT_TRUE(testsupport::waitFor([&] { return c.focus->hasFocus(); })) << c.focus->objectName().toStdString();
        const int tab = e->TabPanel1->currentIndex();
        testsupport::pressKey(c.key);
        // There are two tabs, so a switch from tab t lands on 1 - t: 0 becomes 1 and 1 becomes 0.
        EXPECT_EQ(e->TabPanel1->currentIndex(), 1 - tab) << c.focus->objectName().toStdString();
        // Every key leaves the pop-ups and the shown place as a new editor set them.
        EXPECT_EQ(e->pmTipo->text(), u"0 - Invio ordinario"_s) << c.focus->objectName().toStdString();
        EXPECT_EQ(e->pmIntermed->listIndex(), 0) << c.focus->objectName().toStdString();
        EXPECT_EQ(e->lbLuoghi->listIndex(), placeShown) << c.focus->objectName().toStdString();
    }

    // A day being typed goes along as the tabs change, unsaved, as with the mouse.
    testsupport::pressKey(Qt::CTRL | Qt::Key_Tab);
    ASSERT_EQ(e->TabPanel1->currentIndex(), 1);
    ASSERT_TRUE(openCell(grid, 0, 3));
    // The cell's editor is left open with 7 typed and not stored before the tabs change.
    type(grid->activeCell(), u"7"_s);
    testsupport::pressKey(Qt::CTRL | Qt::Key_PageUp);
    testsupport::pressKey(Qt::CTRL | Qt::Key_PageDown);
    EXPECT_EQ(grid->cell(0, 3), u"7"_s);
    // The typed 7 is still in the cell, but the box in column 1 of that row stays unchecked.
    EXPECT_FALSE(grid->cellCheck(0, 1));

    // The kind decides what the places tab offers, whichever way it comes to the front.
    testsupport::pressKey(Qt::CTRL | Qt::Key_PageUp);
    e->pmTipo->setFocus();
    // Alt+Down opens the kind pop-up, two Downs move from row 0 to row 2, and Return picks it.
    // This is the keyboard way to the choice made by mouse above.
    testsupport::pressKeys({Qt::ALT | Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
    ASSERT_EQ(e->pmTipo->listIndex(), 2);
    testsupport::pressKey(Qt::CTRL | Qt::Key_PageDown);
    EXPECT_FALSE(e->lbLuoghi->isEnabled());
    // Brought forward by keys, the places tab still follows kind 2: its list is disabled and the
    // grid hidden.
    EXPECT_TRUE(grid->isHidden());
    EXPECT_EQ(e->pmTipo->listIndex(), 2);
}

} // namespace
