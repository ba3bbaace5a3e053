#include "CommunicationFixture.h"

#include "communication/Archive.h"
#include "platform/FileType.h"
#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

using namespace Qt::StringLiterals;
using communication::Archive;
using communication::DayRow;
using communication::GeneralData;
using communication::IncludedPlace;
using communication::StoredHeader;
using communication::TaxpayerRef;

namespace {

using Clock = std::chrono::steady_clock;

const platform::FileType kArchiveType{u"Archivio di Quorvel"_s, u".arcqv"_s, u"QVdb"_s, u"QVap"_s};

// An archive as an older build left it before its first close: its three tables, no header row.
class ArchiveTest : public communicationtest::RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        testsupport::makeDatabase(archive.path(), Archive::tableStatements());
        ASSERT_TRUE(archive.open()) << archive.errorMessage().toStdString();
        raw.setDatabaseFile(archive.path());
        ASSERT_TRUE(raw.connect());
    }

    // A trigger that makes the archive refuse some writes, as a full disk would.
    void refuse(const QString& when)
    {
        ASSERT_TRUE(raw.execute(u"CREATE TRIGGER refuse "_s + when + u" BEGIN SELECT RAISE(ABORT, 'disco pieno'); END"_s))
            << raw.errorMessage().toStdString();
    }

    static DayRow day(const QDate& date, bool absent, std::array<QString, DayRow::AmountCount> amounts = {})
    {
        DayRow row;
        row.date = date;
        row.absent = absent;
        row.amounts = std::move(amounts);
        return row;
    }

    Archive archive{folder.file(u"prova.arcqv"_s)};
    // A second connection to the same file, to look at what is stored.
    platform::Database raw;
};

// Waits until `fd` has something to read; false when it has nothing by `deadline`.
bool readable(int fd, Clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd wait{fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(left));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

// A creation in a process of its own, repeated until the process is killed (kill -9), as in a
// program killed while it makes an archive. The process says on a pipe when it is ready and each
// time a creation is over; it can be stopped (SIGSTOP) to look at the folder while it stands still.
class CreatingProcess {
public:
    CreatingProcess() = default;
    ~CreatingProcess()
    {
        if (m_pid > 0)
            kill();
        if (m_said >= 0)
            ::close(m_said);
    }
    CreatingProcess(const CreatingProcess&) = delete;
    CreatingProcess& operator=(const CreatingProcess&) = delete;

    // Forks; the child runs `creations`, which calls `say` when it is ready and after each
    // creation, and never returns. False when no process can be made.
    bool start(const std::function<void(const std::function<void()>& say)>& creations)
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        m_pid = ::fork();
        if (m_pid < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            return false;
        }
        if (m_pid == 0) {
            ::close(fds[0]);
            creations([said = fds[1]] {
                if (::write(said, "+", 1) != 1)
                    ::_exit(1);
            });
            ::_exit(1);
        }
        ::close(fds[1]);
        m_said = fds[0];
        return true;
    }

    // Waits until the process has said it is ready and then that `creations` creations are over;
    // false when it ends or is not that far by `deadline`.
    bool waitForCreations(int creations, Clock::time_point deadline)
    {
        for (int left = 1 + creations; left > 0;) {
            if (!readable(m_said, deadline))
                return false;
            char said = 0;
            const ssize_t read = ::read(m_said, &said, 1);
            if (read == 1)
                --left;
            else if (read == 0 || errno != EINTR)
                return false;
        }
        return true;
    }

    // Stops the process and waits until it stands still.
    bool stop()
    {
        int status = 0;
        return ::kill(m_pid, SIGSTOP) == 0 && ::waitpid(m_pid, &status, WUNTRACED) == m_pid && WIFSTOPPED(status);
    }
    void resume() { ::kill(m_pid, SIGCONT); }

    // Kills the process; its status as waitpid tells it.
    int kill()
    {
        int status = 0;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &status, 0);
        m_pid = 0;
        return status;
    }

private:
    pid_t m_pid = 0;
    int m_said = -1;
};

// The changes in a folder as the system tells them as they happen (inotify): a file made, written
// to, renamed or removed there.
class FolderChanges {
public:
    explicit FolderChanges(const QString& folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        m_watching = m_fd >= 0
            && ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                                   IN_CREATE | IN_MODIFY | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE)
                >= 0;
    }
    ~FolderChanges()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderChanges(const FolderChanges&) = delete;
    FolderChanges& operator=(const FolderChanges&) = delete;

    bool watching() const { return m_watching; }

    // Waits for the next change and takes all those told so far; false when none comes by `deadline`.
    bool wait(Clock::time_point deadline)
    {
        for (;;) {
            if (!readable(m_fd, deadline))
                return false;
            alignas(inotify_event) char events[4096];
            bool any = false;
            while (::read(m_fd, events, sizeof events) > 0)
                any = true;
            if (any)
                return true;
        }
    }

private:
    int m_fd;
    bool m_watching = false;
};

// A new archive is made whole, with its header row and places, or not at all.
class NewArchiveTest : public communicationtest::RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        const qint64 who = addTaxpayer(u"RSSMRA80A01H501U"_s, u"ROSSI"_s, u"MARIO"_s);
        roma = addPlace(who, u"ROMA"_s, u"RM"_s, u"VIA ROMA 1"_s, true, false);
        milano = addPlace(who, u"MILANO"_s, u"MI"_s, u"CORSO COMO 2"_s, false, true);
        taxpayer = TaxpayerRef{u"RSSMRA80A01H501U"_s, who};
    }

    bool make(Archive& archive)
    {
        return archive.create(kArchiveType, taxpayer, data, {{roma, true}, {milano, false}}, contrib);
    }

    TaxpayerRef taxpayer;
    GeneralData data{0, QString(), QString(), 3, u"2012"_s, u"Invio telematico diretto"_s, 0, QString()};
    qint64 roma = 0, milano = 0;
};

