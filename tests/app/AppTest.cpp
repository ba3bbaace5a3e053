/*
 * End-to-end tests of the program's start, its menu bar and its about window, all driven through
 * AppFixture. Each test calls startProgram on a program folder of its own. It then inspects the
 * registry files, the messages the fixture's dialogs recorded, the frame, the App state and the
 * menu items. The start tests cover creating both registries, opening an existing registry
 * unchanged, and each way a registry can be refused, including files lying under the names of
 * SQLite's journal and write-ahead log. The menu tests check texts, letters, shortcuts, the rule
 * that a working window in front disables five window commands, and keyboard navigation.
 */
#include "app/App.h"
#include "app/FileTypes1.h"
#include "app/Info.h"
#include "app/MenuBar1.h"
#include "app/WorkingWindow.h"
#include "platform/Database.h"
#include "platform/Controls.h"
#include "platform/Desktop.h"
#include "platform/Frame.h"
#include "registries/Contribuenti.h"
#include "registries/Intermediari.h"
#include "registries/RegistrySchema.h"

#include "support/AppFixture.h"
#include "support/DatabaseRows.h"
#include "support/Input.h"
#include "support/Menus.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>

using testsupport::AppFixture;

namespace {

// The schema a registry file holds, as "name: sql" lines.
QStringList schemaOf(const QString& path)
{
    // Opens a connection of its own to the file. A file that cannot be opened gives one marker
    // line, which no expected schema contains.
    platform::Database db(path);
    if (!db.connect())
        return {QStringLiteral("<cannot open>")};
    QStringList tables;
    // The order is fixed by rowid, so the expected lists compare in the order sqlite_master keeps
    // the tables.
    auto rs = db.select(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY rowid"));
    // A failed select ends the loop at once, so it gives an empty list, just as a database with no
    // tables does.
    for (; rs && !rs->eof(); rs->moveNext())
        tables << rs->fieldText(QStringLiteral("name")) + QStringLiteral(": ") + rs->fieldText(QStringLiteral("sql"));
    return tables;
}

// Fills the file with 2048 bytes of one letter, a file that SQLite cannot read as a database.
void writeJunk(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(2048, 'q'));
}

// A working window of no particular kind, for the menu rule.
class StandIn : public WorkingWindow {
public:
    // Calling instance is enough to open the window. The tests use it to put a working window in
    // front.
    static StandIn* instance() { return platform::instanceOf<StandIn>(); }
    // The title and size do not matter; only being a WorkingWindow does.
    StandIn() : WorkingWindow(QStringLiteral("Prova"), 200, 100) {}
};

// The five items that a working window in front must disable, counted by the enabled-state test.
QList<QAction*> windowCommands()
{
    return {ArchivioContribuenti(), ArchivioIntermediari(), ComunicazioniNuova(), ComunicazioniApri(), ComunicazioniEsporta()};
}

// Chooses an item of the program's menu bar with real clicks.
::testing::AssertionResult choose(const char* name)
{
    // Clicks through the real menus. The AssertionResult lets a test expect false when an item
    // cannot be chosen, for example a disabled one.
    return testsupport::chooseMenuItem(*MenuBar1::instance(), QString::fromLatin1(name));
}

using StartupTest = AppFixture;

TEST_F(StartupTest, FirstStartCreatesBothRegistriesAndShowsTheAboutWindow)
{
    startProgram();
    // A first start shows no message at all.
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_FALSE(platform::Frame::instance()->quitRequested());
    EXPECT_TRUE(platform::Frame::instance()->isMaximized());

    // Tables created by exactly these statements (SQLite keeps the text without the final "; ").
    EXPECT_EQ(schemaOf(programFile(QStringLiteral("Contribuenti.rsd"))),
              (QStringList{QStringLiteral("Contribuenti: CREATE TABLE Contribuenti (CodFisc TEXT UNIQUE, Cognome TEXT, "
                                          "Nome TEXT, Sesso TEXT, DataNascita TEXT, ComunePF TEXT, ProvPF TEXT, "
                                          "Denominazione TEXT, ComunePNF TEXT, ProvPNF TEXT)"),
                           QStringLiteral("Luoghi: CREATE TABLE Luoghi (IDContrib TEXT, ProvCCIAA TEXT, NumREA TEXT, "
                                          "ProgrREA TEXT, AssIDREA TEXT, NumProvCCIAA TEXT, Comune TEXT, Prov TEXT, "
                                          "Indirizzo TEXT, Eccez TEXT, Ventilaz TEXT)")}));
    EXPECT_EQ(schemaOf(programFile(QStringLiteral("Intermediari.rsd"))),
              QStringList{QStringLiteral("Intermediari: CREATE TABLE Intermediari (CodFisc TEXT UNIQUE, Numero TEXT)")});
    // Both registries stay open after the start.
    EXPECT_TRUE(App::instance().dbContrib->isOpen());
    EXPECT_TRUE(App::instance().dbInterm->isOpen());

    Info* about = Info::instance();
    EXPECT_TRUE(about->isVisible());
    // The about window is shown, and it is in front, at every start.
    EXPECT_EQ(platform::Frame::instance()->frontWindow(), about);

    // The current code, month and year start out empty and zero.
    EXPECT_TRUE(App::instance().CodFisc.isEmpty());
    EXPECT_EQ(App::instance().mese, 0);
    EXPECT_EQ(App::instance().anno, 0);
}

TEST_F(StartupTest, AnExistingRegistryIsOpenedAsItIs)
{
    {
        // Makes an empty database file with no tables, in its own scope so it is closed before the
        // program starts.
        platform::Database empty(programFile(QStringLiteral("Contribuenti.rsd")));
        ASSERT_TRUE(empty.createDatabaseFile());
    }
    startProgram();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // The program opens the file as it is and does not create its tables.
    EXPECT_TRUE(schemaOf(programFile(QStringLiteral("Contribuenti.rsd"))).isEmpty()) << "no table is added";
    // The intermediary registry is still created, with its one table.
    EXPECT_EQ(schemaOf(programFile(QStringLiteral("Intermediari.rsd"))).size(), 1);
}

TEST_F(StartupTest, QtsOwnDialogTextsAreItalian)
{
    startProgram();
    // Standard button texts show that Qt's own translations are in force after the start.
    QDialogButtonBox buttons(QDialogButtonBox::Save | QDialogButtonBox::Cancel | QDialogButtonBox::Open);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Save)->text(), QStringLiteral("Salva"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annulla"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Open)->text(), QStringLiteral("Apri"));
    // Qt's own save dialog, as the program shows it.
    QFileDialog save(nullptr, QStringLiteral("Salva l'archivio"));
    // With DontUseNativeDialog, Qt builds its own widget dialog, whose label can be found by
    // object name.
    save.setOption(QFileDialog::DontUseNativeDialog);
    save.setAcceptMode(QFileDialog::AcceptSave);
    const auto* nameLabel = save.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    ASSERT_NE(nameLabel, nullptr);
    EXPECT_EQ(nameLabel->text(), QStringLiteral("&Nome del file:"));
    EXPECT_EQ(save.labelText(QFileDialog::Accept), QStringLiteral("&Salva"));
}

// Each way a registry can fail: what the user reads, and what is left behind.
enum class Broken {
    NoDatabase,   // a file that is not a database
    Pipe,         // a pipe in the file's place: opening it would wait for a writer for ever
    Uncreatable,  // a file that is missing and cannot be made
};

// One failure case: the file to break, how to break it, the one message expected, and whether the
// intermediary registry was made before the failure.
struct Failure {
    const char* name;
    const char* brokenFile;
    Broken broken;
    const char* message;
    // True when the broken file is the intermediary registry, which is made only after the
    // taxpayer registry has opened.
    bool intermediariTouched;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

class RegistryFailureTest : public AppFixture, public ::testing::WithParamInterface<Failure> {};

TEST_P(RegistryFailureTest, ShowsTheErrorAndQuitsInOrder)
{
    const Failure& f = GetParam();
    const QString broken = programFile(QString::fromLatin1(f.brokenFile));
    switch (f.broken) {
    case Broken::NoDatabase:
        writeJunk(broken);
        break;
    case Broken::Pipe:
        // Puts a named pipe where the registry goes; the program must report it and not wait on
        // it.
        ASSERT_EQ(::mkfifo(QFile::encodeName(broken).constData(), 0600), 0);
        break;
    case Broken::Uncreatable: // a link into a folder that does not exist
        // Puts a symbolic link to a path inside a missing folder, so the file is absent and yet
        // cannot be made.
        ASSERT_TRUE(QFile::link(folder.file(QStringLiteral("nowhere/x.rsd")), broken));
        break;
    }

    startProgram();
    // Exactly one message is shown, with the case's exact text.
    EXPECT_EQ(dialogs.messages, QStringList{QString::fromUtf8(f.message)});
    EXPECT_TRUE(platform::Frame::instance()->quitRequested());
    EXPECT_TRUE(Info::instance() != nullptr);
    // The taxpayer registry ends up closed in every case, opened or not.
    EXPECT_FALSE(App::instance().dbContrib->isOpen()) << "closed by the orderly shut-down";
    if (f.intermediariTouched) {
        ASSERT_TRUE(App::instance().dbInterm);
        EXPECT_FALSE(App::instance().dbInterm->isOpen());
    } else {
        // After a failed taxpayer registry, the intermediary registry is never made, neither as an
        // object nor as a file.
        EXPECT_FALSE(App::instance().dbInterm) << "never made after a failed taxpayer registry";
        EXPECT_FALSE(QFile::exists(programFile(QStringLiteral("Intermediari.rsd"))));
    }
}

// Each instance is named after Failure::name. Failures to create show the generic English error,
// while unreadable files and pipes get their own Italian texts.
INSTANTIATE_TEST_SUITE_P(
    Registries, RegistryFailureTest,
    ::testing::Values(
        Failure{"ContribuentiUnreadable", "Contribuenti.rsd", Broken::NoDatabase,
                "L'archivio dei contribuenti «Contribuenti.rsd» è danneggiato o non è quello scritto da Quorvel: SQLite "
                "non riesce a leggerlo («file is not a database»). Rimettere al suo posto, accanto al programma, una "
                "copia integra del file.", false},
        Failure{"ContribuentiPipe", "Contribuenti.rsd", Broken::Pipe,
                "Non si riesce a leggere l'archivio dei contribuenti «Contribuenti.rsd»: al suo posto c'è una pipe, "
                "non un file.", false},
        Failure{"ContribuentiNotCreatable", "Contribuenti.rsd", Broken::Uncreatable,
                "Database Error\n\nThere was an error when creating the database.", false},
        Failure{"IntermediariUnreadable", "Intermediari.rsd", Broken::NoDatabase,
                "L'archivio degli intermediari «Intermediari.rsd» è danneggiato o non è quello scritto da Quorvel: "
                "SQLite non riesce a leggerlo («file is not a database»). Rimettere al suo posto, accanto al "
                "programma, una copia integra del file.", true},
        Failure{"IntermediariNotCreatable", "Intermediari.rsd", Broken::Uncreatable,
                "Database Error\n\nThere was an error when creating the database.", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A taxpayer registry holding one taxpayer, RSSMRA80A01H501U.
void putRegistry(const QString& registry)
{
    // Builds the file from the program's own table statements plus one insert, so it is a valid
    // registry holding a single taxpayer.
    testsupport::makeDatabase(registry, RegistrySchema::taxpayerTables()
                                            + QStringList{QStringLiteral("INSERT INTO Contribuenti (CodFisc) VALUES "
                                                                         "('RSSMRA80A01H501U')")});
}

// The taxpayers the program's open registry holds.
QStringList taxpayers()
{
    // Reads through the program's open connection, so it sees what the program sees.
    return testsupport::rows(*App::instance().dbContrib, QStringLiteral("SELECT CodFisc AS c0 FROM Contribuenti"));
}

// SQLite takes any file by a registry's journal's name for the journal of a change cut short: one
// it did not write, a user's text, it would delete, or roll the registry back with it. At start
// the registry is refused by that name and the program ends, as for any registry it cannot open;
// the registry and the file keep every byte. An empty one, or one beginning with zeros, is no
// journal to SQLite, and the program starts with the registry as it is.
class RegistryJournalTest : public AppFixture, public ::testing::WithParamInterface<testsupport::JournalLookalike> {};

TEST_P(RegistryJournalTest, AFileByTheJournalsNameThatSQLiteDidNotWriteEndsTheProgramAndIsKept)
{
    const testsupport::JournalLookalike& lookalike = GetParam();
    // The registry must exist already, so that only the journal decides whether the start is
    // refused.
    const QString registry = programFile(QStringLiteral("Contribuenti.rsd"));
    putRegistry(registry);
    // The registry's name with "-journal" appended is the name SQLite uses for its rollback
    // journal.
    ASSERT_TRUE(testsupport::writeBytes(registry + QStringLiteral("-journal"), lookalike.bytes));
    // A snapshot of every regular file in the program folder with its bytes, to show afterwards
    // that nothing changed and nothing was added.
    const std::map<QString, QByteArray> before = testsupport::regularFilesIn(binFolder());

    startProgram();

    // The lookalike says whether SQLite would take its bytes for a journal, and so whether the
    // start must be refused.
    if (lookalike.refused) {
        EXPECT_EQ(dialogs.messages,
                  QStringList{QStringLiteral("Accanto a «Contribuenti.rsd» c'è «Contribuenti.rsd-journal», che non "
                                             "è un giornale di SQLite: SQLite lo prenderebbe per il giornale di un "
                                             "salvataggio interrotto di «Contribuenti.rsd» e lo cancellerebbe, o con "
                                             "esso riporterebbe indietro «Contribuenti.rsd». Spostare o rinominare "
                                             "«Contribuenti.rsd-journal».")});
        EXPECT_TRUE(platform::Frame::instance()->quitRequested());
        EXPECT_FALSE(App::instance().dbContrib->isOpen());
        EXPECT_FALSE(App::instance().dbInterm) << "never made after a failed taxpayer registry";
        // The folder compares equal byte for byte, with no file added beside the registry.
        EXPECT_TRUE(testsupport::regularFilesIn(binFolder()) == before)
            << "neither the registry nor its journal changes, and nothing is made beside them";
    } else {
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(platform::Frame::instance()->quitRequested());
        ASSERT_TRUE(App::instance().dbContrib->isOpen());
        // The registry opened as it was, still holding only its one taxpayer.
        EXPECT_EQ(taxpayers(), QStringList{QStringLiteral("RSSMRA80A01H501U")});
    }
}

// One instance per lookalike from the support table, each named after it.
INSTANTIATE_TEST_SUITE_P(Lookalikes, RegistryJournalTest, ::testing::ValuesIn(testsupport::journalLookalikes()),
                         [](const auto& info) { return std::string(info.param.name); });

// Beside the taxpayer registry, which keeps a rollback journal, lies by the name of its write-ahead
// log what is not its log: a user's text, which SQLite would delete, or the log of a copy of the
// registry whose taxpayers were changed, which SQLite would fold into the registry without a word.
// At start the registry is refused by that name and the program ends, as for any registry it
// cannot open; the registry and the file keep every byte, and nothing is made beside them.
struct ForeignLog {
    const char* name;
    // Puts the foreign file beside the registry. An ASSERT inside it ends only this function, not
    // the test.
    void (*put)(const QString& registry);
};

void PrintTo(const ForeignLog& log, std::ostream* os) { *os << log.name; }

// What the user is told of a file by the taxpayer registry's log's name that is not its log.
QString notTheRegistrysLog()
{
    // The one message expected for any foreign file under the log's name, whether it is a text or
    // a copy's log.
    return QStringLiteral("Accanto a «Contribuenti.rsd» c'è «Contribuenti.rsd-wal», che non è il registro delle "
                          "modifiche (write-ahead log) di «Contribuenti.rsd»: «Contribuenti.rsd» non ne tiene uno. "
                          "SQLite lo prenderebbe comunque per il registro di «Contribuenti.rsd», leggerebbe e "
                          "scriverebbe le pagine di «Contribuenti.rsd» attraverso di esso, e poi lo cancellerebbe. "
                          "Spostare o rinominare «Contribuenti.rsd-wal».");
}

class RegistryLogTest : public AppFixture, public ::testing::WithParamInterface<ForeignLog> {};

TEST_P(RegistryLogTest, AFileByTheLogsNameThatIsNotTheRegistrysEndsTheProgramAndIsKept)
{
    const QString registry = programFile(QStringLiteral("Contribuenti.rsd"));
    putRegistry(registry);
    // Runs the case's setup after the registry exists, so the foreign file sits beside a valid
    // registry.
    GetParam().put(registry);
    const std::map<QString, QByteArray> before = testsupport::regularFilesIn(binFolder());

    startProgram();

    EXPECT_EQ(dialogs.messages, QStringList{notTheRegistrysLog()});
    EXPECT_TRUE(platform::Frame::instance()->quitRequested());
    EXPECT_FALSE(App::instance().dbContrib->isOpen());
    EXPECT_FALSE(App::instance().dbInterm) << "never made after a failed taxpayer registry";
    // Neither the registry nor the foreign file changes, and nothing is made beside them.
    EXPECT_TRUE(testsupport::regularFilesIn(binFolder()) == before)
        << "neither the registry nor the file changes, and nothing is made beside them";
}

INSTANTIATE_TEST_SUITE_P(
    Logs, RegistryLogTest,
    ::testing::Values(
        ForeignLog{"Text",
                   [](const QString& registry) {
                       // "-wal" appended to the registry's name is the name SQLite uses for a
                       // write-ahead log.
                       ASSERT_TRUE(testsupport::writeBytes(registry + QStringLiteral("-wal"),
                                                           QByteArrayLiteral("Appunti di marzo\n")));
                   }},
        ForeignLog{"LogOfACopy",
                   [](const QString& registry) {
                       // Leaves beside the registry the log of a copy changed by this statement,
                       // so folding it in would change the stored taxpayer's code.
                       testsupport::putLogOfACopy(registry,
                                                  QStringLiteral("UPDATE Contribuenti SET CodFisc='VRDLGU75C12F205X'"));
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// At a first start, a text by the log's name where the taxpayer registry is to be made: nothing is
// made, and the creation's error names that file and says what to do.
TEST_F(StartupTest, ARegistryIsNotMadeBesideATextByItsLogsName)
{
    // At a first start there is no registry yet, only a text under its log's name.
    const QString log = programFile(QStringLiteral("Contribuenti.rsd-wal"));
    ASSERT_TRUE(testsupport::writeBytes(log, QByteArrayLiteral("Appunti di marzo\n")));

    startProgram();

    // The generic creation error, a blank line, then the message about the log.
    EXPECT_EQ(dialogs.messages,
              QStringList{QStringLiteral("Database Error\n\nThere was an error when creating the database.\n\n")
                          + notTheRegistrysLog()});
    EXPECT_TRUE(platform::Frame::instance()->quitRequested());
    // No registry file is made.
    EXPECT_FALSE(QFile::exists(programFile(QStringLiteral("Contribuenti.rsd"))));
    // The text keeps its bytes.
    EXPECT_EQ(testsupport::bytesOf(log), QByteArrayLiteral("Appunti di marzo\n"));
}

// A change to the registry cut short, its journal beside it: at start SQLite takes the registry
// back to its last complete change, as it always has.
TEST_F(StartupTest, ARegistrysChangeCutShortIsTakenBackAtStart)
{
    // A whole registry built elsewhere in the folder, as the source of the cut-short copy.
    const QString whole = folder.file(QStringLiteral("intero.rsd"));
    putRegistry(whole);
    const QString registry = programFile(QStringLiteral("Contribuenti.rsd"));
    // Copies the registry beside the program with this statement left unfinished: 200 rows with
    // 1000-character surnames. The next assertion checks that a journal was left behind.
    testsupport::copyWithUnfinishedChange(
        whole, registry,
        QStringLiteral("INSERT INTO Contribuenti (CodFisc, Cognome) WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL "
                       "SELECT i + 1 FROM r LIMIT 200) SELECT 'C' || i, printf('%.1000c', 'x') FROM r"));
    ASSERT_TRUE(QFile::exists(registry + QStringLiteral("-journal")));

    startProgram();

    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(platform::Frame::instance()->quitRequested());
    ASSERT_TRUE(App::instance().dbContrib->isOpen());
    // After the rollback, only the original taxpayer remains.
    EXPECT_EQ(taxpayers(), QStringList{QStringLiteral("RSSMRA80A01H501U")});
    // SQLite removes the journal once it has rolled the change back.
    EXPECT_FALSE(QFile::exists(registry + QStringLiteral("-journal")));
}

using MenuBarTest = AppFixture;

TEST_F(MenuBarTest, HoldsEveryItemWithItsTextLetterAndShortcut)
{
    startProgram();
    // The letter underlined in the text: Alt and the letter open a menu, the letter alone
    // chooses an item of the open menu.
    const struct {
        // The item's name as MenuBar1 looks it up, its visible text, its underlined letter and its
        // shortcut text, empty when it has none.
        const char* name;
        const char* text;
        char letter;
        const char* shortcut;
    } items[] = {
        {"ArchivioMenu", "Archivio", 'A', ""},
        {"ArchivioContribuenti", "Contribuenti...", 'C', ""},
        {"ArchivioIntermediari", "Intermediari...", 'I', ""},
        {"ArchivioComunicazioni", "Comunicazioni", 'M', ""},
        {"ComunicazioniNuova", "Nuova", 'N', ""},
        {"ComunicazioniApri", "Apri...", 'A', ""},
        {"ComunicazioniEsporta", "Esporta...", 'E', ""},
        {"ArchivioEsci", "Esci", 'E', "Ctrl+Q"},
        {"EditMenu", "Composizione", 'C', ""},
        {"EditUndo", "Annulla", 'A', "Ctrl+Z"},
        {"EditCut", "Taglia", 'T', "Ctrl+X"},
        {"EditCopy", "Copia", 'C', "Ctrl+C"},
        {"EditPaste", "Incolla", 'I', "Ctrl+V"},
        {"EditClear", "Cancella", 'N', ""},
        {"EditSelectAll", "Seleziona tutto", 'S', "Ctrl+A"},
        {"HelpMenu", "Help", 'H', ""},
        {"HelpQuorvelLeggimi", "Quorvel Leggimi!", 'Q', ""},
        {"ArchivioInfosuQuorvel", "Info su Quorvel", 'I', ""},
    };
    for (const auto& expected : items) {
        QAction* item = MenuBar1::instance()->item(QString::fromLatin1(expected.name));
        ASSERT_NE(item, nullptr) << expected.name;
        EXPECT_EQ(platform::MenuBar::visibleText(item), QString::fromUtf8(expected.text)) << expected.name;
        // QKeySequence::mnemonic turns the letter marked by '&' in the text into Alt plus that
        // letter; the expected letter is built the same way.
        EXPECT_EQ(QKeySequence::mnemonic(item->text()), QKeySequence(Qt::ALT | Qt::Key(expected.letter)))
            << expected.name;
        // An empty expected string means the item has no shortcut.
        EXPECT_EQ(item->shortcut().toString(), QString::fromLatin1(expected.shortcut)) << expected.name;
    }

    // Menus in screen order; the Help menu lost its separator at start.
    const auto texts = [](const QList<QAction*>& actions) {
        QStringList shown;
        for (QAction* action : actions)
            shown << (action->isSeparator() ? QStringLiteral("-") : platform::MenuBar::visibleText(action));
        return shown;
    };
    QMenuBar* bar = platform::Frame::instance()->menuBar();
    EXPECT_EQ(texts(bar->actions()),
              (QStringList{QStringLiteral("Archivio"), QStringLiteral("Composizione"), QStringLiteral("Help")}));
    EXPECT_EQ(UntitledSeparator(), nullptr);
    // The Help menu holds only its two items, with no separator between them.
    EXPECT_EQ(texts(MenuBar1::instance()->item(QStringLiteral("HelpMenu"))->menu()->actions()),
              (QStringList{QStringLiteral("Quorvel Leggimi!"), QStringLiteral("Info su Quorvel")}));
    EXPECT_EQ(texts(MenuBar1::instance()->item(QStringLiteral("EditMenu"))->menu()->actions()),
              (QStringList{QStringLiteral("Annulla"), QStringLiteral("-"), QStringLiteral("Taglia"),
                           QStringLiteral("Copia"), QStringLiteral("Incolla"), QStringLiteral("Cancella"),
                           QStringLiteral("-"), QStringLiteral("Seleziona tutto")}));

    // No two entries of one menu, nor two menus of the bar, share a letter.
    QList<QList<QAction*>> menus{bar->actions()};
    for (QAction* title : bar->actions())
        menus << title->menu()->actions();
    menus << MenuBar1::instance()->item(QStringLiteral("ArchivioComunicazioni"))->menu()->actions();
    for (const QList<QAction*>& entries : menus) {
        QSet<QKeySequence> letters;
        for (QAction* entry : entries) {
            if (entry->isSeparator())
                continue;
            const QKeySequence letter = QKeySequence::mnemonic(entry->text());
            // Every entry other than a separator must have a letter.
            EXPECT_FALSE(letter.isEmpty()) << entry->objectName().toStdString();
            // A letter already used in the same group fails the test.
            EXPECT_FALSE(letters.contains(letter)) << entry->objectName().toStdString();
            letters.insert(letter);
        }
    }
}

TEST_F(MenuBarTest, WorkingWindowInFrontDisablesTheFiveWindowCommands)
{
    startProgram();
    // Runs the same update the menus run before showing, then counts how many of the five window
    // commands are enabled.
    auto enabledCommands = [] {
        MenuBar1::instance()->update();
        int enabled = 0;
        for (QAction* item : windowCommands())
            enabled += item->isEnabled() ? 1 : 0;
        return enabled;
    };
    EXPECT_EQ(enabledCommands(), 5) << "the about window in front disables nothing";
    Info::instance()->Close();
    EXPECT_EQ(enabledCommands(), 5) << "no window in front";

    // Opening a working window puts it in front, and all five commands are disabled.
    StandIn* work = StandIn::instance();
    EXPECT_EQ(enabledCommands(), 0);
    // Items outside the five stay enabled with a working window in front.
    for (const char* other : {"ArchivioEsci", "EditCopy", "HelpQuorvelLeggimi", "ArchivioInfosuQuorvel"})
        EXPECT_TRUE(MenuBar1::instance()->item(QString::fromLatin1(other))->isEnabled()) << other;

    // Opening a menu runs the same update.
    QMenu* archivio = MenuBar1::instance()->item(QStringLiteral("ArchivioMenu"))->menu();
    // The item is enabled by hand first, so the next check proves that aboutToShow ran the update.
    ArchivioContribuenti()->setEnabled(true);
    emit archivio->aboutToShow();
    EXPECT_FALSE(ArchivioContribuenti()->isEnabled());

    work->Close();
    // Closing the working window enables all five again.
    EXPECT_EQ(enabledCommands(), 5);
}

TEST_F(MenuBarTest, KeysOpenTheMenusAndChooseTheirItemsFromEveryWindow)
{
    startProgram();
    QStringList chosen;
    for (const char* name : {"ArchivioContribuenti", "ArchivioIntermediari", "ComunicazioniNuova", "ComunicazioniApri",
                             "ComunicazioniEsporta", "EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear",
                             "EditSelectAll", "HelpQuorvelLeggimi", "ArchivioInfosuQuorvel"}) {
        QAction* item = MenuBar1::instance()->item(QString::fromLatin1(name));
        // Records each item chosen, so each case can check that exactly one item fired, or none.
        QObject::connect(item, &QAction::triggered, [&chosen, name] { chosen << QString::fromLatin1(name); });
    }
    // Which window is in front for a case: the about window, none, or a working window.
    enum Front { About, NoWindow, WorkingWindowInFront };
    const struct {
        Front front;
        std::initializer_list<QKeyCombination> keys;
        const char* choice; // nullptr: nothing is chosen
    } cases[] = {
        // The about window stands on its own over the frame, as at every start.
        {About, {Qt::ALT | Qt::Key_A, Qt::Key_C}, "ArchivioContribuenti"},
        {About, {Qt::Key_F10, Qt::Key_Down, Qt::Key_Return}, "ArchivioIntermediari"},
        {NoWindow, {Qt::ALT | Qt::Key_A, Qt::Key_C}, "ArchivioContribuenti"},
        {NoWindow, {Qt::ALT | Qt::Key_A, Qt::Key_I}, "ArchivioIntermediari"},
        {NoWindow, {Qt::ALT | Qt::Key_A, Qt::Key_M, Qt::Key_N}, "ComunicazioniNuova"},
        {NoWindow, {Qt::ALT | Qt::Key_A, Qt::Key_M, Qt::Key_A}, "ComunicazioniApri"},
        {NoWindow, {Qt::ALT | Qt::Key_A, Qt::Key_M, Qt::Key_E}, "ComunicazioniEsporta"},
        {NoWindow, {Qt::ALT | Qt::Key_C, Qt::Key_A}, "EditUndo"},
        {NoWindow, {Qt::ALT | Qt::Key_C, Qt::Key_T}, "EditCut"},
        {NoWindow, {Qt::ALT | Qt::Key_C, Qt::Key_C}, "EditCopy"},
        {NoWindow, {Qt::ALT | Qt::Key_C, Qt::Key_I}, "EditPaste"},
        {NoWindow, {Qt::ALT | Qt::Key_C, Qt::Key_N}, "EditClear"},
        {NoWindow, {Qt::ALT | Qt::Key_C, Qt::Key_S}, "EditSelectAll"},
        {NoWindow, {Qt::ALT | Qt::Key_H, Qt::Key_Q}, "HelpQuorvelLeggimi"},
        {NoWindow, {Qt::ALT | Qt::Key_H, Qt::Key_I}, "ArchivioInfosuQuorvel"},
        // F10 opens the first menu on its first item; the arrows walk the bar and the menus.
        {NoWindow, {Qt::Key_F10, Qt::Key_Return}, "ArchivioContribuenti"},
        {NoWindow, {Qt::Key_F10, Qt::Key_Right, Qt::Key_Return}, "EditUndo"},
        {NoWindow, {Qt::Key_F10, Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Return},
         "ComunicazioniApri"},
        // Alt alone moves the keyboard to the bar; Down opens the menu there.
        {NoWindow, {Qt::Key_Alt, Qt::Key_Down, Qt::Key_Return}, "ArchivioContribuenti"},
        {NoWindow, {Qt::Key_Alt, Qt::Key_Right, Qt::Key_Down, Qt::Key_Return}, "EditUndo"},
        // A disabled item's letter chooses nothing; Escape leaves the menu and then the bar.
        {WorkingWindowInFront, {Qt::ALT | Qt::Key_A, Qt::Key_C, Qt::Key_Escape, Qt::Key_Escape}, nullptr},
        {WorkingWindowInFront, {Qt::ALT | Qt::Key_A, Qt::Key_M, Qt::Key_N, Qt::Key_Escape, Qt::Key_Escape, Qt::Key_Escape},
         nullptr},
        {WorkingWindowInFront, {Qt::Key_F10, Qt::Key_Escape, Qt::Key_Escape}, nullptr},
        {WorkingWindowInFront, {Qt::Key_F10, Qt::Key_Return, Qt::Key_Down, Qt::Key_Return, Qt::Key_Escape,
                                Qt::Key_Escape, Qt::Key_Escape}, nullptr},
    };
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        // Every window closed but the one the case wants in front; the desktop activates it.
        for (platform::Window* window : platform::Window::openWindows())
            if (!(c.front == About && qobject_cast<Info*>(window)))
                window->Close();
        // Lets the closes take effect before the next window is opened.
        QApplication::processEvents();
        if (c.front == About)
            Info::instance()->Show();
        else if (c.front == WorkingWindowInFront)
            StandIn::instance();
        // Keys go to the active window, which is the about window or the frame.
        QApplication::setActiveWindow(c.front == About ? static_cast<QWidget*>(Info::instance())
                                                       : platform::Frame::instance());
        // "Apri..." asks for the archive to open: the user cancels.
        if (c.choice && qstrcmp(c.choice, "ComunicazioniApri") == 0)
            dialogs.answerFile(QString());
        // Clears what the previous case recorded.
        chosen.clear();

        QMenuBar* bar = platform::Frame::instance()->menuBar();
        // The focus before the keys, compared below with where the keys leave it.
        QWidget* before = QApplication::focusWidget();
        testsupport::pressKeys(c.keys);
        EXPECT_EQ(chosen, c.choice ? QStringList{QString::fromLatin1(c.choice)} : QStringList()) << "case " << n;
        // After each case, no menu stays open and no title stays highlighted.
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "case " << n << ": a menu stays open";
        EXPECT_EQ(bar->activeAction(), nullptr) << "case " << n << ": a menu title stays highlighted";
        // When the focus was somewhere other than the bar, the keys must not leave it on the bar.
        if (before && before != bar) {
            EXPECT_NE(QApplication::focusWidget(), bar) << "case " << n << ": the bar keeps the keys";
        }
        // Closes any leftover menu, so that a failing case does not spoil the next one.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
    // No dialog appeared that the fixture was not told to expect.
    EXPECT_EQ(dialogs.unexpected, 0);
}

TEST_F(MenuBarTest, AltAloneShowsTheKeyboardOnTheFirstTitleAsIfItsMenuWereOpen)
{
    startProgram();
    Info::instance()->Close();
    QApplication::setActiveWindow(platform::Frame::instance());
    QMenuBar* bar = platform::Frame::instance()->menuBar();
    QAction* archivio = MenuBar1::instance()->item(QStringLiteral("ArchivioMenu"));
    const QRect title = bar->actionGeometry(archivio);
    // The first title as it looks before any key is pressed.
    const QImage plain = bar->grab(title).toImage();

    testsupport::pressKey(Qt::Key_Alt);
    // Alt alone makes the first title the bar's active action.
    ASSERT_EQ(bar->activeAction(), archivio);
    const QImage onTheKeyboard = bar->grab(title).toImage();
    EXPECT_NE(onTheKeyboard, plain) << "nothing shows where the keyboard stands";
    testsupport::pressKey(Qt::Key_Down);
    ASSERT_TRUE(archivio->menu()->isVisible());
    // With the menu open, the title looks just as it did under Alt alone.
    EXPECT_EQ(bar->grab(title).toImage(), onTheKeyboard);

    testsupport::pressKeys({Qt::Key_Escape, Qt::Key_Escape});
    EXPECT_EQ(bar->activeAction(), nullptr);
    // Two Escapes leave the menu and then the bar; the title looks as it did at first.
    EXPECT_EQ(bar->grab(title).toImage(), plain);
}

TEST_F(MenuBarTest, QuitClosesTheRegistries)
{
    startProgram();
    ASSERT_TRUE(choose("ArchivioEsci"));
    EXPECT_TRUE(platform::Frame::instance()->quitRequested());
    // Quitting closes both registries.
    EXPECT_FALSE(App::instance().dbContrib->isOpen());
    EXPECT_FALSE(App::instance().dbInterm->isOpen());
}

TEST_F(MenuBarTest, ReadmeOpensWhenPresentAndNothingHappensOtherwise)
{
    QStringList opened;
    // Records each path it is asked to open and reports success, so no real program is started.
    platform::Desktop::setOpener([&](const QString& path) {
        opened << path;
        return true;
    });
    startProgram();
    ASSERT_TRUE(choose("HelpQuorvelLeggimi"));
    // Without the readme file, choosing the item opens nothing and shows no message.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // An empty file is enough: only its presence is tested.
    QFile file(programFile(QStringLiteral("Quorvel Leggimi!.rtf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(choose("HelpQuorvelLeggimi"));
    EXPECT_EQ(opened, QStringList{programFile(QStringLiteral("Quorvel Leggimi!.rtf"))});
    // Puts back the default opener for the tests that follow.
    platform::Desktop::setOpener({});
}

TEST_F(MenuBarTest, FileTypesDescribeArchiveAndTelematicFile)
{
    startProgram();
    // The archive type has a filter and Mac type and creator codes; the telematic file type has
    // only a filter.
    EXPECT_EQ(FileTypes1::DBase().filter(), QStringLiteral("Archivio di Quorvel (*.arcqv)"));
    EXPECT_EQ(FileTypes1::DBase().MacType, QStringLiteral("QVdb"));
    EXPECT_EQ(FileTypes1::DBase().MacCreator, QStringLiteral("QVap"));
    EXPECT_EQ(FileTypes1::DBase2().filter(), QStringLiteral("File Telematico di Quorvel (*.grd00)"));
    EXPECT_TRUE(FileTypes1::DBase2().MacType.isEmpty());
    EXPECT_TRUE(FileTypes1::DBase2().MacCreator.isEmpty());
}

TEST_F(MenuBarTest, EditingCommandsActOnTheFocusedField)
{
    startProgram();
    Info::instance()->Close();
    StandIn* work = StandIn::instance();
    auto* field = new platform::TextField(work);
    // With this mask, typed letters turn to capitals, as the next check shows.
    field->setMask(QStringLiteral(">"));
    field->show();
    work->activateWindow();
    field->setFocus();
    // Waits until the field really holds the focus, since the editing commands act on the focused
    // field.
    ASSERT_TRUE(testsupport::waitFor([&] { return QApplication::focusWidget() == field; }));
    auto run = [](const char* name) { EXPECT_TRUE(choose(name)); };

    QTest::keyClicks(field, QStringLiteral("abc"));
    run("EditSelectAll");
    EXPECT_EQ(field->selectedText(), QStringLiteral("ABC"));
    run("EditCut");
    // Cut takes all the selected text out of the field.
    EXPECT_EQ(field->text(), QString());
    run("EditPaste");
    run("EditPaste");
    EXPECT_EQ(field->text(), QStringLiteral("ABCABC"));
    run("EditUndo");
    // Undo takes back only the last paste.
    EXPECT_EQ(field->text(), QStringLiteral("ABC"));
    field->setSelection(0, 1);
    run("EditCopy");
    run("EditClear");
    // Copy takes the selected A, then Clear removes it without touching the clipboard.
    EXPECT_EQ(field->text(), QStringLiteral("BC"));
    field->setCursorPosition(2);
    run("EditPaste");
    // Pasting at the end brings back the copied A.
    EXPECT_EQ(field->text(), QStringLiteral("BCA"));
}

using AboutTest = AppFixture;

TEST_F(AboutTest, VersionLineIsComposedOncePerWindow)
{
    startProgram();
    const QString line = QStringLiteral("Versione ") + QStringLiteral(QUORVEL_VERSION);
    Info* about = Info::instance();
    // The version line is "Versione " followed by the build's version.
    EXPECT_EQ(about->StaticText1->text(), line);

    ASSERT_TRUE(choose("ArchivioInfosuQuorvel"));
    // Choosing the about item while the window is open brings back the same window.
    EXPECT_EQ(Info::instance(), about) << "no second about window";
    EXPECT_EQ(about->StaticText1->text(), line);

    QTest::keyClick(about, Qt::Key_Return);
    // Return presses OK, which closes the window.
    EXPECT_TRUE(about->isClosed()) << "Return presses OK";
    ASSERT_TRUE(choose("ArchivioInfosuQuorvel"));
    // After a close, the item makes a new window, with the same line.
    EXPECT_NE(Info::instance(), about);
    EXPECT_EQ(Info::instance()->StaticText1->text(), line);
}

TEST_F(AboutTest, MenusStayUsableWhileItIsOpenAndWorkingWindowsOpenBehindIt)
{
    startProgram();
    Info* about = Info::instance();
    ASSERT_TRUE(about->isVisible());

    ASSERT_TRUE(choose("ArchivioContribuenti"));
    Contribuenti* list = Contribuenti::instance();
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(about->isVisible());
    // The list opens behind the about window, which stays in front.
    EXPECT_EQ(platform::Frame::instance()->frontWindow(), about) << "the list opened behind it";
    // In front, the about window disables nothing: the same list again, then the other one.
    ASSERT_TRUE(choose("ArchivioContribuenti"));
    EXPECT_EQ(Contribuenti::instance(), list) << "no second list";
    ASSERT_TRUE(choose("ArchivioIntermediari"));
    EXPECT_TRUE(Intermediari::instance()->isVisible());

    // The user turns to the lists; the about item brings the about window back to the front.
    QApplication::setActiveWindow(platform::Frame::instance());
    ASSERT_FALSE(about->isActiveWindow());
    ASSERT_TRUE(choose("ArchivioInfosuQuorvel"));
    EXPECT_EQ(Info::instance(), about);
    // The about item activates the window it brings back, which may happen only after some events.
    EXPECT_TRUE(testsupport::waitFor([about] { return about->isActiveWindow(); }));

    // Once it is closed a working window is in front, and the window commands cannot be chosen.
    QTest::mouseClick(about->PushButton1, Qt::LeftButton);
    EXPECT_TRUE(about->isClosed());
    // Once the about window closes, the list is in front, so the window commands are disabled and
    // cannot be chosen.
    EXPECT_FALSE(choose("ArchivioContribuenti"));
    // Items outside the five can still be chosen.
    EXPECT_TRUE(choose("HelpQuorvelLeggimi"));
}

TEST_F(AboutTest, MissingPictureShowsNothingUntilItIsPutInPlace)
{
    startProgram();
    // With no picture file, the image stays empty and no message is shown.
    EXPECT_TRUE(Info::instance()->ImageWell1->pixmap().isNull());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // Closes the about window, so that the next instance call builds a new one.
    Info::instance()->PushButton1->click();

    QDir(folder.path()).mkpath(QStringLiteral("Resources"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    // A 40 by 30 picture saved where the about window looks for it.
    ASSERT_TRUE(picture.save(folder.file(QStringLiteral("Resources/quorvelo.jpg")), "JPG"));
    // A new about window loads the picture now in place.
    Info::instance();
    EXPECT_EQ(Info::instance()->ImageWell1->pixmap().size(), QSize(40, 30));
}

} // namespace
