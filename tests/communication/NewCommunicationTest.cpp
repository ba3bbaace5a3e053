#include "CommunicationFixture.h"

#include "communication/Archive.h"
#include "communication/NewCommunication.h"

#include <QDir>
#include <QFile>

#include <map>

using namespace Qt::StringLiterals;
using communication::ChosenFile;

namespace {

TEST(NewArchiveName, IsTheCodeTheMonthsFirstLettersAndTheYearsLastDigits)
{
    const char* months[] = {"GEN", "FEB", "MAR", "APR", "MAG", "GIU", "LUG", "AGO", "SET", "OTT", "NOV", "DIC"};
    for (int month = 0; month < 12; ++month)
        EXPECT_EQ(communication::suggestedArchiveName(u"RSSMRA80A01H501U"_s, month, 2013),
                  u"RSSMRA80A01H501U_"_s + QString::fromLatin1(months[month]) + u"13"_s);
    EXPECT_EQ(communication::suggestedArchiveName(u"01234567890"_s, 11, 2009), u"01234567890_DIC09"_s);
    EXPECT_EQ(communication::suggestedArchiveName(u"01234567890"_s, 0, 2020), u"01234567890_GEN20"_s);
}

TEST(NewArchiveName, TheTaxpayerCodeIsTheRowUpToItsFirstBlank)
{
    EXPECT_EQ(communication::codeOfTaxpayerRow(u"RSSMRA80A01H501U - ROSSI MARIO"_s), u"RSSMRA80A01H501U"_s);
    EXPECT_EQ(communication::codeOfTaxpayerRow(u"01234567890 - ALFA E OMEGA SPA"_s), u"01234567890"_s);
}

// What lies in the chosen file before the user picks it for RSSMRA80A01H501U, March 2013.
enum class Content {
    Nothing, SameArchive, OtherTaxpayer, OtherMonth, OtherYear,
    NoHeader, NoHeaderOwnPlaces, NoHeaderOtherPlace, NoHeaderOtherPlaceInDays, NoHeaderPlaceOfNone,
    NoHeaderTaxpayersDamaged, NoHeaderPlacesDamaged, NoHeaderTaxpayerUnderTheWrongKey,
    Junk, Empty, OtherDatabase
};

struct ChosenCase {
    const char* name;
    Content content;
    ChosenFile kind;
    const char* refusal; // after the file's path; "" when the file may be used
    bool asks;           // whether the user is asked first
};

void PrintTo(const ChosenCase& c, std::ostream* os) { *os << c.name; }

class ChosenFileTest : public communicationtest::RegistryFixture, public ::testing::WithParamInterface<ChosenCase> {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        const qint64 rossi = addTaxpayer(u"RSSMRA80A01H501U"_s, u"ROSSI"_s, u"MARIO"_s);
        const qint64 alfa = addTaxpayer(u"01234567890"_s, u"ALFA SPA"_s);
        rossiPlaces = {addPlace(rossi, u"ROMA"_s, u"RM"_s, u"VIA ROMA 1"_s), addPlace(rossi, u"TIVOLI"_s, u"RM"_s, u"VIA PO 2"_s)};
        alfaPlace = addPlace(alfa, u"TORINO"_s, u"TO"_s, u"VIA PO 3"_s);
    }

    // An archive as an older build left it: its tables, the given places and one day of the
    // given place, and a header row naming this taxpayer, month and year unless `code` is empty.
    void writeArchive(const QString& code, int month, const QString& year, const std::vector<qint64>& places = {},
                      qint64 dayPlace = 0)
    {
        testsupport::makeDatabase(path, communication::Archive::tableStatements());
        communication::Archive archive(path);
        ASSERT_TRUE(archive.open());
        std::vector<communication::IncludedPlace> included;
        for (qint64 place : places)
            included.push_back({place, true});
        ASSERT_TRUE(archive.rewritePlaces(included, contrib));
        if (dayPlace) {
            communication::DayRow day;
            day.date = QDate(2013, 3, 4);
            ASSERT_TRUE(archive.rewriteDays(dayPlace, {day}));
        }
        if (code.isEmpty())
            return;
        communication::GeneralData data;
        data.month = month;
        data.year = year;
        data.intermediary = u"Invio telematico diretto"_s;
        ASSERT_TRUE(archive.writeHeader(data, communication::TaxpayerRef{code, 1}));
    }