TEST_F(NewArchiveTest, AppearsWithItsTablesItsHeaderRowItsPlacesAndTheArchiveCodes)
{
    Archive archive(archivePath());
    ASSERT_TRUE(make(archive)) << archive.errorMessage().toStdString();
    EXPECT_TRUE(archive.isOpen());
    EXPECT_EQ(archive.path(), archivePath());

    platform::Database raw(archivePath());
    ASSERT_TRUE(raw.connect());
    EXPECT_EQ(rows(raw, u"SELECT name AS c0, sql AS c1 FROM sqlite_master ORDER BY rowid"_s),
              (QStringList{u"Record0|CREATE TABLE Record0 (Contrib TEXT, IdContrib INTEGER, Tipo INTEGER, DataOpz TEXT, "
                           "Prot TEXT, Periodo INTEGER, Anno TEXT, Intermed TEXT, Impegno INTEGER, DataImp TEXT)"_s,
                           u"Luoghi|CREATE TABLE Luoghi (idLuogo INTEGER, Includi TEXT, Eccez TEXT, Ventilaz TEXT)"_s,
                           u"Dettaglio|CREATE TABLE Dettaglio (idLuogo INTEGER, Data DATE, Assenza TEXT, ImpVV TEXT, "
                           "Imp04 TEXT, Imp10 TEXT, Imp20 TEXT, ImpNI TEXT, ImpES TEXT, ImpRP TEXT)"_s}));
    EXPECT_EQ(rows(raw, u"SELECT Contrib AS c0, IdContrib AS c1, Tipo AS c2, DataOpz AS c3, Prot AS c4, Periodo AS c5, "
                        "Anno AS c6, Intermed AS c7, Impegno AS c8, DataImp AS c9, typeof(IdContrib) AS c10, "
                        "typeof(Periodo) AS c11 FROM Record0"_s),
              QStringList{u"RSSMRA80A01H501U|%1|0|||3|2012|Invio telematico diretto|0||integer|integer"_s.arg(taxpayer.id)});
    EXPECT_EQ(rows(raw, u"SELECT idLuogo AS c0, Includi AS c1, Eccez AS c2, Ventilaz AS c3 FROM Luoghi ORDER BY rowid"_s),
              (QStringList{u"%1|True|True|False"_s.arg(roma), u"%1|False|False|True"_s.arg(milano)}));
    EXPECT_EQ(rows(raw, u"SELECT count(*) AS c0 FROM Dettaglio"_s), QStringList{u"0"_s});
    // Where the file system keeps extended attributes, the codes are there.
    if (!platform::macType(archivePath()).isEmpty()) {
        EXPECT_EQ(platform::macType(archivePath()), u"QVdb"_s);
        EXPECT_EQ(platform::macCreator(archivePath()), u"QVap"_s);
    }
    // Nothing but the archive is left in its folder.
    EXPECT_EQ(QDir(folder.path()).entryList({u"*prova*"_s}, QDir::Files | QDir::Hidden), QStringList{u"prova.arcqv"_s});

    // The places as stored; the places that the archive names.
    const auto stored = archive.places();
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 2u);
    EXPECT_EQ((*stored)[0].placeId, roma);
    EXPECT_TRUE((*stored)[0].included);
    EXPECT_EQ((*stored)[1].placeId, milano);
    EXPECT_FALSE((*stored)[1].included);
}

TEST_F(NewArchiveTest, ThatCannotBeCompletedLeavesNoFileBehind)
{
    const struct {
        const char* name;
        // The name was free when looked at and taken before the file could have it (here by a
        // link leading nowhere, which is there and yet no file). Otherwise the places' marks
        // cannot be read, after the tables and the header row were made.
        bool nameTaken;
    } cases[] = {{"registry unreadable", false}, {"name taken meanwhile", true}};
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        const QString path = archivePath(name + u".arcqv"_s);
        if (c.nameTaken) {
            ASSERT_TRUE(QFile::link(path + u".altrove"_s, path));
        } else {
            exec(contrib, u"ALTER TABLE Luoghi RENAME TO Altro"_s);
        }
        Archive archive(path);
        EXPECT_FALSE(make(archive)) << c.name;
        EXPECT_FALSE(archive.errorMessage().isEmpty()) << c.name;
        EXPECT_FALSE(archive.isOpen()) << c.name;
        EXPECT_FALSE(QFile::exists(path)) << c.name;
        EXPECT_EQ(QFileInfo(path).isSymLink(), c.nameTaken) << c.name << ": what took the name is left as it was";
        EXPECT_EQ(QDir(folder.path()).entryList({u"*"_s + name + u"*"_s}, QDir::Files | QDir::Hidden | QDir::System).size(),
                  c.nameTaken ? 1 : 0)
            << c.name << ": no temporary file is left";
        if (!c.nameTaken)
            exec(contrib, u"ALTER TABLE Altro RENAME TO Luoghi"_s);
    }
}

TEST_F(NewArchiveTest, IsHeldFromItsCommitUntilItHasItsNameSoAnotherCreationLeavesIt)
{
    // Another program making the same name looks for leftovers over and over, at the file being
    // built once it holds anything (its build committed): were the file let go for an instant
    // before it has its name, the other program would take it for a leftover and remove it.
    std::atomic<int> removed{0};
    for (int round = 0; round < 30; ++round) {
        const QString path = archivePath(u"prova%1.arcqv"_s.arg(round));
        std::atomic<bool> done{false};
        std::thread other([&] {
            while (!done)
                for (const QString& file : platform::hiddenFilesBeside(path))
                    if (QFileInfo(file).size() > 0 && platform::removeDatabaseIfUnheld(file))
                        ++removed;
        });
        Archive archive(path);
        const bool made = make(archive);
        done = true;
        other.join();
        ASSERT_TRUE(made) << round << ": " << archive.errorMessage().toStdString();
        EXPECT_TRUE(QFile::exists(path)) << round;
    }
    EXPECT_EQ(removed, 0);
}

// A creation killed at any moment (kill -9) leaves its building file, perhaps with a journal: the
// next creation of the name clears them all, and leaves the archive alone beside nothing else.
TEST_F(NewArchiveTest, WhatACreationKilledAnywhereLeftIsClearedByTheNextOne)
{
    const QString path = archivePath(u"ucciso.arcqv"_s);
    const auto beside = [this] {
        return QDir(folder.path()).entryList({u"*ucciso*"_s}, QDir::Files | QDir::Hidden | QDir::System);
    };
    // The steps of a creation that the folder shows, in their order: 1, the building file is there,
    // empty (the build opens it and takes its lock); 2, its journal is beside it (the tables, the
    // header row and the places are being written); 3, it holds pages (the commit writes them, or
    // it is over and the file is about to take its name).
    const auto atStep = [&path](int step) {
        const QStringList building = platform::hiddenFilesBeside(path);
        if (building.isEmpty())
            return false;
        const bool journal = QFileInfo::exists(building.first() + u"-journal"_s);
        const bool pages = QFileInfo(building.first()).size() > 0;
        return step == 1 ? !journal && !pages : step == 2 ? journal && !pages : pages;
    };
    // Well within the test's own time limit.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(45);
    int leftOver = 0;
    for (int round = 0; round < 20; ++round) {
        FolderChanges changes(folder.path());
        ASSERT_TRUE(changes.watching());
        CreatingProcess child;
        ASSERT_TRUE(child.start([&](const std::function<void()>& say) {
            // Creations of the name one after another, on a registry connection of the process's own.
            platform::Database registry(contrib.databaseFile());
            if (!registry.connect())
                return;
            for (;;) {
                say();
                Archive archive(path);
                archive.create(kArchiveType, taxpayer, data, {{roma, true}, {milano, false}}, registry);
                archive.close();
                QFile::remove(path);
            }
        }));
        // The moment varies from round to round: once none, one or two creations are over, at
        // once (wherever the next one is by then) or at one of the steps of a creation.
        const int creations = round % 3;
        const int step = round % 4;
        ASSERT_TRUE(child.waitForCreations(creations, deadline)) << round;
        if (step > 0) {
            // Each change the process makes in the folder stops it, until it stands still at the
            // step: the kill falls there, in the middle of the creation.
            for (;;) {
                ASSERT_TRUE(changes.wait(deadline)) << round << ": step " << step << " not seen in time";
                ASSERT_TRUE(child.stop()) << round;
                if (atStep(step))
                    break;
                child.resume();
            }
        }
        const int status = child.kill();
        ASSERT_TRUE(WIFSIGNALED(status)) << "the creations ran until killed";
        QFile::remove(path);  // one that was complete
        if (!beside().isEmpty())
            ++leftOver;

        Archive archive(path);
        ASSERT_TRUE(make(archive)) << round << ": " << archive.errorMessage().toStdString();
        archive.close();
        EXPECT_EQ(beside(), QStringList{u"ucciso.arcqv"_s}) << round;
        ASSERT_TRUE(QFile::remove(path));
    }
    EXPECT_GT(leftOver, 0) << "some kills fell in the middle of a creation";
}