    void writeBytes(const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    void put(Content content)
    {
        const QString code = u"RSSMRA80A01H501U"_s;
        const qint64 roma = rossiPlaces[0], tivoli = rossiPlaces[1];
        switch (content) {
        case Content::Nothing: break;
        case Content::SameArchive: writeArchive(code, 2, u"2013"_s); break;
        case Content::OtherTaxpayer: writeArchive(u"01234567890"_s, 2, u"2013"_s); break;
        case Content::OtherMonth: writeArchive(code, 3, u"2013"_s); break;
        case Content::OtherYear: writeArchive(code, 2, u"2012"_s); break;
        case Content::NoHeader: writeArchive(QString(), 0, QString()); break;
        case Content::NoHeaderOwnPlaces: writeArchive(QString(), 0, QString(), {roma, tivoli}, tivoli); break;
        case Content::NoHeaderOtherPlace: writeArchive(QString(), 0, QString(), {roma, alfaPlace}, roma); break;
        case Content::NoHeaderOtherPlaceInDays: writeArchive(QString(), 0, QString(), {roma}, alfaPlace); break;
        case Content::NoHeaderPlaceOfNone: writeArchive(QString(), 0, QString(), {roma}, 9999); break;
        case Content::NoHeaderTaxpayersDamaged:
        case Content::NoHeaderPlacesDamaged:
            writeArchive(QString(), 0, QString(), {roma, tivoli}, tivoli);
            testsupport::damageRootPage(contrib.databaseFile(), content == Content::NoHeaderTaxpayersDamaged
                                                                    ? u"Contribuenti"_s
                                                                    : u"Luoghi"_s);
            break;
        case Content::NoHeaderTaxpayerUnderTheWrongKey:
            writeArchive(QString(), 0, QString(), {roma, tivoli}, tivoli);
            testsupport::addWideRows(contrib, u"Contribuenti"_s, u"CodFisc"_s, 20);
            testsupport::swapChildPages(contrib.databaseFile(), u"sqlite_autoindex_Contribuenti_1"_s);
            break;
        case Content::Junk: writeBytes(QByteArray(3000, 'q')); break;
        case Content::Empty: writeBytes(QByteArray()); break;
        case Content::OtherDatabase: {
            platform::Database other(path);
            ASSERT_TRUE(other.createDatabaseFile());
            ASSERT_TRUE(other.execute(u"CREATE TABLE Conti (Numero TEXT)"_s));
            break;
        }
        }
    }

    static QByteArray bytesOf(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QString path = archivePath(u"scelto.arcqv"_s);
    std::vector<qint64> rossiPlaces;
    qint64 alfaPlace = 0;
};

TEST_P(ChosenFileTest, OnlyThisCommunicationsOwnArchiveOrANewFileIsUsedAndNothingIsWritten)
{
    const ChosenCase& c = GetParam();
    put(c.content);
    const QByteArray before = bytesOf(path);

    const auto verdict = communication::judgeChosenFile(path, u"RSSMRA80A01H501U"_s, 2, 2013, contrib);
    EXPECT_EQ(verdict.kind, c.kind);
    const QString file = QDir::toNativeSeparators(path);
    const QString refusal = QString::fromUtf8(c.refusal);
    EXPECT_EQ(verdict.refusal, refusal.isEmpty() ? QString() : u"Il file "_s + file + refusal);
    EXPECT_EQ(verdict.usable(), refusal.isEmpty());
    EXPECT_EQ(verdict.question,
              c.asks ? u"Il file "_s + file
                           + u" è un archivio di comunicazione che non contiene ancora i dati generali. Riprenderlo "
                             "come comunicazione di RSSMRA80A01H501U per Marzo 2013? I dati generali vi vengono "
                             "registrati subito; i corrispettivi già salvati restano come sono."_s
                     : QString());
    EXPECT_EQ(bytesOf(path), before) << "the chosen file is only read";
}

class ChosenFileBesideAJournalTest : public ChosenFileTest {};

// This communication's own archive, with a file by its journal's name beside it that SQLite did
// not write: SQLite would take it for the journal of a save cut short, and delete it or roll the
// archive back with it. The archive is refused by that name, and both keep every byte. An empty
// one, or one beginning with zeros, is no journal to SQLite: the archive is this communication's.
TEST_F(ChosenFileBesideAJournalTest, IsRefusedByTheJournalsNameUnlessSQLiteWouldTakeItForNoJournal)
{
    put(Content::SameArchive);
    const QString journal = path + u"-journal"_s;
    for (const testsupport::JournalLookalike& lookalike : testsupport::journalLookalikes()) {
        SCOPED_TRACE(lookalike.name);
        ASSERT_TRUE(testsupport::writeBytes(journal, lookalike.bytes));
        const QByteArray before = bytesOf(path);

        const auto verdict = communication::judgeChosenFile(path, u"RSSMRA80A01H501U"_s, 2, 2013, contrib);

        if (lookalike.refused) {
            EXPECT_EQ(verdict.kind, ChosenFile::NotAnArchive);
            EXPECT_EQ(verdict.refusal,
                      u"Accanto a «scelto.arcqv» c'è «scelto.arcqv-journal», che non è un giornale di SQLite: SQLite "
                      "lo prenderebbe per il giornale di un salvataggio interrotto di «scelto.arcqv» e lo "
                      "cancellerebbe, o con esso riporterebbe indietro «scelto.arcqv». Spostare o rinominare "
                      "«scelto.arcqv-journal». Il file non viene né aperto né sovrascritto: scegliere un altro "
                      "file."_s);
        } else {
            EXPECT_EQ(verdict.kind, ChosenFile::SameCommunication);
            EXPECT_TRUE(verdict.usable());
        }
        EXPECT_TRUE(verdict.question.isEmpty());
        EXPECT_EQ(bytesOf(path), before);
        EXPECT_EQ(bytesOf(journal), lookalike.bytes);
    }
}

// A new name with what SQLite would take for the new archive's own journal or log already beside
// it: the archive, built aside and given the name, could not be opened, so the name is refused
// before anything is made, by the name of what lies beside it, which keeps every byte.
TEST_F(ChosenFileBesideAJournalTest, ANewNameIsRefusedByWhatLiesBesideItUnderTheJournalsOrTheLogsName)
{
    const QString notUsed = u" Il file non viene né aperto né sovrascritto: scegliere un altro file."_s;
    const struct {
        const char* name;
        QString beside;
        QString message;
    } cases[] = {
        {"a text by the journal's name", u"-journal"_s,
         u"Accanto a «scelto.arcqv» c'è «scelto.arcqv-journal», che non è un giornale di SQLite: SQLite lo prenderebbe "
         "per il giornale di un salvataggio interrotto di «scelto.arcqv» e lo cancellerebbe, o con esso riporterebbe "
         "indietro «scelto.arcqv». Spostare o rinominare «scelto.arcqv-journal»."_s},
        {"a text by the log's name", u"-wal"_s,
         u"Accanto a «scelto.arcqv» c'è «scelto.arcqv-wal», che non è il registro delle modifiche (write-ahead log) di "
         "«scelto.arcqv»: «scelto.arcqv» non ne tiene uno. SQLite lo prenderebbe comunque per il registro di "
         "«scelto.arcqv», leggerebbe e scriverebbe le pagine di «scelto.arcqv» attraverso di esso, e poi lo "
         "cancellerebbe. Spostare o rinominare «scelto.arcqv-wal»."_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString beside = path + c.beside;
        ASSERT_TRUE(testsupport::writeBytes(beside, "testo"));
        const std::map<QString, QByteArray> files = testsupport::regularFilesIn(folder.path());

        const auto verdict = communication::judgeChosenFile(path, u"RSSMRA80A01H501U"_s, 2, 2013, contrib);

        EXPECT_EQ(verdict.kind, ChosenFile::NotAnArchive);
        EXPECT_FALSE(verdict.usable());
        EXPECT_EQ(verdict.refusal, c.message + notUsed);
        EXPECT_TRUE(testsupport::regularFilesIn(folder.path()) == files) << "nothing is made, nothing changes";
        ASSERT_TRUE(QFile::remove(beside));
    }
    // With nothing beside it, the name is a new archive's.
    EXPECT_EQ(communication::judgeChosenFile(path, u"RSSMRA80A01H501U"_s, 2, 2013, contrib).kind, ChosenFile::New);
}

// This very communication's archive, which another program holds locked or whose first page is
// damaged, may well be an archive: it is not called a file of another kind, but told as "Apri..."
// tells it, the lock by SQLite's answer. Nothing is written to it or beside it.
class ChosenArchiveThatCannotBeReadTest : public ChosenFileTest {};

TEST_F(ChosenArchiveThatCannotBeReadTest, IsToldAsApriTellsItAndNothingIsWritten)
{
    const QString notUsed = u"Il file non viene né aperto né sovrascritto: scegliere un altro file."_s;
    const struct {
        const char* name;
        bool locked;  // else its first page is damaged
        QString refusal;
    } cases[] = {
        {"locked by another connection", true,
         u"Database Error: 5\n\ndatabase is locked\n\n"_s + QDir::toNativeSeparators(path) + u"\n\n"_s + notUsed},
        {"first page damaged", false,
         u"Il file «scelto.arcqv» è danneggiato o non è un archivio di Quorvel: SQLite non riesce a leggerlo («database "
         "disk image is malformed»). Usare una copia integra dell'archivio. "_s + notUsed},
    };
    const auto judge = [this] {
        return communication::judgeChosenFile(path, u"RSSMRA80A01H501U"_s, 2, 2013, contrib);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(!QFile::exists(path) || QFile::remove(path));
        writeArchive(u"RSSMRA80A01H501U"_s, 2, u"2013"_s, rossiPlaces);
        const QByteArray whole = bytesOf(path);
        // Held until the check has returned: the check waits for it as long as a connection
        // waits for a lock, and then gives up.
        platform::Database other(path);
        if (c.locked) {
            ASSERT_TRUE(other.connect());
            ASSERT_TRUE(other.execute(u"BEGIN EXCLUSIVE"_s));
        } else {
            testsupport::damageFirstPage(path);
        }
        const std::map<QString, QByteArray> files = testsupport::regularFilesIn(folder.path());

        const auto verdict = judge();

        EXPECT_EQ(verdict.kind, ChosenFile::NotAnArchive);
        EXPECT_FALSE(verdict.usable());
        EXPECT_EQ(verdict.refusal, c.refusal);
        EXPECT_TRUE(verdict.question.isEmpty());
        EXPECT_TRUE(testsupport::regularFilesIn(folder.path()) == files) << "neither the file nor any beside it changes";
        if (c.locked) {
            // Once the lock goes, the same file is this communication's archive.
            ASSERT_TRUE(other.rollback());
            other.close();
            EXPECT_EQ(bytesOf(path), whole);
            EXPECT_EQ(judge().kind, ChosenFile::SameCommunication);
        }
    }
}

class ChosenFileBesideALogTest : public ChosenFileTest {};

// This communication's own archive, which keeps a rollback journal, with the log of a copy of it
// beside it (one whose header names another month): SQLite would take it for the archive's own
// log and read the copy's header. The archive is refused by the log's name, and both keep every
// byte.
TEST_F(ChosenFileBesideALogTest, IsRefusedByTheNameOfALogThatIsNotItsOwn)
{
    put(Content::SameArchive);
    testsupport::putLogOfACopy(path, u"UPDATE Record0 SET Periodo=3"_s);
    const QByteArray before = bytesOf(path);
    const QByteArray log = bytesOf(path + u"-wal"_s);

    const auto verdict = communication::judgeChosenFile(path, u"RSSMRA80A01H501U"_s, 2, 2013, contrib);

    EXPECT_EQ(verdict.kind, ChosenFile::NotAnArchive);
    EXPECT_EQ(verdict.refusal,
              u"Accanto a «scelto.arcqv» c'è «scelto.arcqv-wal», che non è il registro delle modifiche (write-ahead "
              "log) di «scelto.arcqv»: «scelto.arcqv» non ne tiene uno. SQLite lo prenderebbe comunque per il registro "
              "di «scelto.arcqv», leggerebbe e scriverebbe le pagine di «scelto.arcqv» attraverso di esso, e poi lo "
              "cancellerebbe. Spostare o rinominare «scelto.arcqv-wal». Il file non viene né aperto né sovrascritto: "
              "scegliere un altro file."_s);
    EXPECT_TRUE(verdict.question.isEmpty());
    EXPECT_EQ(bytesOf(path), before);
    EXPECT_EQ(bytesOf(path + u"-wal"_s), log);
    EXPECT_FALSE(QFile::exists(path + u"-shm"_s));
}

// A registry that cannot be read does not say whose the places are: not taken for no places.
const char* const kRegistryDamaged =
    " è un archivio di comunicazione che non contiene ancora i dati generali e non viene né aperto né sovrascritto, "
    "perché non si può controllare di chi siano i suoi luoghi. L'archivio dei contribuenti «Contribuenti.rsd» è "
    "danneggiato o non è quello scritto da Quorvel: SQLite non riesce a leggerlo («database disk image is "
    "malformed»). Rimettere al suo posto, accanto al programma, una copia integra del file.";
// Nor does one damaged so that it does not find the taxpayer, without an error: the look-up of its
// code goes down the wrong branch of the codes' index.
const char* const kRegistryDamagedUnderTheWrongKey =
    " è un archivio di comunicazione che non contiene ancora i dati generali e non viene né aperto né sovrascritto, "
    "perché non si può controllare di chi siano i suoi luoghi. L'archivio dei contribuenti «Contribuenti.rsd» è "
    "danneggiato: il controllo di integrità di SQLite ha trovato «row 1 missing from index "
    "sqlite_autoindex_Contribuenti_1». Rimettere al suo posto, accanto al programma, una copia integra del file.";
const char* const kOtherPlaces = " è un archivio di comunicazione che non contiene ancora i dati generali e riguarda "
                                 "luoghi che nell'archivio dei Contribuenti non sono di RSSMRA80A01H501U: non viene "
                                 "né aperto né sovrascritto. Scegliere un altro file.";

INSTANTIATE_TEST_SUITE_P(
    Cases, ChosenFileTest,
    ::testing::Values(
        ChosenCase{"NoSuchFile", Content::Nothing, ChosenFile::New, "", false},
        ChosenCase{"SameCommunication", Content::SameArchive, ChosenFile::SameCommunication, "", false},
        ChosenCase{"OtherTaxpayer", Content::OtherTaxpayer, ChosenFile::OtherCommunication,
                   " è già l'archivio della comunicazione di «01234567890» per Marzo 2013: non viene né aperto né "
                   "sovrascritto. Scegliere un altro file.", false},
        ChosenCase{"OtherMonth", Content::OtherMonth, ChosenFile::OtherCommunication,
                   " è già l'archivio della comunicazione di «RSSMRA80A01H501U» per Aprile 2013: non viene né aperto "
                   "né sovrascritto. Scegliere un altro file.", false},
        ChosenCase{"OtherYear", Content::OtherYear, ChosenFile::OtherCommunication,
                   " è già l'archivio della comunicazione di «RSSMRA80A01H501U» per Marzo 2012: non viene né aperto "
                   "né sovrascritto. Scegliere un altro file.", false},
        ChosenCase{"ArchiveWithoutHeaderOrPlaces", Content::NoHeader, ChosenFile::ArchiveWithoutHeader, "", true},
        ChosenCase{"ArchiveWithoutHeaderOfThisTaxpayersPlaces", Content::NoHeaderOwnPlaces,
                   ChosenFile::ArchiveWithoutHeader, "", true},
        ChosenCase{"ArchiveWithoutHeaderWithAnotherTaxpayersPlace", Content::NoHeaderOtherPlace,
                   ChosenFile::OtherPlaces, kOtherPlaces, false},
        ChosenCase{"ArchiveWithoutHeaderWithDaysOfAnotherTaxpayersPlace", Content::NoHeaderOtherPlaceInDays,
                   ChosenFile::OtherPlaces, kOtherPlaces, false},
        ChosenCase{"ArchiveWithoutHeaderWithDaysOfAPlaceOfNoTaxpayer", Content::NoHeaderPlaceOfNone,
                   ChosenFile::OtherPlaces, kOtherPlaces, false},
        ChosenCase{"ArchiveWithoutHeaderAndTheTaxpayersDamaged", Content::NoHeaderTaxpayersDamaged,
                   ChosenFile::RegistryUnread, kRegistryDamaged, false},
        ChosenCase{"ArchiveWithoutHeaderAndTheirPlacesDamaged", Content::NoHeaderPlacesDamaged,
                   ChosenFile::RegistryUnread, kRegistryDamaged, false},
        ChosenCase{"ArchiveWithoutHeaderAndTheTaxpayerUnderTheWrongKey", Content::NoHeaderTaxpayerUnderTheWrongKey,
                   ChosenFile::RegistryUnread, kRegistryDamagedUnderTheWrongKey, false},
        ChosenCase{"NotADatabase", Content::Junk, ChosenFile::NotAnArchive,
                   " esiste già e non è un archivio di comunicazione di Quorvel: non viene né aperto né sovrascritto. "
                   "Scegliere un altro file.", false},
        ChosenCase{"EmptyFile", Content::Empty, ChosenFile::NotAnArchive,
                   " esiste già e non è un archivio di comunicazione di Quorvel: non viene né aperto né sovrascritto. "
                   "Scegliere un altro file.", false},
        ChosenCase{"OtherDatabase", Content::OtherDatabase, ChosenFile::NotAnArchive,
                   " esiste già e non è un archivio di comunicazione di Quorvel: non viene né aperto né sovrascritto. "
                   "Scegliere un altro file.", false}),
    [](const auto& info) { return std::string(info.param.name); });

// This very communication's archive, with a place another program listed twice. Rows that repeat
// one another exactly are no reason to refuse it (the editor removes them as it opens it); rows
// that disagree are, named as "Apri..." names them. The file is only read.
class ChosenArchiveWithCopiesTest : public ChosenFileTest {};

TEST_F(ChosenArchiveWithCopiesTest, IsRefusedOnlyWhenTheCopiesDisagree)
{
    const qint64 roma = rossiPlaces[0];
    const struct {
        const char* name;
        QString copy;     // the columns of the second row of ROMA
        QString refusal;  // empty: the file may be used
    } cases[] = {
        {"alike", u"idLuogo, Includi, Eccez, Ventilaz"_s, QString()},
        {"left out", u"idLuogo, 'False', Eccez, Ventilaz"_s,
         u"Il file «scelto.arcqv» ha nella tabella «Luoghi» due righe del luogo con codice %1 che non concordano "
         "(nella colonna «Includi» una ha «True» e l'altra «False»), e non si può sapere quale delle due valga: non è "
         "un archivio di Quorvel o è danneggiato. Il file non viene né aperto né sovrascritto: scegliere un altro "
         "file."_s.arg(roma)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        writeArchive(u"RSSMRA80A01H501U"_s, 2, u"2013"_s, rossiPlaces);
        {
            platform::Database raw(path);
            ASSERT_TRUE(raw.connect());
            exec(raw, u"INSERT INTO Luoghi SELECT "_s + c.copy + u" FROM Luoghi WHERE idLuogo=?"_s, {roma});
        }
        const QByteArray before = bytesOf(path);

        const auto verdict = communication::judgeChosenFile(path, u"RSSMRA80A01H501U"_s, 2, 2013, contrib);

        EXPECT_EQ(verdict.kind, c.refusal.isEmpty() ? ChosenFile::SameCommunication : ChosenFile::NotAnArchive);
        EXPECT_EQ(verdict.refusal, c.refusal);
        EXPECT_EQ(bytesOf(path), before) << "the chosen file is only read";
    }
}

} // namespace