// The places' marks come from the registry: one whose places cannot be read makes no archive, and
// the failure is the registry's, told as such, not the archive's.
TEST_F(NewArchiveTest, IsNotMadeFromARegistryWhosePlacesCannotBeRead)
{
    testsupport::damageRootPage(contrib.databaseFile(), u"Luoghi"_s);
    Archive archive(archivePath());
    EXPECT_FALSE(make(archive));
    ASSERT_TRUE(archive.registryFailure());
    EXPECT_EQ(files::faultMessage(*archive.registryFailure()),
              u"L'archivio dei contribuenti «"_s + QFileInfo(contrib.databaseFile()).fileName()
                  + u"» è danneggiato o non è quello scritto da Quorvel: SQLite non riesce a leggerlo («database disk "
                    "image is malformed»). Rimettere al suo posto, accanto al programma, una copia integra del file."_s);
    EXPECT_EQ(QDir(folder.path()).entryList({u"*prova*"_s}, QDir::Files | QDir::Hidden), QStringList());

    // The same object failing next on its own file (one is there by its name): that failure is
    // the archive's, and the registry's failure is no longer told.
    ASSERT_TRUE(testsupport::writeBytes(archivePath(), "testo"));
    EXPECT_FALSE(make(archive));
    EXPECT_EQ(archive.errorMessage(), u"The file already exists."_s);
    EXPECT_FALSE(archive.registryFailure());
    EXPECT_EQ(testsupport::bytesOf(archivePath()), QByteArray("testo"));
}

TEST_F(ArchiveTest, AFileThatCannotBeMadeOrIsNoArchiveIsRefusedWithItsReason)
{
    const TaxpayerRef taxpayer{u"RSSMRA80A01H501U"_s, 1};
    const GeneralData data{0, QString(), QString(), 0, u"2013"_s, u"Invio telematico diretto"_s, 0, QString()};
    Archive nowhere(folder.file(u"manca/prova.arcqv"_s));
    EXPECT_FALSE(nowhere.create(kArchiveType, taxpayer, data, {}, contrib));
    EXPECT_FALSE(nowhere.errorMessage().isEmpty());
    EXPECT_FALSE(QFile::exists(folder.file(u"manca/prova.arcqv"_s)));

    const QByteArray before = [&] {
        QFile f(archive.path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    Archive again(archive.path());
    EXPECT_FALSE(again.create(kArchiveType, taxpayer, data, {}, contrib)) << "an existing file is never overwritten";
    QFile existing(archive.path());
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), before);

    QFile junk(folder.file(u"testo.arcqv"_s));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    Archive notADatabase(junk.fileName());
    EXPECT_FALSE(notADatabase.open());
    EXPECT_EQ(notADatabase.errorCode(), 26);
    EXPECT_EQ(notADatabase.errorMessage(), u"file is not a database"_s);

    // A database without the header table: it opens, but it is no archive.
    Archive registry(contrib.databaseFile());
    ASSERT_TRUE(registry.open());
    const auto noHeader = registry.readHeader();
    ASSERT_FALSE(noHeader);
    EXPECT_EQ(noHeader.failure().message, u"no such table: Record0"_s);

    // Without a header row the archive reads as such.
    const auto header = archive.readHeader();
    ASSERT_TRUE(header);
    EXPECT_FALSE(*header);
}

TEST_F(ArchiveTest, TheHeaderRowIsInsertedOnceAndThenRewrittenInPlace)
{
    GeneralData first{1, u"15/03/2013"_s, QString(), 2, u"2013"_s, u"Invio telematico diretto"_s, -1, QString()};
    ASSERT_TRUE(archive.writeHeader(first, TaxpayerRef{u"RSSMRA80A01H501U"_s, 7}));
    EXPECT_EQ(rows(raw, u"SELECT Contrib AS c0, IdContrib AS c1, Tipo AS c2, DataOpz AS c3, Prot AS c4, Periodo AS c5, "
                        "Anno AS c6, Intermed AS c7, Impegno AS c8, DataImp AS c9, typeof(Tipo) AS c10, "
                        "typeof(IdContrib) AS c11 FROM Record0"_s),
              QStringList{u"RSSMRA80A01H501U|7|1|15/03/2013||2|2013|Invio telematico diretto|-1||integer|integer"_s});

    // Without a taxpayer (no longer in the registry) the stored code and id stay as they were.
    GeneralData second{3, QString(), u"12345678901234567"_s, 2, u"2013"_s, u"BNCGNN70B02F205X"_s, 2, u"01/04/2013"_s};
    ASSERT_TRUE(archive.writeHeader(second, std::nullopt));
    EXPECT_EQ(rows(raw, u"SELECT Contrib AS c0, IdContrib AS c1, Tipo AS c2, DataOpz AS c3, Prot AS c4, Periodo AS c5, "
                        "Anno AS c6, Intermed AS c7, Impegno AS c8, DataImp AS c9 FROM Record0"_s),
              QStringList{u"RSSMRA80A01H501U|7|3||12345678901234567|2|2013|BNCGNN70B02F205X|2|01/04/2013"_s});

    const auto read = archive.readHeader();
    ASSERT_TRUE(read && *read);
    const StoredHeader& header = **read;
    EXPECT_EQ(header.taxpayerCode, u"RSSMRA80A01H501U"_s);
    EXPECT_EQ(header.data.kind, 3);
    EXPECT_EQ(header.data.replacedProtocol, u"12345678901234567"_s);
    EXPECT_EQ(header.data.month, 2);
    EXPECT_EQ(header.data.year, u"2013"_s);
    EXPECT_EQ(header.data.intermediary, u"BNCGNN70B02F205X"_s);
    EXPECT_EQ(header.data.commitment, 2);
    EXPECT_EQ(header.data.commitmentDate, u"01/04/2013"_s);
}

TEST_F(ArchiveTest, AHeaderRowTheFileRefusesLeavesTheStoredOneAsItWas)
{
    GeneralData data{0, QString(), QString(), 0, u"2013"_s, u"Invio telematico diretto"_s, 0, QString()};
    refuse(u"BEFORE INSERT ON Record0"_s);
    EXPECT_FALSE(archive.writeHeader(data, TaxpayerRef{u"RSSMRA80A01H501U"_s, 1}));
    EXPECT_EQ(archive.errorMessage(), u"disco pieno"_s);
    EXPECT_EQ(rows(raw, u"SELECT count(*) AS c0 FROM Record0"_s), QStringList{u"0"_s});

    ASSERT_TRUE(raw.execute(u"DROP TRIGGER refuse"_s));
    ASSERT_TRUE(archive.writeHeader(data, TaxpayerRef{u"RSSMRA80A01H501U"_s, 1}));
    refuse(u"BEFORE UPDATE ON Record0"_s);
    data.kind = 3;
    EXPECT_FALSE(archive.writeHeader(data, std::nullopt));
    EXPECT_EQ(rows(raw, u"SELECT Tipo AS c0 FROM Record0"_s), QStringList{u"0"_s});
    // Nothing stays pending on the archive's connection: the next write is not held back.
    ASSERT_TRUE(raw.execute(u"DROP TRIGGER refuse"_s));
    EXPECT_TRUE(archive.writeHeader(data, std::nullopt));
    EXPECT_EQ(rows(raw, u"SELECT Tipo AS c0 FROM Record0"_s), QStringList{u"3"_s});
}

TEST_F(ArchiveTest, TwoProgramsClosingTheSameArchiveAtOnceLeaveOneHeaderRow)
{
    // Another program holds the archive's write lock while it inserts the header row it found
    // missing; it commits once this program is seen waiting for the lock.
    const pid_t closing = testsupport::currentThread();
    std::atomic<bool> over{false};
    bool waited = false;
    std::promise<void> locked;
    std::thread other([&, path = archive.path()] {
        platform::Database db(path);
        EXPECT_TRUE(db.connect());
        EXPECT_TRUE(db.beginImmediate());
        EXPECT_TRUE(db.execute(u"INSERT INTO Record0 (Contrib, IdContrib, Tipo, Periodo, Anno, Intermed, Impegno) "
                               "VALUES ('RSSMRA80A01H501U', 7, 1, 2, '2013', 'Invio telematico diretto', -1)"_s));
        locked.set_value();
        waited = testsupport::waitUntilAsleep(closing, over);
        EXPECT_TRUE(db.commit());
    });
    locked.get_future().wait();

    // This program, finding no row when it looks, writes its own all the same: it waits for the
    // other and then rewrites the row the other made.
    const bool written = archive.writeHeader(
        GeneralData{3, QString(), u"12345678901234567"_s, 2, u"2013"_s, u"BNCGNN70B02F205X"_s, 2, u"01/04/2013"_s},
        TaxpayerRef{u"RSSMRA80A01H501U"_s, 7});
    over = true;
    other.join();
    EXPECT_TRUE(waited) << "this program did not wait for the other";
    ASSERT_TRUE(written) << archive.errorMessage().toStdString();
    EXPECT_EQ(rows(raw, u"SELECT Contrib AS c0, IdContrib AS c1, Tipo AS c2, Prot AS c3, Intermed AS c4, Impegno AS c5, "
                        "DataImp AS c6 FROM Record0"_s),
              QStringList{u"RSSMRA80A01H501U|7|3|12345678901234567|BNCGNN70B02F205X|2|01/04/2013"_s});
}

TEST_F(ArchiveTest, PlacesAreStoredInListOrderWithTheRegistrysCurrentMarks)
{
    const qint64 who = addTaxpayer(u"01234567890"_s, u"ALFA SPA"_s);
    const qint64 a = addPlace(who, u"ROMA"_s, u"RM"_s, u"VIA ROMA 1"_s, true, false);
    const qint64 b = addPlace(who, u"MILANO"_s, u"MI"_s, u"CORSO COMO 2"_s, false, true);
    const qint64 c = addPlace(who, u"TORINO"_s, u"TO"_s, u"VIA PO 3"_s);

    ASSERT_TRUE(archive.rewritePlaces({{c, true}, {a, false}, {b, true}}, contrib));
    const QString query = u"SELECT idLuogo AS c0, Includi AS c1, Eccez AS c2, Ventilaz AS c3 FROM Luoghi ORDER BY rowid"_s;
    EXPECT_EQ(rows(raw, query), (QStringList{u"%1|True|False|False"_s.arg(c), u"%1|False|True|False"_s.arg(a),
                                             u"%1|True|False|True"_s.arg(b)}));

    // A mark changed in the registry is copied at the next rewrite; a place the registry no
    // longer holds keeps neither mark.
    exec(contrib, u"UPDATE Luoghi SET Eccez='True' WHERE ROWID=?"_s, {c});
    exec(contrib, u"DELETE FROM Luoghi WHERE ROWID=?"_s, {b});
    ASSERT_TRUE(archive.rewritePlaces({{c, true}, {b, true}}, contrib));
    EXPECT_EQ(rows(raw, query), (QStringList{u"%1|True|True|False"_s.arg(c), u"%1|True|False|False"_s.arg(b)}));

    ASSERT_TRUE(archive.rewritePlaces({}, contrib));
    EXPECT_TRUE(rows(raw, query).isEmpty());
}

TEST_F(ArchiveTest, PlacesAreWrittenOnlyWhenTheArchiveHoldsOtherThanWhatTheRewriteStores)
{
    const qint64 who = addTaxpayer(u"01234567890"_s, u"ALFA SPA"_s);
    const qint64 a = addPlace(who, u"ROMA"_s, u"RM"_s, u"VIA ROMA 1"_s, true, false);
    const qint64 b = addPlace(who, u"MILANO"_s, u"MI"_s, u"CORSO COMO 2"_s, false, true);
    const qint64 c = addPlace(who, u"TORINO"_s, u"TO"_s, u"VIA PO 3"_s);
    const std::vector<IncludedPlace> list{{c, true}, {a, false}, {b, true}};
    // Row id, place id, the three marks, and the type of each stored value.
    const QString query = u"SELECT rowid AS c0, idLuogo AS c1, Includi AS c2, Eccez AS c3, Ventilaz AS c4, "
                          "typeof(idLuogo) || '/' || typeof(Includi) || '/' || typeof(Eccez) || '/' || typeof(Ventilaz) "
                          "AS c5 FROM Luoghi ORDER BY rowid"_s;
    const QStringList rewritten{u"1|%1|True|False|False|integer/text/text/text"_s.arg(c),
                                u"2|%1|False|True|False|integer/text/text/text"_s.arg(a),
                                u"3|%1|True|False|True|integer/text/text/text"_s.arg(b)};
    const auto fileBytes = [this] {
        QFile file(archive.path());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };

    ASSERT_TRUE(archive.rewritePlaces(list, contrib));
    ASSERT_EQ(rows(raw, query), rewritten);
    const QByteArray written = fileBytes();
    ASSERT_TRUE(archive.rewritePlaces(list, contrib));
    EXPECT_EQ(fileBytes(), written) << "the same places were written again";

    // What another program left in the table instead is replaced by exactly what the rewrite stores.
    struct Case {
        const char* what;
        QStringList statements;
    };
    const Case cases[] = {
        {"a mark in another case", {u"UPDATE Luoghi SET Includi = 'true' WHERE rowid = 2"_s}},
        {"a mark without a value", {u"UPDATE Luoghi SET Eccez = NULL WHERE rowid = 1"_s}},
        {"an empty mark", {u"UPDATE Luoghi SET Ventilaz = '' WHERE rowid = 3"_s}},
        {"a mark stored as bytes", {u"UPDATE Luoghi SET Eccez = CAST(Eccez AS BLOB) WHERE rowid = 3"_s}},
        {"a place id followed by text", {u"UPDATE Luoghi SET idLuogo = idLuogo || 'x' WHERE rowid = 1"_s}},
        {"another place", {u"UPDATE Luoghi SET idLuogo = 999 WHERE rowid = 2"_s}},
        {"the rows in another order", {u"UPDATE Luoghi SET rowid = -rowid"_s, u"UPDATE Luoghi SET rowid = 4 + rowid"_s}},
        {"the rows numbered otherwise", {u"UPDATE Luoghi SET rowid = rowid + 10"_s}},
        {"a row more", {u"INSERT INTO Luoghi VALUES (999, 'True', 'False', 'False')"_s}},
        {"a row less", {u"DELETE FROM Luoghi WHERE rowid = 3"_s}},
        {"no row", {u"DELETE FROM Luoghi"_s}},
    };
    for (const Case& k : cases) {
        for (const QString& statement : k.statements)
            exec(raw, statement);
        const QByteArray before = fileBytes();
        ASSERT_TRUE(archive.rewritePlaces(list, contrib)) << k.what << ": " << archive.errorMessage().toStdString();
        EXPECT_EQ(rows(raw, query), rewritten) << k.what;
        EXPECT_NE(fileBytes(), before) << k.what << ": nothing was written";
    }

    // An empty list over an empty table writes nothing either.
    ASSERT_TRUE(archive.rewritePlaces({}, contrib));
    const QByteArray emptied = fileBytes();
    ASSERT_TRUE(archive.rewritePlaces({}, contrib));
    EXPECT_EQ(fileBytes(), emptied);
    EXPECT_TRUE(rows(raw, query).isEmpty());
}

TEST_F(ArchiveTest, AnUnreadableRegistryOrPlacesTableWritesNothingAndSaysWhy)
{
    const qint64 who = addTaxpayer(u"01234567890"_s, u"ALFA SPA"_s);
    const qint64 a = addPlace(who, u"ROMA"_s, u"RM"_s, u"VIA ROMA 1"_s);
    ASSERT_TRUE(archive.rewritePlaces({{a, true}}, contrib));

    exec(contrib, u"ALTER TABLE Luoghi RENAME TO Altro"_s);
    EXPECT_FALSE(archive.rewritePlaces({{a, false}}, contrib));
    EXPECT_EQ(archive.errorMessage(), u"no such table: Luoghi"_s);
    exec(contrib, u"ALTER TABLE Altro RENAME TO Luoghi"_s);

    exec(raw, u"ALTER TABLE Luoghi RENAME TO Altro"_s);
    EXPECT_FALSE(archive.rewritePlaces({{a, false}}, contrib));
    EXPECT_EQ(archive.errorMessage(), u"no such table: Luoghi"_s);
    exec(raw, u"ALTER TABLE Altro RENAME TO Luoghi"_s);

    EXPECT_EQ(rows(raw, u"SELECT idLuogo AS c0, Includi AS c1 FROM Luoghi"_s), QStringList{u"%1|True"_s.arg(a)});
    ASSERT_TRUE(archive.rewritePlaces({{a, false}}, contrib));
    EXPECT_EQ(rows(raw, u"SELECT idLuogo AS c0, Includi AS c1 FROM Luoghi"_s), QStringList{u"%1|False"_s.arg(a)});
}

// A place that a read by its id does not find may be there under the wrong id, in a registry
// damaged so that no read fails: it is not stored without its marks. The registry's integrity
// check tells the damage, and nothing is written, neither to the communication's archive nor as a
// new one.
TEST_F(ArchiveTest, APlaceADamagedRegistryDoesNotFindByItsIdIsToldAsDamageAndNothingIsWritten)
{
    const qint64 who = addTaxpayer(u"01234567890"_s, u"ALFA SPA"_s);
    // One place on the first page of the registry's places and one on the last: their ids lie
    // apart, and each is read by its own id.
    const qint64 first = addPlace(who, u"ROMA"_s, u"RM"_s, u"VIA ROMA 1"_s, true, false);
    testsupport::addWideRows(contrib, u"Luoghi"_s, u"Indirizzo"_s, 20);
    const qint64 last = addPlace(who, u"MILANO"_s, u"MI"_s, u"CORSO COMO 2"_s, false, true);
    const QString query =
        u"SELECT idLuogo AS c0, Includi AS c1, Eccez AS c2, Ventilaz AS c3 FROM Luoghi ORDER BY rowid"_s;
    ASSERT_TRUE(archive.rewritePlaces({{first, true}, {last, true}}, contrib)) << archive.errorMessage().toStdString();
    const QStringList stored{u"%1|True|True|False"_s.arg(first), u"%1|True|False|True"_s.arg(last)};
    ASSERT_EQ(rows(raw, query), stored);
    const QByteArray bytes = testsupport::bytesOf(archive.path());

    testsupport::swapChildPages(contrib.databaseFile(), u"Luoghi"_s);
    const QString damage = u"L'archivio dei contribuenti «"_s + QFileInfo(contrib.databaseFile()).fileName()
                           + u"» è danneggiato: il controllo di integrità di SQLite ha trovato «"_s;
    const auto toldAsDamage = [&](const Archive& failed) {
        ASSERT_TRUE(failed.registryFailure());
        EXPECT_EQ(failed.registryFailure()->kind, files::FileFault::Kind::Damaged);
        const QString told = files::faultMessage(*failed.registryFailure());
        EXPECT_TRUE(told.startsWith(damage)) << told.toStdString();
    };

    EXPECT_FALSE(archive.rewritePlaces({{first, false}, {last, true}}, contrib));
    toldAsDamage(archive);
    EXPECT_EQ(rows(raw, query), stored);
    EXPECT_EQ(testsupport::bytesOf(archive.path()), bytes);

    const QString path = archivePath(u"nuova.arcqv"_s);
    Archive made(path);
    const GeneralData data{0, QString(), QString(), 3, u"2012"_s, u"Invio telematico diretto"_s, 0, QString()};
    EXPECT_FALSE(made.create(kArchiveType, TaxpayerRef{u"01234567890"_s, who}, data, {{first, true}, {last, true}},
                             contrib));
    toldAsDamage(made);
    EXPECT_EQ(QDir(folder.path()).entryList({u"*nuova*"_s}, QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(ArchiveTest, EveryListedPlaceGetsItsOwnMarksWhereverItLiesInTheRegistry)
{
    // Two taxpayers' places saved by turns, so that each one's ids lie apart; a list of over
    // two thousand places, some of them gone from the registry.
    const qint64 ours = addTaxpayer(u"01234567890"_s, u"ALFA SPA"_s);
    const qint64 theirs = addTaxpayer(u"09876543210"_s, u"BETA SRL"_s);
    const QString insert = u"INSERT INTO Luoghi (IDContrib, Comune, Prov, Indirizzo, Eccez, Ventilaz) "
                           "VALUES (?, 'ROMA', 'RM', ?, ?, ?)"_s;
    std::vector<IncludedPlace> scattered;
    QStringList expected;
    for (int i = 0; i < 2100; ++i) {
        const QString exception = i % 3 == 0 ? u"True"_s : u"False"_s;
        const QString ventilation = i % 2 == 0 ? u"True"_s : u"False"_s;
        ASSERT_TRUE(contrib.execute(insert, {QString::number(ours), QString::number(i), exception, ventilation}));
        const qint64 id = contrib.lastRowId();
        for (int other = 0; other < 2; ++other)
            ASSERT_TRUE(contrib.execute(insert, {QString::number(theirs), QString(), u"True"_s, u"True"_s}));
        const bool gone = i % 500 == 7;
        if (gone) {
            ASSERT_TRUE(contrib.execute(u"DELETE FROM Luoghi WHERE ROWID = ?"_s, {id}));
        }
        // Listed from the last place to the first, every other one left out.
        scattered.insert(scattered.begin(), IncludedPlace{id, i % 2 == 1});
        expected.prepend(u"%1|%2|%3|%4"_s.arg(id).arg(i % 2 == 1 ? u"True"_s : u"False"_s)
                             .arg(gone ? u"False"_s : exception, gone ? u"False"_s : ventilation));
    }
    ASSERT_TRUE(contrib.commit());
    const QString query = u"SELECT idLuogo AS c0, Includi AS c1, Eccez AS c2, Ventilaz AS c3 FROM Luoghi ORDER BY rowid"_s;

    ASSERT_TRUE(archive.rewritePlaces(scattered, contrib)) << archive.errorMessage().toStdString();
    EXPECT_EQ(rows(raw, query), expected);

    // The places of one save lie together, with another taxpayer's place among them.
    const qint64 first = addPlace(ours, u"TORINO"_s, u"TO"_s, u"VIA PO 1"_s, true, false);
    addPlace(theirs, u"TORINO"_s, u"TO"_s, u"VIA PO 2"_s, true, true);
    const qint64 last = addPlace(ours, u"TORINO"_s, u"TO"_s, u"VIA PO 3"_s, false, true);
    ASSERT_TRUE(archive.rewritePlaces({{last, true}, {first, false}}, contrib));
    EXPECT_EQ(rows(raw, query), (QStringList{u"%1|True|False|True"_s.arg(last), u"%1|False|True|False"_s.arg(first)}));
}

TEST_F(ArchiveTest, APlacesRewriteThatFailsHalfwayKeepsTheFormerPlaces)
{
    const qint64 who = addTaxpayer(u"01234567890"_s, u"ALFA SPA"_s);
    const qint64 a = addPlace(who, u"ROMA"_s, u"RM"_s, u"VIA ROMA 1"_s);
    const qint64 b = addPlace(who, u"MILANO"_s, u"MI"_s, u"CORSO COMO 2"_s);
    ASSERT_TRUE(archive.rewritePlaces({{a, true}, {b, true}}, contrib));

    refuse(u"BEFORE INSERT ON Luoghi WHEN NEW.idLuogo = %1"_s.arg(b));
    EXPECT_FALSE(archive.rewritePlaces({{a, false}, {b, false}}, contrib));
    EXPECT_EQ(archive.errorMessage(), u"disco pieno"_s);
    EXPECT_EQ(rows(raw, u"SELECT idLuogo AS c0, Includi AS c1 FROM Luoghi ORDER BY rowid"_s),
              (QStringList{u"%1|True"_s.arg(a), u"%1|True"_s.arg(b)}));
}

// Another program may list a place more than once. Rows that repeat an earlier row exactly are
// removed when the editor opens the archive, and no other row; rows of a place that disagree are
// refused by the check that "Apri..." and "Nuova" make, and the removal leaves them all.
TEST_F(ArchiveTest, OnlyRowsThatRepeatAnEarlierOneExactlyAreRemovedAndCopiesThatDisagreeAreRefused)
{
    const QString places = u"INSERT INTO Luoghi VALUES (13, 'True', 'False', 'False'), (14, 'False', 'True', 'False'), "
                           "(15, 'True', 'False', 'True'), (16, 'True', 'False', 'False')"_s;
    const QStringList placesRows{u"1|13|'True'|'False'|'False'"_s, u"2|14|'False'|'True'|'False'"_s,
                                 u"3|15|'True'|'False'|'True'"_s, u"4|16|'True'|'False'|'False'"_s};
    // A table whose columns take any value as it is given, as another program may make it.
    const QStringList untyped{u"DROP TABLE Luoghi"_s, u"CREATE TABLE Luoghi (idLuogo, Includi, Eccez TEXT, Ventilaz TEXT)"_s};
    const QString disagree = u"ha nella tabella «Luoghi» due righe del luogo con codice %1 che non concordano (%2), e "
                             "non si può sapere quale delle due valga: non è un archivio di Quorvel o è danneggiato."_s;
    struct Case {
        const char* name;
        QStringList statements;           // after the places table is made afresh
        std::optional<QStringList> kept;  // the rows after the removal; none: every row stays as it was
        std::vector<qint64> mended;       // the places whose repeats were removed
        QString fault;                    // what the check says, after "Il file «prova.arcqv» "; empty: nothing
    };
    const Case cases[] = {
        {"each place once", {places}, std::nullopt, {}, QString()},
        {"exact repeats, no value and bytes alike",
         {places, u"INSERT INTO Luoghi VALUES (15, 'True', 'False', 'True'), (13, 'True', 'False', 'False'), "
                  "(17, 'True', NULL, NULL), (15, 'True', 'False', 'True'), (17, 'True', NULL, NULL), "
                  "(18, 'False', CAST('False' AS BLOB), 'False'), (18, 'False', CAST('False' AS BLOB), 'False')"_s},
         placesRows + QStringList{u"7|17|'True'|NULL|NULL"_s, u"10|18|'False'|X'46616C7365'|'False'"_s},
         {15, 13, 17, 18},
         QString()},
        {"an integer id and a whole real one",
         untyped + QStringList{u"INSERT INTO Luoghi VALUES (15, 'True', 'False', 'True'), (15.0, 'True', 'False', 'True'), "
                               "(0.0, 'True', 'False', 'False'), (0, 'True', 'False', 'False')"_s},
         QStringList{u"1|15|'True'|'False'|'True'"_s, u"3|0.0|'True'|'False'|'False'"_s},
         {15, 0},
         QString()},
        // A row without an id is read as place 0, yet its id is the same as none: it repeats no
        // row and no row repeats it. All stay; only rows with the id repeat one another.
        {"no id after 0, alike", {places, u"INSERT INTO Luoghi VALUES (0, 'True', 'False', 'False'), "
                                          "(NULL, 'True', 'False', 'False')"_s},
         std::nullopt, {}, QString()},
        {"0 after no id, alike", {places, u"INSERT INTO Luoghi VALUES (NULL, 'True', 'False', 'False'), "
                                          "(0, 'True', 'False', 'False')"_s},
         std::nullopt, {}, QString()},
        {"no id twice, alike", {places, u"INSERT INTO Luoghi VALUES (NULL, 'False', 'True', 'False'), "
                                        "(NULL, 'False', 'True', 'False')"_s},
         std::nullopt, {}, QString()},
        {"0 twice with no id between",
         {places, u"INSERT INTO Luoghi VALUES (NULL, 'True', 'False', 'False'), (0, 'True', 'False', 'False'), "
                  "(NULL, 'True', 'False', 'False'), (0, 'True', 'False', 'False')"_s},
         placesRows + QStringList{u"5|NULL|'True'|'False'|'False'"_s, u"6|0|'True'|'False'|'False'"_s,
                                  u"7|NULL|'True'|'False'|'False'"_s},
         {0},
         QString()},
        // Every reader takes the row without an id for place 0: with other marks, which of the two
        // rows holds cannot be told.
        {"no id after 0, other marks", {places, u"INSERT INTO Luoghi VALUES (0, 'True', 'False', 'False'), "
                                                "(NULL, 'False', 'False', 'False')"_s},
         std::nullopt, {}, disagree.arg(u"0"_s, u"nella colonna «Includi» una ha «True» e l'altra «False»"_s)},
        {"no id twice, other marks", {places, u"INSERT INTO Luoghi VALUES (NULL, 'True', 'False', 'False'), "
                                              "(NULL, 'True', NULL, 'False')"_s},
         std::nullopt, {}, disagree.arg(u"0"_s, u"nella colonna «Eccez» una ha «False» e l'altra nessun valore"_s)},
        {"Includi", {places, u"INSERT INTO Luoghi VALUES (14, 'True', 'True', 'False')"_s}, std::nullopt, {},
         disagree.arg(u"14"_s, u"nella colonna «Includi» una ha «False» e l'altra «True»"_s)},
        {"Eccez without a value", {places, u"INSERT INTO Luoghi VALUES (14, 'False', NULL, 'False')"_s}, std::nullopt, {},
         disagree.arg(u"14"_s, u"nella colonna «Eccez» una ha «True» e l'altra nessun valore"_s)},
        {"Ventilaz as bytes", {places, u"INSERT INTO Luoghi VALUES (15, 'True', 'False', CAST('True' AS BLOB))"_s},
         std::nullopt, {}, disagree.arg(u"15"_s, u"nella colonna «Ventilaz» una ha «True» e l'altra i byte «54 72 75 65»"_s)},
        {"two marks, after an exact repeat",
         {places, u"INSERT INTO Luoghi VALUES (13, 'True', 'False', 'False'), (16, 'False', 'True', 'False')"_s},
         std::nullopt, {},
         disagree.arg(u"16"_s, u"nella colonna «Includi» una ha «True» e l'altra «False»; nella colonna «Eccez» una ha "
                               "«False» e l'altra «True»"_s)},
        {"a text and a number",
         untyped + QStringList{u"INSERT INTO Luoghi VALUES (13, '1', 'False', 'False'), (13, 1, 'False', 'False')"_s},
         std::nullopt, {}, disagree.arg(u"13"_s, u"nella colonna «Includi» una ha «1» e l'altra il numero «1»"_s)},
        {"an id that is no integer, after an exact repeat",
         {places, u"INSERT INTO Luoghi VALUES (13, 'True', 'False', 'False'), (2.5, 'True', 'False', 'False')"_s},
         std::nullopt, {},
         u"ha nella colonna «idLuogo» della tabella «Luoghi» il valore «2.5», che non è un numero intero che la colonna "
         "possa contenere: non è un archivio di Quorvel o è danneggiato."_s},
    };
    const QString query = u"SELECT rowid AS c0, quote(idLuogo) AS c1, quote(Includi) AS c2, quote(Eccez) AS c3, "
                          "quote(Ventilaz) AS c4 FROM Luoghi ORDER BY rowid"_s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(raw, u"DROP TABLE Luoghi"_s);
        exec(raw, Archive::tableStatements().at(1));
        for (const QString& statement : c.statements)
            exec(raw, statement);
        const QStringList before = rows(raw, query);
        const QByteArray bytes = testsupport::bytesOf(archive.path());

        Archive checked(archive.path());
        const std::optional<files::FileFault> refused = checked.openForReading();
        checked.close();
        EXPECT_EQ(refused ? files::faultMessage(*refused) : QString(),
                  c.fault.isEmpty() ? QString() : u"Il file «prova.arcqv» "_s + c.fault);

        const auto mend = archive.removeRepeatedPlaces();
        ASSERT_TRUE(mend) << mend.failure().message.toStdString();
        EXPECT_EQ(mend->mended, c.mended);
        EXPECT_EQ(mend->fault ? files::faultMessage(*mend->fault) : QString(),
                  refused ? files::faultMessage(*refused) : QString());
        EXPECT_EQ(rows(raw, query), c.kept.value_or(before));
        if (!c.kept) {
            EXPECT_EQ(testsupport::bytesOf(archive.path()), bytes) << "nothing was written";
        }
    }
}

TEST_F(ArchiveTest, RepeatsAreRemovedAllTogetherOrNotAtAll)
{
    exec(raw, u"INSERT INTO Luoghi VALUES (13, 'True', 'False', 'False'), (13, 'True', 'False', 'False'), "
              "(14, 'False', 'False', 'False'), (14, 'False', 'False', 'False')"_s);
    refuse(u"BEFORE DELETE ON Luoghi WHEN OLD.idLuogo = 14"_s);
    const auto mend = archive.removeRepeatedPlaces();
    ASSERT_FALSE(mend);
    EXPECT_EQ(mend.failure().message, u"disco pieno"_s);
    EXPECT_EQ(rows(raw, u"SELECT rowid AS c0, idLuogo AS c1 FROM Luoghi ORDER BY rowid"_s),
              (QStringList{u"1|13"_s, u"2|13"_s, u"3|14"_s, u"4|14"_s}));
}

TEST(MendedPlacesMessage, NamesEachPlaceAsTheListShowsItOrByItsCode)
{
    const QString file = u"/cartella/aprile.arcqv"_s;
    std::vector<std::pair<qint64, QString>> many;
    for (qint64 id = 1; id <= 12; ++id)
        many.emplace_back(id, id == 2 ? QString() : u"LUOGO %1"_s.arg(id));
    const struct {
        std::vector<std::pair<qint64, QString>> places;
        QString message;
    } cases[] = {
        {{{15, u"ROMA(RM) - VIA ROMA 1"_s}},
         u"Nell'archivio «aprile.arcqv» il luogo «ROMA(RM) - VIA ROMA 1» compariva più di una volta, ogni volta con gli "
         "stessi dati: ora vi compare una volta sola."_s},
        {{{999, QString()}},
         u"Nell'archivio «aprile.arcqv» il luogo con codice 999 compariva più di una volta, ogni volta con gli stessi "
         "dati: ora vi compare una volta sola."_s},
        {{{15, u"ROMA(RM) - VIA ROMA 1"_s}, {999, QString()}},
         u"Nell'archivio «aprile.arcqv» questi luoghi comparivano più di una volta, ogni volta con gli stessi dati: "
         "«ROMA(RM) - VIA ROMA 1»; il luogo con codice 999. Ora ciascuno vi compare una volta sola."_s},
        // A message box that fits on the screen, for any number of places.
        {many,
         u"Nell'archivio «aprile.arcqv» questi luoghi comparivano più di una volta, ogni volta con gli stessi dati: "
         "«LUOGO 1»; il luogo con codice 2; «LUOGO 3»; «LUOGO 4»; «LUOGO 5»; «LUOGO 6»; «LUOGO 7»; «LUOGO 8»; "
         "«LUOGO 9»; «LUOGO 10» e altri 2. Ora ciascuno vi compare una volta sola."_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(communication::mendedPlacesMessage(file, c.places), c.message);
}

TEST_F(ArchiveTest, DaysComeBackAsSavedInDateOrderAndReplaceOnlyTheirPlace)
{
    std::vector<DayRow> april;
    for (int d = 30; d >= 1; --d)
        april.push_back(day(QDate(2012, 4, d), true));
    april[0] = day(QDate(2012, 4, 30), false, {u""_s, u"  1,50"_s, u"-5"_s, u"000123456789"_s, u"x"_s, u""_s, u"abc def ghi jkl"_s});
    april[29] = day(QDate(2012, 4, 1), false, {u"7"_s});
    ASSERT_TRUE(archive.rewriteDays(10, april));
    ASSERT_TRUE(archive.rewriteDays(11, {day(QDate(2012, 4, 2), true)}));
    ASSERT_TRUE(archive.rewriteDays(10, april)) << "saving again replaces the rows";

    EXPECT_EQ(rows(raw, u"SELECT idLuogo AS c0, count(*) AS c1 FROM Dettaglio GROUP BY idLuogo"_s),
              (QStringList{u"10|30"_s, u"11|1"_s}));
    // The day is stored as a date that sorts in calendar order.
    EXPECT_EQ(rows(raw, u"SELECT Data AS c0, Assenza AS c1 FROM Dettaglio WHERE idLuogo=11"_s),
              QStringList{u"2012-04-02|True"_s});

    const auto stored = archive.days(10);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 30u);
    for (int d = 1; d <= 30; ++d)
        EXPECT_EQ((*stored)[static_cast<size_t>(d - 1)].date, QDate(2012, 4, d));
    EXPECT_FALSE(stored->front().absent);
    EXPECT_EQ(stored->front().amounts[DayRow::VV], u"7"_s);
    EXPECT_TRUE((*stored)[1].absent);
    const DayRow& last = stored->back();
    EXPECT_FALSE(last.absent);
    EXPECT_EQ(last.amounts, (std::array<QString, DayRow::AmountCount>{u""_s, u"  1,50"_s, u"-5"_s, u"000123456789"_s,
                                                                       u"x"_s, u""_s, u"abc def ghi jkl"_s}));

    // Only "True" marks a day without takings.
    exec(raw, u"UPDATE Dettaglio SET Assenza='true' WHERE idLuogo=11"_s);
    EXPECT_FALSE(archive.days(11)->front().absent);

    ASSERT_TRUE(archive.rewriteDays(11, {}));
    EXPECT_TRUE(archive.days(11)->empty());
    EXPECT_EQ(archive.days(10)->size(), 30u);
}

TEST_F(ArchiveTest, DayRowsAreStoredWithThePlaceAsANumberTheDayAsADateAndTheRestAsTexts)
{
    // A day that is no date (a grid text that did not parse) is stored without one.
    ASSERT_TRUE(archive.rewriteDays(12, {day(QDate(2013, 12, 31), false, {u"1"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u"9"_s}),
                                         day(QDate(), true)}));
    EXPECT_EQ(rows(raw, u"SELECT idLuogo AS c0, typeof(idLuogo) AS c1, Data AS c2, typeof(Data) AS c3, Assenza AS c4, "
                        "ImpVV AS c5, typeof(Imp04) AS c6, ImpRP AS c7 FROM Dettaglio ORDER BY rowid"_s),
              (QStringList{u"12|integer|2013-12-31|text|False|1|text|9"_s, u"12|integer||null|True||text|"_s}));
}

TEST_F(ArchiveTest, ADaysRewriteThatFailsKeepsTheFormerDays)
{
    ASSERT_TRUE(archive.rewriteDays(10, {day(QDate(2013, 2, 1), false, {u"1"_s}), day(QDate(2013, 2, 2), true)}));
    refuse(u"BEFORE INSERT ON Dettaglio WHEN NEW.Data = '2013-02-02'"_s);
    EXPECT_FALSE(archive.rewriteDays(10, {day(QDate(2013, 2, 1), true), day(QDate(2013, 2, 2), false, {u"9"_s})}));
    EXPECT_EQ(archive.errorMessage(), u"disco pieno"_s);
    EXPECT_EQ(rows(raw, u"SELECT Data AS c0, Assenza AS c1, ImpVV AS c2 FROM Dettaglio ORDER BY Data"_s),
              (QStringList{u"2013-02-01|False|1"_s, u"2013-02-02|True|"_s}));
}

} // namespace
