#include "platform/Database.h"

#include "support/DatabaseRows.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <limits>
#include <optional>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

using platform::Database;
using platform::DatabaseRecord;
using platform::SqlValues;

namespace {

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.setDatabaseFile(folder.file(QStringLiteral("test.db")));
        ASSERT_TRUE(db.createDatabaseFile());
        ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE T (Code TEXT UNIQUE, Name TEXT, Day DATE)")));
    }

    int countRows(Database& other)
    {
        auto rs = other.select(QStringLiteral("SELECT count(*) AS n FROM T"));
        return rs ? static_cast<int>(rs->fieldInteger(QStringLiteral("n"))) : -1;
    }

    // What a fresh connection sees of T: only committed rows, each as "Code|Name" in row order.
    QStringList committed()
    {
        Database other(db.databaseFile());
        if (!other.connect())
            return {QStringLiteral("<cannot open>")};
        QStringList rows;
        auto rs = other.select(QStringLiteral("SELECT Code, Name FROM T ORDER BY ROWID"));
        for (; rs && !rs->eof(); rs->moveNext())
            rows << rs->fieldText(QStringLiteral("Code")) + QLatin1Char('|') + rs->fieldText(QStringLiteral("Name"));
        return rows;
    }

    testsupport::TempFolder folder;
    Database db;
};

TEST_F(DatabaseTest, ValuesAreBoundNotSpliced)
{
    const QString hostile = QStringLiteral("x'); DROP TABLE T; --");
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (Code, Name) VALUES (?, ?)"), {hostile, QStringLiteral("n")}));
    auto rs = db.select(QStringLiteral("SELECT Code FROM T WHERE Code = ?"), {hostile});
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->rowCount(), 1);
    EXPECT_EQ(rs->fieldText(QStringLiteral("Code")), hostile);
}

TEST_F(DatabaseTest, SelectWalksRowsAndReadsFieldsByName)
{
    DatabaseRecord r1;
    r1.column(QStringLiteral("Code"), QStringLiteral("B"));
    r1.column(QStringLiteral("Name"), QStringLiteral("Beta"));
    r1.dateColumn(QStringLiteral("Day"), QDate(2013, 10, 1));
    ASSERT_TRUE(db.insertRecord(QStringLiteral("T"), r1));
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T VALUES ('A', '42abc', '2011-09-17 10:00:00')")));

    auto rs = db.select(QStringLiteral("SELECT ROWID, * FROM T ORDER BY Code"));
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->rowCount(), 2);
    EXPECT_EQ(rs->fieldText(QStringLiteral("code")), QStringLiteral("A"));
    EXPECT_EQ(rs->fieldInteger(QStringLiteral("Name")), 42);
    EXPECT_EQ(rs->fieldDate(QStringLiteral("Day")), QDate(2011, 9, 17));
    rs->moveNext();
    EXPECT_EQ(rs->fieldDate(QStringLiteral("Day")), QDate(2013, 10, 1));
    rs->moveNext();
    EXPECT_TRUE(rs->eof());
}

TEST_F(DatabaseTest, FailedStatementSetsTheErrorState)
{
    EXPECT_EQ(db.select(QStringLiteral("SELECT * FROM Missing")), nullptr);
    EXPECT_TRUE(db.error());
    EXPECT_NE(db.errorMessage(), QString());

    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (Code) VALUES ('A')")));
    EXPECT_FALSE(db.error());
    EXPECT_FALSE(db.execute(QStringLiteral("INSERT INTO T (Code) VALUES ('A')")));
    EXPECT_EQ(db.errorCode(), 19); // SQLITE_CONSTRAINT
}

// A failure taken from the connection stays as it was taken: the next statement clears the
// connection's error, not the copy a failed read carries on to whoever words the message.
TEST_F(DatabaseTest, AFailureKeptApartOutlivesTheConnectionsNextStatement)
{
    EXPECT_FALSE(db.execute(QStringLiteral("SELECT * FROM Missing")));
    const platform::Result<int> failed = db.failure();
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (Code) VALUES ('A')")));
    EXPECT_FALSE(db.error());

    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.failure().code, 1); // SQLITE_ERROR
    EXPECT_EQ(failed.failure().message, QStringLiteral("no such table: Missing"));
    EXPECT_EQ(failed.failure().path, db.databaseFile());
    EXPECT_FALSE(failed.failure().damagedOrNoDatabase());

    const platform::Result<int> value = 7;
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, 7);
}

TEST_F(DatabaseTest, EditAndUpdateWritesTheCurrentRow)
{
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (Code, Name) VALUES ('A', 'old')")));
    auto rs = db.select(QStringLiteral("SELECT ROWID, * FROM T WHERE Code = ?"), {QStringLiteral("A")});
    ASSERT_TRUE(rs);
    const qint64 id = rs->fieldInteger(QStringLiteral("ROWID"));
    rs->setField(QStringLiteral("Name"), QStringLiteral("new"));
    ASSERT_TRUE(rs->update(QStringLiteral("T")));
    ASSERT_TRUE(db.commit());

    auto again = db.select(QStringLiteral("SELECT ROWID, Name FROM T"));
    EXPECT_EQ(again->fieldInteger(QStringLiteral("ROWID")), id);
    EXPECT_EQ(again->fieldText(QStringLiteral("Name")), QStringLiteral("new"));

    ASSERT_TRUE(again->deleteRecord(QStringLiteral("T")));
    ASSERT_TRUE(db.commit());
    EXPECT_EQ(countRows(db), 0);
}

// Editing a row of a query that did not select ROWID: the set finds its row by the values it
// read. Rows in ROWID order: A|alpha, B|same, C|same and two identical "twin" rows.
struct RowEdit {
    const char* name;
    const char* query;
    bool remove;        // deleteRecord, else setField("Name", "new") and update
    bool goneMeanwhile; // B is deleted between the select and the write
    bool ok;
    int errorCode;      // when not ok
    QStringList after;  // committed rows afterwards, "Code|Name"
};

void PrintTo(const RowEdit& c, std::ostream* os) { *os << c.name; }

class RecordSetEditTest : public DatabaseTest, public ::testing::WithParamInterface<RowEdit> {};

TEST_P(RecordSetEditTest, WritesExactlyTheRowItRead)
{
    const RowEdit& c = GetParam();
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (Code, Name, Day) VALUES ('A', 'alpha', '2011-09-17'), "
                                          "('B', 'same', NULL), ('C', 'same', '2012-01-01'), "
                                          "(NULL, 'twin', NULL), (NULL, 'twin', NULL)")));
    ASSERT_TRUE(db.commit());

    auto rs = db.select(QString::fromUtf8(c.query));
    ASSERT_TRUE(rs);
    ASSERT_FALSE(rs->eof());
    if (c.goneMeanwhile) {
        ASSERT_TRUE(db.execute(QStringLiteral("DELETE FROM T WHERE Code = 'B'")));
    }
    bool written;
    if (c.remove) {
        written = rs->deleteRecord(QStringLiteral("T"));
    } else {
        rs->setField(QStringLiteral("Name"), QStringLiteral("new"));
        written = rs->update(QStringLiteral("T"));
    }
    EXPECT_EQ(written, c.ok);
    if (!c.ok) {
        EXPECT_EQ(db.errorCode(), c.errorCode);
        EXPECT_NE(db.errorMessage(), QString());
    }
    ASSERT_TRUE(db.commit());
    EXPECT_EQ(committed(), c.after);
}

const QStringList kUntouched{QStringLiteral("A|alpha"), QStringLiteral("B|same"), QStringLiteral("C|same"),
                             QStringLiteral("|twin"), QStringLiteral("|twin")};
const QStringList kWithoutB{QStringLiteral("A|alpha"), QStringLiteral("C|same"), QStringLiteral("|twin"),
                            QStringLiteral("|twin")};

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordSetEditTest,
    ::testing::Values(
        RowEdit{"WholeRowWithoutRowid", "SELECT * from T WHERE Code = 'B'", false, false, true, 0,
                {QStringLiteral("A|alpha"), QStringLiteral("B|new"), QStringLiteral("C|same"),
                 QStringLiteral("|twin"), QStringLiteral("|twin")}},
        RowEdit{"SomeColumnsInOtherCase", "select code, name from t where code = 'A'", false, false, true, 0,
                {QStringLiteral("A|new"), QStringLiteral("B|same"), QStringLiteral("C|same"),
                 QStringLiteral("|twin"), QStringLiteral("|twin")}},
        RowEdit{"SomeColumnsMatchingTwoRows", "SELECT Name FROM T WHERE Code = 'B'", false, false, false, 21,
                kUntouched},
        RowEdit{"IdenticalWholeRows", "SELECT * FROM T WHERE Name = 'twin'", false, false, true, 0,
                {QStringLiteral("A|alpha"), QStringLiteral("B|same"), QStringLiteral("C|same"),
                 QStringLiteral("|new"), QStringLiteral("|twin")}},
        RowEdit{"RowidRowGone", "SELECT ROWID, * FROM T WHERE Code = 'B'", false, true, false, 12, kWithoutB},
        RowEdit{"RowGone", "SELECT * from T WHERE Code = 'B'", false, true, false, 12, kWithoutB},
        RowEdit{"DeleteWholeRowWithoutRowid", "SELECT * from T WHERE Code = 'C'", true, false, true, 0,
                {QStringLiteral("A|alpha"), QStringLiteral("B|same"), QStringLiteral("|twin"),
                 QStringLiteral("|twin")}},
        RowEdit{"DeleteIdenticalWholeRows", "SELECT * from T WHERE Name = 'twin'", true, false, true, 0,
                {QStringLiteral("A|alpha"), QStringLiteral("B|same"), QStringLiteral("C|same"),
                 QStringLiteral("|twin")}},
        RowEdit{"DeleteSomeColumnsMatchingTwoRows", "SELECT Name FROM T WHERE Code = 'C'", true, false, false, 21,
                kUntouched},
        RowEdit{"DeleteRowGone", "SELECT * from T WHERE Code = 'B'", true, true, false, 12, kWithoutB},
        RowEdit{"DeleteRowidRowGone", "SELECT ROWID, * from T WHERE Code = 'B'", true, true, false, 12, kWithoutB}),
    [](const ::testing::TestParamInfo<RowEdit>& info) { return std::string(info.param.name); });

TEST_F(DatabaseTest, AnEditedRowCanBeEditedAndWrittenAgain)
{
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (Code, Name) VALUES ('A', 'old'), ('B', 'old')")));
    auto rs = db.select(QStringLiteral("SELECT * from T WHERE Code = 'A'"));
    ASSERT_TRUE(rs);
    rs->setField(QStringLiteral("Name"), QStringLiteral("first"));
    rs->setField(QStringLiteral("NAME"), QStringLiteral("second"));
    EXPECT_EQ(rs->fieldText(QStringLiteral("Name")), QStringLiteral("second"));
    ASSERT_TRUE(rs->update(QStringLiteral("T")));
    // The row now holds what was written: the set finds it by those values.
    rs->setField(QStringLiteral("Name"), QStringLiteral("third"));
    ASSERT_TRUE(rs->update(QStringLiteral("T")));
    ASSERT_TRUE(db.commit());
    EXPECT_EQ(committed(), (QStringList{QStringLiteral("A|third"), QStringLiteral("B|old")}));

    rs->moveNext();
    EXPECT_FALSE(rs->update(QStringLiteral("T"))) << "past the last row there is no row to write";
    rs->setField(QStringLiteral("Name"), QStringLiteral("x"));
    EXPECT_FALSE(rs->update(QStringLiteral("T")));
    EXPECT_TRUE(db.error());
    EXPECT_FALSE(rs->deleteRecord(QStringLiteral("T")));
    EXPECT_TRUE(db.error());
}

// A commit that the database refuses ends the transaction: the refused work is gone and the
// next, unrelated write commits alone. The caller still reads the commit's error.
struct CommitFailure {
    const char* name;
    // Readies the cause before the transaction starts; what it returns lives until after the commit.
    std::function<std::unique_ptr<Database>(Database& db)> prepare;
    const char* alsoWrite; // written in the transaction beside the refused row
    bool throughGuard;
    int errorCode;
    const char* errorMessage;
};

void PrintTo(const CommitFailure& c, std::ostream* os) { *os << c.name; }

class CommitFailureTest : public DatabaseTest, public ::testing::WithParamInterface<CommitFailure> {};

TEST_P(CommitFailureTest, RollsBackAndKeepsTheError)
{
    const CommitFailure& c = GetParam();
    const QString expectedMessage = QString::fromUtf8(c.errorMessage);
    {
        std::unique_ptr<Database> cause = c.prepare(db);
        std::optional<platform::TransactionGuard> guard;
        if (c.throughGuard)
            guard.emplace(db);
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (Code, Name) VALUES ('A', 'refused')")));
        if (*c.alsoWrite) {
            ASSERT_TRUE(db.execute(QString::fromUtf8(c.alsoWrite)));
        }
        EXPECT_FALSE(guard ? guard->commit() : db.commit());
        EXPECT_EQ(db.errorCode(), c.errorCode);
        EXPECT_EQ(db.errorMessage(), expectedMessage);
    }
    EXPECT_EQ(db.errorCode(), c.errorCode) << "the error outlives the guard's rollback";
    EXPECT_EQ(db.errorMessage(), expectedMessage);

    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (Code, Name) VALUES ('B', 'later')")));
    EXPECT_TRUE(db.commit());
    EXPECT_EQ(committed(), QStringList{QStringLiteral("B|later")});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommitFailureTest,
    ::testing::Values(
        CommitFailure{"AnotherConnectionReading",
                      [](Database& db) {
                          auto reader = std::make_unique<Database>(db.databaseFile());
                          EXPECT_TRUE(reader->connect());
                          EXPECT_TRUE(reader->execute(QStringLiteral("BEGIN")));
                          EXPECT_TRUE(reader->select(QStringLiteral("SELECT count(*) FROM T")));
                          return reader;
                      },
                      "", true, 5, "database is locked"},
        CommitFailure{"ADeferredConstraint",
                      [](Database& db) {
                          EXPECT_TRUE(db.execute(QStringLiteral("PRAGMA foreign_keys = ON")));
                          EXPECT_TRUE(db.execute(QStringLiteral("CREATE TABLE P (id INTEGER PRIMARY KEY)")));
                          EXPECT_TRUE(db.execute(QStringLiteral(
                              "CREATE TABLE K (p INTEGER REFERENCES P(id) DEFERRABLE INITIALLY DEFERRED)")));
                          return std::unique_ptr<Database>();
                      },
                      "INSERT INTO K VALUES (7)", false, 19, "FOREIGN KEY constraint failed"}),
    [](const ::testing::TestParamInfo<CommitFailure>& info) { return std::string(info.param.name); });

TEST_F(DatabaseTest, ACommitWaitsForAReaderThatFinishesSoon)
{
    Database reader(db.databaseFile());
    ASSERT_TRUE(reader.connect());
    ASSERT_TRUE(reader.execute(QStringLiteral("BEGIN")));
    ASSERT_TRUE(reader.select(QStringLiteral("SELECT count(*) FROM T")));
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (Code, Name) VALUES ('A', 'waited')")));

    // The reader ends its read once the commit is seen waiting for it.
    const pid_t committing = testsupport::currentThread();
    std::atomic<bool> over{false};
    bool waited = false;
    std::thread finish([&] {
        waited = testsupport::waitUntilAsleep(committing, over);
        reader.rollback();
    });
    const bool committedOk = db.commit();
    over = true;
    finish.join();
    EXPECT_TRUE(waited) << "the commit did not wait for the reader";
    EXPECT_TRUE(committedOk) << db.errorMessage().toStdString();
    EXPECT_EQ(committed(), QStringList{QStringLiteral("A|waited")});
}

TEST_F(DatabaseTest, AGroupBegunImmediatelyReadsOnlyOnceAnotherWriterIsDone)
{
    // Another connection is writing: it holds the write lock with a row not committed yet. It
    // commits once the group is seen waiting for the lock.
    const pid_t beginning = testsupport::currentThread();
    std::atomic<bool> over{false};
    bool waited = false;
    std::promise<void> locked;
    std::promise<void> read;
    std::thread writer([&, path = db.databaseFile()] {
        Database other(path);
        EXPECT_TRUE(other.connect());
        EXPECT_TRUE(other.beginImmediate()) << other.errorMessage().toStdString();
        EXPECT_TRUE(other.execute(QStringLiteral("INSERT INTO T (Code, Name) VALUES ('A', 'other')")));
        locked.set_value();
        read.get_future().wait();
        waited = testsupport::waitUntilAsleep(beginning, over);
        EXPECT_TRUE(other.commit());
    });
    locked.get_future().wait();

    // A plain read does not wait: it sees the table as if nobody were writing.
    EXPECT_EQ(countRows(db), 0);
    read.set_value();
    // Begun immediately, the group waits for the lock and then reads what the other wrote.
    const bool begun = db.beginImmediate();
    over = true;
    writer.join();
    EXPECT_TRUE(waited) << "the group did not wait for the other writer";
    ASSERT_TRUE(begun) << db.errorMessage().toStdString();
    EXPECT_EQ(countRows(db), 1);
    ASSERT_TRUE(db.execute(QStringLiteral("UPDATE T SET Name = 'mine' WHERE Code = 'A'")));

    // A second begin while the group is pending is refused and leaves the group as it is.
    EXPECT_FALSE(db.beginImmediate());
    EXPECT_TRUE(db.error());
    ASSERT_TRUE(db.commit());
    EXPECT_EQ(committed(), QStringList{QStringLiteral("A|mine")});

    // Rolled back, a group begun immediately leaves nothing behind.
    ASSERT_TRUE(db.beginImmediate());
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (Code) VALUES ('B')")));
    ASSERT_TRUE(db.rollback());
    EXPECT_EQ(committed(), QStringList{QStringLiteral("A|mine")});
}

// A statement that never runs opens no transaction: a schema statement after it takes
// effect at once, as schema statements do.
struct UnrunStatement {
    const char* name;
    const char* sql;
    int values;
};

void PrintTo(const UnrunStatement& c, std::ostream* os) { *os << c.name; }

class UnrunStatementTest : public DatabaseTest, public ::testing::WithParamInterface<UnrunStatement> {};

TEST_P(UnrunStatementTest, LeavesNoTransactionOpen)
{
    SqlValues values(static_cast<size_t>(GetParam().values), QStringLiteral("v"));
    EXPECT_FALSE(db.execute(QString::fromUtf8(GetParam().sql), values));
    EXPECT_TRUE(db.error());
    ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE U (x TEXT)")));

    Database other(db.databaseFile());
    ASSERT_TRUE(other.connect());
    EXPECT_TRUE(other.select(QStringLiteral("SELECT * FROM U")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnrunStatementTest,
    ::testing::Values(UnrunStatement{"DoesNotCompile", "INSERT INTO Missing (x) VALUES (?)", 1},
                      UnrunStatement{"TooManyValues", "INSERT INTO T (Code) VALUES (?)", 2}),
    [](const ::testing::TestParamInfo<UnrunStatement>& info) { return std::string(info.param.name); });

TEST_F(DatabaseTest, TextsAreBoundWholeAlsoPastANulCharacter)
{
    const QString withNul = QStringLiteral("RO") + QChar(0) + QStringLiteral("SSI");
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (Code, Name) VALUES (?, ?)"), {QStringLiteral("A"), withNul}));
    DatabaseRecord record;
    record.column(QStringLiteral("Code"), QStringLiteral("B"));
    record.column(QStringLiteral("Name"), withNul);
    ASSERT_TRUE(db.insertRecord(QStringLiteral("T"), record));

    auto rs = db.select(QStringLiteral("SELECT Name, length(CAST(Name AS BLOB)) AS bytes FROM T WHERE Name = ? "
                                       "ORDER BY Code"),
                        {withNul});
    ASSERT_TRUE(rs);
    ASSERT_EQ(rs->rowCount(), 2);
    for (; !rs->eof(); rs->moveNext()) {
        EXPECT_EQ(rs->fieldText(QStringLiteral("Name")), withNul);
        EXPECT_EQ(rs->fieldInteger(QStringLiteral("bytes")), 6);
    }
}

TEST_F(DatabaseTest, ChangesAreHeldUntilCommitAndDroppedOnRollbackOrClose)
{
    Database reader(folder.file(QStringLiteral("test.db")));
    ASSERT_TRUE(reader.connect());

    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (Code) VALUES ('A')")));
    EXPECT_EQ(countRows(reader), 0) << "an uncommitted change is not visible to another connection";
    ASSERT_TRUE(db.commit());
    EXPECT_EQ(countRows(reader), 1);

    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (Code) VALUES ('B')")));
    ASSERT_TRUE(db.rollback());
    EXPECT_EQ(countRows(db), 1);

    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (Code) VALUES ('C')")));
    db.close();
    EXPECT_EQ(countRows(reader), 1) << "closing without commit keeps the last committed state";
}

TEST_F(DatabaseTest, TransactionGuardRollsBackUnlessCommitted)
{
    {
        platform::TransactionGuard guard(db);
        db.execute(QStringLiteral("INSERT INTO T (Code) VALUES ('A')"));
    }
    EXPECT_EQ(countRows(db), 0);
    {
        platform::TransactionGuard guard(db);
        db.execute(QStringLiteral("INSERT INTO T (Code) VALUES ('A')"));
        EXPECT_TRUE(guard.commit());
    }
    EXPECT_EQ(countRows(db), 1);
}

TEST_F(DatabaseTest, SchemaStatementsTakeEffectWithoutCommit)
{
    Database other(folder.file(QStringLiteral("test.db")));
    ASSERT_TRUE(other.connect());
    EXPECT_TRUE(other.select(QStringLiteral("SELECT * FROM T")));
}

TEST_F(DatabaseTest, PreparedQueryRunsAgainWithNewValues)
{
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (Code, Name) VALUES ('A', 'a'), ('B', 'b')")));
    platform::PreparedQuery query(db, QStringLiteral("SELECT Name FROM T WHERE Code = ?"));
    EXPECT_EQ(query.select({QStringLiteral("B")})->fieldText(QStringLiteral("Name")), QStringLiteral("b"));
    EXPECT_EQ(query.select({QStringLiteral("A")})->fieldText(QStringLiteral("Name")), QStringLiteral("a"));
    EXPECT_EQ(query.select({QStringLiteral("Z")})->rowCount(), 0);
}

// A forward reader and a record set over the same rows read every value alike, whatever the
// storage class a value happens to have (other tools may have written the file).
TEST_F(DatabaseTest, RowReaderReadsEveryValueAsARecordSetDoes)
{
    // Columns without a declared type keep each value's own storage class.
    ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE U (Code, Name, Day)")));
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO U (Code, Name, Day) VALUES "
                                          "('int', 42, '2013-10-01'), ('text', '  42abc', '2011-09-17 10:00:00'),"
                                          "('real', 2.6, 20130101), ('null', NULL, NULL), ('blob', x'41420043', 'x'),"
                                          "('neg', '-7', ''), ('accent', 'Città', '0999-01-05')")));
    ASSERT_TRUE(db.commit());

    const QString query = QStringLiteral("SELECT Code, Name, Day FROM U ORDER BY ROWID");
    auto expected = db.select(query);
    ASSERT_TRUE(expected);
    auto rows = db.read(query);
    ASSERT_TRUE(rows);
    const int name = rows->column(u"name");
    const int day = rows->column(u"DAY");
    ASSERT_EQ(name, 1);
    ASSERT_EQ(day, 2);
    EXPECT_EQ(rows->column(u"Missing"), -1);
    int count = 0;
    for (; rows->next(); expected->moveNext(), ++count) {
        ASSERT_FALSE(expected->eof());
        const QString code = rows->text(0);
        SCOPED_TRACE(code.toStdString());
        // Asked before the value is read: reading a blob as a text converts it.
        EXPECT_EQ(rows->isText(name), code == QStringLiteral("text") || code == QStringLiteral("neg")
                                          || code == QStringLiteral("accent"));
        EXPECT_EQ(code, expected->fieldText(QStringLiteral("Code")));
        EXPECT_EQ(rows->text(name), expected->fieldText(QStringLiteral("Name")));
        EXPECT_EQ(rows->integer(name), expected->fieldInteger(QStringLiteral("Name")));
        EXPECT_EQ(rows->date(day), expected->fieldDate(QStringLiteral("Day")));
        EXPECT_EQ(rows->isNull(name), code == QStringLiteral("null"));
        EXPECT_EQ(rows->isInteger(name), code == QStringLiteral("int"));
    }
    EXPECT_FALSE(rows->failed());
    EXPECT_EQ(count, 7);
    EXPECT_TRUE(expected->eof());
}

// A column declared as a text holds no numbers: SQLite turns a number written to it into its
// text. The reader tells such columns by their declared type, as SQLite does.
TEST_F(DatabaseTest, RowReaderTellsTheColumnsThatHoldNoNumbers)
{
    const struct {
        const char* declared;
        bool noNumbers;
    } cases[] = {
        {"TEXT", true},     {"varchar(10)", true}, {"CLOB", true},     {"NATIVE CHARACTER", true},
        {"CHARINT", false}, {"DATE", false},       {"INTEGER", false}, {"REAL", false},
        {"BLOB", false},    {"", false},
    };
    QStringList columns;
    QStringList values;
    for (size_t i = 0; i < std::size(cases); ++i) {
        columns << QStringLiteral("C%1 %2").arg(i).arg(QString::fromLatin1(cases[i].declared));
        values << QStringLiteral("12");
    }
    ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE D (%1)").arg(columns.join(u", "))));
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO D VALUES (%1)").arg(values.join(u", "))));
    ASSERT_TRUE(db.commit());

    auto rows = db.read(QStringLiteral("SELECT *, C0 || 'x' FROM D"));
    ASSERT_TRUE(rows);
    ASSERT_TRUE(rows->next());
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].declared);
        EXPECT_EQ(rows->holdsNoNumbers(i), cases[i].noNumbers);
        if (rows->holdsNoNumbers(i)) {
            EXPECT_TRUE(rows->isText(i));  // the number 12 was stored as the text "12"
        }
    }
    EXPECT_FALSE(rows->holdsNoNumbers(static_cast<int>(std::size(cases))));  // an expression
}

TEST_F(DatabaseTest, RowReaderReportsAStatementThatFailsToCompileOrToStep)
{
    EXPECT_FALSE(db.read(QStringLiteral("SELECT Nothing FROM Nowhere")));
    EXPECT_TRUE(db.error());

    // Compiles, then fails on its first row.
    auto rows = db.read(QStringLiteral("SELECT abs(?)"), {std::numeric_limits<qint64>::min()});
    ASSERT_TRUE(rows);
    EXPECT_FALSE(db.error());
    EXPECT_FALSE(rows->next());
    EXPECT_TRUE(rows->failed());
    EXPECT_EQ(db.errorMessage(), QStringLiteral("integer overflow"));
}

// A statement run once per row is compiled once: each run takes its new values, its changes are
// pending until the commit like any other, and a run that fails leaves the next one working.
TEST_F(DatabaseTest, PreparedStatementRunsAgainAndItsChangesWaitForTheCommit)
{
    platform::PreparedQuery insert(db, QStringLiteral("INSERT INTO T (Code, Name) VALUES (?, ?)"));
    ASSERT_TRUE(insert.execute({QStringLiteral("A"), QStringLiteral("a")}));
    ASSERT_TRUE(insert.execute({QStringLiteral("B"), QStringLiteral("b")}));
    EXPECT_TRUE(committed().isEmpty());
    EXPECT_FALSE(insert.execute({QStringLiteral("A"), QStringLiteral("again")}));  // Code is UNIQUE
    EXPECT_EQ(db.errorCode(), 19);  // SQLITE_CONSTRAINT
    ASSERT_TRUE(insert.execute({QStringLiteral("C"), QStringLiteral("c")}));
    ASSERT_TRUE(db.commit());
    EXPECT_EQ(committed(), (QStringList{QStringLiteral("A|a"), QStringLiteral("B|b"), QStringLiteral("C|c")}));

    ASSERT_TRUE(insert.execute({QStringLiteral("D"), QStringLiteral("d")}));
    ASSERT_TRUE(db.rollback());
    EXPECT_EQ(committed().size(), 3);

    platform::PreparedQuery names(db, QStringLiteral("SELECT Name FROM T WHERE Code >= ? ORDER BY Code"));
    for (const auto& [from, expected] : {std::pair{u"B", QStringList{u"b"_qs, u"c"_qs}}, std::pair{u"C", QStringList{u"c"_qs}}}) {
        auto rows = names.read({QString::fromUtf16(from)});
        ASSERT_TRUE(rows);
        QStringList read;
        while (rows->next())
            read << rows->text(0);
        EXPECT_EQ(read, expected);
    }
}

// --- Values read from files the program did not write ----------------------------------

// An integer column of a file the program did not write may hold anything. Read as an integer
// that the program relies on (checked), only an integer, a real without a fraction or no value is
// one: a fraction is not rounded, a text or a blob not read by its leading digits or as 0.
// Read plainly, as SQLite reads one, a value beyond the range is held at its nearest end.
TEST_F(DatabaseTest, AnIntegerColumnGivesOnlyTheIntegersItHoldsAndNoValueIsMisread)
{
    // A column of no type keeps each value as it is given.
    ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE N (v)")));
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    const QString forty = QStringLiteral("1234567890123456789012345678901234567890");
    const struct {
        const char* name;
        QVariant stored;
        std::optional<qint64> checked;
        qint64 held;  // as SQLite reads it: beyond the range, at its nearest end
    } cases[] = {
        {"Integer", qint64(7), 7, 7},
        {"NegativeInteger", qint64(-1), -1, -1},
        {"WholeReal", 3.0, 3, 3},
        {"NegativeWholeReal", -2.0, -2, -2},
        {"RealRounded", 2.5, std::nullopt, 3},
        {"RealOfAFraction", 1.6, std::nullopt, 2},
        {"RealJustAboveAnInteger", 2.0000000000000004, std::nullopt, 2},
        {"TextDigitsFirst", QStringLiteral("12abc"), std::nullopt, 12},
        {"TextOfDigits", QStringLiteral("2"), std::nullopt, 2},
        {"TextWithoutDigits", QStringLiteral("abc"), std::nullopt, 0},
        {"EmptyText", QString(QLatin1String("")), std::nullopt, 0},
        {"Blob", QByteArray("\x02\x00", 2), std::nullopt, 0},
        {"NoValue", QVariant(), 0, 0},
        {"LowestReal", -9223372036854775808.0, kMin, kMin},
        {"RealOfTwoToTheSixtyThree", 9223372036854775808.0, std::nullopt, kMax},
        {"HugeReal", 1e300, std::nullopt, kMax},
        {"HugeNegativeReal", -1e300, std::nullopt, kMin},
        {"FortyDigits", forty, std::nullopt, kMax},
        {"FortyDigitsNegative", QString(QStringLiteral("-") + forty), std::nullopt, kMin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db.execute(QStringLiteral("DELETE FROM N")));
        if (c.stored.typeId() == QMetaType::QByteArray)  // bound values are texts: a blob is made by SQL
            ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO N VALUES (x'0200')")));
        else
            ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO N VALUES (?)"), {c.stored}));

        auto set = db.select(QStringLiteral("SELECT v FROM N"));
        ASSERT_TRUE(set);
        EXPECT_EQ(set->fieldCheckedInteger(QStringLiteral("v")), c.checked);
        EXPECT_EQ(set->fieldInteger(QStringLiteral("v")), c.held);
        auto reader = db.read(QStringLiteral("SELECT v FROM N"));
        ASSERT_TRUE(reader && reader->next());
        EXPECT_EQ(reader->checkedInteger(0), c.checked);
        EXPECT_EQ(reader->integer(0), c.held);
    }
}

TEST(DatabaseDates, ADateColumnHoldsTheDateAloneOrFollowedByATimeOfDay)
{
    const struct {
        const char* text;
        QDate day;
    } cases[] = {
        {"2012-02-10", QDate(2012, 2, 10)},
        {"2012-02-10 08:30", QDate(2012, 2, 10)},
        {"2012-02-10 08:30:15", QDate(2012, 2, 10)},
        {"2012-02-10T23:59:59.123", QDate(2012, 2, 10)},
        {"2012-02-10xyz", QDate()},
        {"2012-02-10 ", QDate()},
        {" 2012-02-10", QDate()},
        {"2012-02-10 8:30", QDate()},
        {"2012-02-10 24:00", QDate()},
        {"2012-02-10 08:60", QDate()},
        {"2012-02-10 08:30:", QDate()},
        {"2012-02-10 08:30:15.", QDate()},
        {"2012-02-10 08:30 extra", QDate()},
        {"2012-2-10", QDate()},
        {"2012-02-30", QDate()},
        {"10/02/2012", QDate()},
        {"", QDate()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::dateOfColumn(QString::fromLatin1(c.text)), c.day) << '"' << c.text << '"';
}

TEST_F(DatabaseTest, TheShapeOfTablesNamesWhatIsMissing)
{
    const QStringList statements{QStringLiteral("CREATE TABLE Conti (Numero TEXT, Saldo INTEGER)"),
                                 QStringLiteral("CREATE TABLE Voci (idConto INTEGER, Data DATE)")};
    const std::vector<platform::TableShape> shape = Database::shapeOf(statements);
    ASSERT_EQ(shape.size(), 2u);
    EXPECT_EQ(shape[0].table, QStringLiteral("Conti"));
    EXPECT_EQ(shape[0].columns, (QStringList{QStringLiteral("Numero"), QStringLiteral("Saldo")}));
    EXPECT_EQ(shape[1].table, QStringLiteral("Voci"));
    EXPECT_EQ(shape[1].columns, (QStringList{QStringLiteral("idConto"), QStringLiteral("Data")}));
    EXPECT_EQ(shape[0].integerColumns, QStringList{QStringLiteral("Saldo")});
    EXPECT_EQ(shape[1].integerColumns, QStringList{QStringLiteral("idConto")});

    using Kind = platform::ShapeFault::Kind;
    const struct {
        const char* name;
        QStringList made;
        std::optional<Kind> kind;
        QString table;
        QString column;
    } cases[] = {
        {"AsMade", statements, std::nullopt, {}, {}},
        {"NamesInOtherCaseAndMoreColumns",
         {QStringLiteral("CREATE TABLE conti (NUMERO, saldo, Nota)"), QStringLiteral("CREATE TABLE VOCI (idconto, data)")},
         std::nullopt, {}, {}},
        {"TableMissing", {statements[0]}, Kind::NoTable, QStringLiteral("Voci"), {}},
        {"ColumnMissing", {QStringLiteral("CREATE TABLE Conti (Numero TEXT)"), statements[1]}, Kind::NoColumn,
         QStringLiteral("Conti"), QStringLiteral("Saldo")},
        // A view over a query that never ends: only its name and kind are read.
        {"ViewOverAnEndlessQuery",
         {statements[0], QStringLiteral("CREATE VIEW Voci AS WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                        "FROM r) SELECT i AS idConto, i AS Data FROM r")},
         Kind::NotATable, QStringLiteral("Voci"), {}},
        {"VirtualTable", {statements[0], QStringLiteral("CREATE VIRTUAL TABLE Voci USING fts4(idConto, Data)")},
         Kind::NotATable, QStringLiteral("Voci"), {}},
        {"IndexOfTheName", {statements[0], QStringLiteral("CREATE TABLE Altro (idConto, Data)"),
                            QStringLiteral("CREATE INDEX Voci ON Altro (idConto)")},
         Kind::NotATable, QStringLiteral("Voci"), {}},
        // Triggers have names of their own: one of the table's name, made before it, is no table.
        {"TriggerOfTheNameBeforeTheTable",
         {QStringLiteral("CREATE TABLE Altro (x)"),
          QStringLiteral("CREATE TRIGGER Voci AFTER INSERT ON Altro BEGIN SELECT 1; END"), statements[0],
          statements[1]},
         std::nullopt, {}, {}},
        {"OnlyATriggerOfTheName",
         {statements[0], QStringLiteral("CREATE TRIGGER Voci AFTER INSERT ON Conti BEGIN SELECT 1; END")},
         Kind::NoTable, QStringLiteral("Voci"), {}},
        // Every integer written to a column declared for texts would be stored as a text.
        {"IntegerColumnDeclaredForTexts",
         {statements[0], QStringLiteral("CREATE TABLE Voci (idConto VARCHAR(10), Data DATE)")}, Kind::TextColumn,
         QStringLiteral("Voci"), QStringLiteral("idConto")},
        {"IntegerColumnDeclaredAsAReal",
         {statements[0], QStringLiteral("CREATE TABLE Voci (idConto REAL, Data TEXT)")}, std::nullopt, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = folder.file(QString::fromLatin1(c.name) + QStringLiteral(".db"));
        testsupport::makeDatabase(file, c.made);
        Database made(file);
        ASSERT_TRUE(made.connectReadOnly());
        const platform::Result<std::optional<platform::ShapeFault>> found = made.checkShape(shape);
        ASSERT_TRUE(found) << found.failure().message.toStdString();
        const std::optional<platform::ShapeFault>& fault = *found;
        ASSERT_EQ(fault.has_value(), c.kind.has_value());
        if (fault) {
            EXPECT_EQ(fault->kind, *c.kind);
            EXPECT_EQ(fault->table, c.table);
            EXPECT_EQ(fault->column, c.column);
        }
    }
}

// A table of many rows, over several pages of the file.
void fillPages(Database& db)
{
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (Code, Name) WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL "
                                          "SELECT i + 1 FROM r LIMIT 300) SELECT 'C' || i, printf('%.80c', 'n') FROM r")));
    ASSERT_TRUE(db.commit());
}

TEST_F(DatabaseTest, AFileCutShortOrDamagedIsFoundSo)
{
    fillPages(db);
    db.close();
    const QString whole = db.databaseFile();
    const qint64 size = QFileInfo(whole).size();
    ASSERT_GT(size, 4 * 4096);

    // Whole: its header declares its size, and the quick check finds nothing.
    EXPECT_EQ(platform::declaredDatabaseSize(whole), size);
    Database reader(whole);
    ASSERT_TRUE(reader.connectReadOnly());
    const platform::Result<std::optional<QString>> checked = reader.quickCheck();
    ASSERT_TRUE(checked);
    EXPECT_EQ(*checked, std::nullopt);
    reader.close();

    // Cut short, as a copy broken off leaves it: its header still declares the whole size.
    const QString cut = folder.file(QStringLiteral("cut.db"));
    ASSERT_TRUE(QFile::copy(whole, cut));
    ASSERT_TRUE(QFile::resize(cut, size - 3000));
    EXPECT_EQ(platform::declaredDatabaseSize(cut), size);

    // Damaged inside: the cell pointers of the table's first page point nowhere.
    const QString damaged = folder.file(QStringLiteral("damaged.db"));
    ASSERT_TRUE(QFile::copy(whole, damaged));
    testsupport::overwriteInTablePage(damaged, QStringLiteral("T"), 12, QByteArray(4, '\xff'));
    Database broken(damaged);
    ASSERT_TRUE(broken.connectReadOnly());
    const platform::Result<std::optional<QString>> finding = broken.quickCheck();
    ASSERT_TRUE(finding && *finding);
    EXPECT_TRUE((*finding)->startsWith(QStringLiteral("On tree page"))) << (*finding)->toStdString();

    // No size to trust: a file that is no database, a header whose count a program did not keep.
    const QString text = folder.file(QStringLiteral("text.db"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    EXPECT_EQ(platform::declaredDatabaseSize(text), std::nullopt);
    const QString unkept = folder.file(QStringLiteral("unkept.db"));
    ASSERT_TRUE(QFile::copy(whole, unkept));
    QFile g(unkept);
    ASSERT_TRUE(g.open(QIODevice::ReadWrite) && g.seek(92));
    g.write(QByteArray(4, '\x7f'));
    g.close();
    EXPECT_EQ(platform::declaredDatabaseSize(unkept), std::nullopt);

    // Broken off at the end of a page: SQLite itself refuses it as damaged.
    const QString atPage = folder.file(QStringLiteral("page.db"));
    ASSERT_TRUE(QFile::copy(whole, atPage));
    ASSERT_TRUE(QFile::resize(atPage, size - 4096));
    Database pageless(atPage);
    EXPECT_FALSE(pageless.connectReadOnly());
    EXPECT_EQ(pageless.errorCode(), 11);  // SQLITE_CORRUPT
    EXPECT_TRUE(pageless.damagedOrNoDatabase());
    EXPECT_EQ(platform::declaredDatabaseSize(atPage), size);
}

// A row under the wrong key is not found, and no read says why: only the checks do. The quick one
// sees a table's rows out of order, not an index's entries; the full one sees both.
TEST_F(DatabaseTest, OnlyTheFullCheckFindsAnIndexThatLooksUpUnderTheWrongKey)
{
    // Both the table and the index of the codes over several pages; the first rows in the first.
    fillPages(db);
    testsupport::addWideRows(db, QStringLiteral("T"), QStringLiteral("Code"), 20);
    db.close();
    const QString sound = folder.file(QStringLiteral("sound.db"));
    ASSERT_TRUE(QFile::copy(db.databaseFile(), sound));
    const struct {
        const char* damaged;
        const char* lookUp;     // a look-up of the first row by the damaged key
        const char* quick;      // what the quick check finds first (empty: nothing)
        const char* integrity;  // what the full check finds first
    } cases[] = {
        {"T", "SELECT Code AS c0 FROM T WHERE ROWID=1", "out of order", "out of order"},
        {"sqlite_autoindex_T_1", "SELECT Code AS c0 FROM T WHERE Code='C1'", "",
         "missing from index sqlite_autoindex_T_1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damaged);
        const QString file = folder.file(QString::fromLatin1(c.damaged) + QStringLiteral(".db"));
        ASSERT_TRUE(QFile::copy(sound, file));
        Database reader(file);
        ASSERT_TRUE(reader.connectReadOnly());
        ASSERT_EQ(testsupport::rows(reader, QString::fromLatin1(c.lookUp)), QStringList{QStringLiteral("C1")});
        testsupport::swapChildPages(file, QString::fromLatin1(c.damaged));

        EXPECT_EQ(testsupport::rows(reader, QString::fromLatin1(c.lookUp)), QStringList()) << "nothing, and no error";
        EXPECT_EQ(testsupport::rows(reader, QStringLiteral("SELECT count(*) AS c0 FROM T")),
                  QStringList{QStringLiteral("320")})
            << "a scan meets every row";
        const platform::Result<std::optional<QString>> quick = reader.quickCheck();
        ASSERT_TRUE(quick);
        const QString quickFinding = quick->value_or(QString());
        if (*c.quick)
            EXPECT_TRUE(quickFinding.contains(QString::fromLatin1(c.quick))) << quickFinding.toStdString();
        else
            EXPECT_EQ(*quick, std::nullopt) << quickFinding.toStdString();
        const platform::Result<std::optional<QString>> full = reader.integrityCheck();
        ASSERT_TRUE(full && *full);
        EXPECT_TRUE((*full)->contains(QString::fromLatin1(c.integrity))) << (*full)->toStdString();
    }
}

// In write-ahead-log mode the pages may lie in the log: a checkpoint cut short leaves a header
// counting pages the file does not hold yet, all of them in the log, and the file is whole.
TEST_F(DatabaseTest, AFileInLogModeWithItsLogHasNoSizeOfItsOwn)
{
    db.close();
    const QString cut = folder.file(QStringLiteral("checkpoint.db"));
    testsupport::copyWithCheckpointCutShort(
        db.databaseFile(), cut,
        QStringLiteral("INSERT INTO T (Code, Name) WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r "
                       "LIMIT 300) SELECT 'C' || i, printf('%.80c', 'n') FROM r"),
        2);
    EXPECT_EQ(QFileInfo(cut).size(), 2 * 4096);

    EXPECT_EQ(platform::declaredDatabaseSize(cut), std::nullopt);
    Database reader(cut);
    ASSERT_TRUE(reader.connectReadOnly()) << reader.errorMessage().toStdString();
    const platform::Result<std::optional<QString>> finding = reader.quickCheck();
    ASSERT_TRUE(finding);
    EXPECT_EQ(*finding, std::nullopt);
    EXPECT_EQ(testsupport::rows(reader, QStringLiteral("SELECT count(*) AS c0 FROM T")), QStringList{QStringLiteral("300")});
    reader.close();

    // Without its log the header counts again.
    ASSERT_TRUE(QFile::remove(cut + QStringLiteral("-wal")));
    const std::optional<qint64> declared = platform::declaredDatabaseSize(cut);
    ASSERT_TRUE(declared);
    EXPECT_GT(*declared, 2 * 4096);
}

TEST_F(DatabaseTest, ReadingOnlyChangesNoByteOfTheFile)
{
    fillPages(db);
    db.close();
    const QString file = db.databaseFile();

    // A change that a program stopped in the middle of: the file cannot be read as it stands,
    // and is left so, its journal beside it.
    const QString unfinished = folder.file(QStringLiteral("unfinished.db"));
    testsupport::copyWithUnfinishedChange(file, unfinished, QStringLiteral("UPDATE T SET Name = printf('%.900c', 'x')"));
    const QByteArray bytes = testsupport::bytesOf(unfinished);
    const QByteArray journal = testsupport::bytesOf(unfinished + QStringLiteral("-journal"));
    Database reader(unfinished);
    EXPECT_FALSE(reader.connectReadOnly());
    EXPECT_TRUE(reader.changeLeftUnfinished());
    EXPECT_EQ(testsupport::bytesOf(unfinished), bytes);
    EXPECT_EQ(testsupport::bytesOf(unfinished + QStringLiteral("-journal")), journal);
    // A connection that may write takes it back to what was committed.
    ASSERT_TRUE(reader.connect());
    EXPECT_EQ(testsupport::rows(reader, QStringLiteral("SELECT count(*) AS c0, max(length(Name)) AS c1 FROM T")),
              QStringList{QStringLiteral("300|80")});
    EXPECT_FALSE(QFile::exists(unfinished + QStringLiteral("-journal")));
    reader.close();

    // A change still in the write-ahead log is read, and neither the file nor its log change.
    const QString logged = folder.file(QStringLiteral("logged.db"));
    testsupport::copyWithChangeInLog(file, logged, QStringLiteral("UPDATE T SET Name='cambiato' WHERE Code='C7'"));
    const QByteArray loggedBytes = testsupport::bytesOf(logged);
    const QByteArray log = testsupport::bytesOf(logged + QStringLiteral("-wal"));
    Database walReader(logged);
    ASSERT_TRUE(walReader.connectReadOnly()) << walReader.errorMessage().toStdString();
    EXPECT_EQ(testsupport::rows(walReader, QStringLiteral("SELECT Name AS c0 FROM T WHERE Code='C7'")),
              QStringList{QStringLiteral("cambiato")});
    // Nor can the connection write.
    EXPECT_FALSE(walReader.execute(QStringLiteral("DELETE FROM T")));
    walReader.close();
    EXPECT_EQ(testsupport::bytesOf(logged), loggedBytes);
    EXPECT_EQ(testsupport::bytesOf(logged + QStringLiteral("-wal")), log);
}

// SQLite opens nothing but a regular file: a pipe would keep the open waiting for a writer for
// ever. Nor does it open one in the place of the file's journal, log or shared memory. Reading
// only, it opens no empty file either: it would remove a log beside it.
TEST(DatabaseOpen, NothingButARegularFileIsOpenedAndAnEmptyOneIsNotRead)
{
    testsupport::TempFolder folder;
    using Kind = platform::FileKind;
    const auto made = [&folder](const QString& name) {
        const QString path = folder.file(name);
        testsupport::makeDatabase(path, {QStringLiteral("CREATE TABLE T (a)")});
        return path;
    };
    const auto pipe = [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; };
    const auto socketAt = [](const QString& path) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(address.sun_path, name.constData(), std::min(sizeof address.sun_path - 1, size_t(name.size())));
        const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0)
            ::close(fd);
        return bound;
    };
    const QString sub = folder.file(QStringLiteral("cartella.arcqv"));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("cartella.arcqv")));
    const QString fifo = folder.file(QStringLiteral("pipe.arcqv"));
    ASSERT_TRUE(pipe(fifo));
    const QString device = folder.file(QStringLiteral("dispositivo.arcqv"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), device));
    // A short name: a socket's path has little room.
    const QString socket = folder.file(QStringLiteral("s"));
    ASSERT_TRUE(socketAt(socket));
    const QString withJournal = made(QStringLiteral("giornale.arcqv"));
    ASSERT_TRUE(pipe(withJournal + QStringLiteral("-journal")));
    const QString withLog = made(QStringLiteral("registro.arcqv"));
    ASSERT_TRUE(pipe(withLog + QStringLiteral("-wal")));
    const QString withMemory = made(QStringLiteral("memoria.arcqv"));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("memoria.arcqv-shm")));

    const struct {
        QString path;
        QString refused;
        Kind kind;
    } cases[] = {
        {sub, sub, Kind::Folder},
        {fifo, fifo, Kind::Pipe},
        {device, device, Kind::Device},
        {socket, socket, Kind::Socket},
        {withJournal, withJournal + QStringLiteral("-journal"), Kind::Pipe},
        {withLog, withLog + QStringLiteral("-wal"), Kind::Pipe},
        {withMemory, withMemory + QStringLiteral("-shm"), Kind::Folder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(platform::fileKind(c.refused), c.kind);
        for (const bool readOnly : {false, true}) {
            Database db(c.path);
            EXPECT_FALSE(readOnly ? db.connectReadOnly() : db.connect());
            EXPECT_FALSE(db.isOpen());
            ASSERT_TRUE(db.refusal());
            EXPECT_EQ(db.refusal()->path, c.refused);
            EXPECT_EQ(db.refusal()->kind, c.kind);
            EXPECT_EQ(db.errorCode(), 14);  // SQLITE_CANTOPEN
        }
    }

    // Empty, with a log beside it: not read, and the log stays as it was.
    const QString empty = folder.file(QStringLiteral("vuoto.arcqv"));
    QFile(empty).open(QIODevice::WriteOnly);
    QFile log(empty + QStringLiteral("-wal"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly) && log.write(QByteArray(4096, 'w')) == 4096);
    log.close();
    Database reader(empty);
    EXPECT_FALSE(reader.connectReadOnly());
    ASSERT_TRUE(reader.refusal());
    EXPECT_EQ(reader.refusal()->path, empty);
    EXPECT_EQ(reader.refusal()->kind, Kind::Regular);
    EXPECT_EQ(testsupport::bytesOf(empty + QStringLiteral("-wal")), QByteArray(4096, 'w'));
    EXPECT_EQ(QFileInfo(empty).size(), 0);

    // A regular file opened after a refusal is no longer refused.
    reader.setDatabaseFile(made(QStringLiteral("semplice.arcqv")));
    ASSERT_TRUE(reader.connectReadOnly());
    EXPECT_FALSE(reader.refusal());
}

// SQLite takes any file by the name of a database's journal for the journal of a change cut
// short: finding no journal in it, it deletes it; finding one, it rolls the database back with it.
// A file that neither is empty nor begins as SQLite's journal is refused by name before SQLite
// opens anything, for reading or writing, and it and the database keep every byte.
TEST(DatabaseOpen, AFileByTheJournalsNameThatSQLiteDidNotWriteIsRefusedAndKept)
{
    testsupport::TempFolder folder;
    for (const testsupport::JournalLookalike& lookalike : testsupport::journalLookalikes()) {
        SCOPED_TRACE(lookalike.name);
        const QString path = folder.file(QString::fromLatin1(lookalike.name) + QStringLiteral(".arcqv"));
        const QString journal = path + QStringLiteral("-journal");
        testsupport::makeDatabase(path,
                                  {QStringLiteral("CREATE TABLE T (a)"), QStringLiteral("INSERT INTO T VALUES (7)")});
        ASSERT_TRUE(testsupport::writeBytes(journal, lookalike.bytes));
        const QByteArray bytes = testsupport::bytesOf(path);

        for (const bool readOnly : {false, true}) {
            SCOPED_TRACE(readOnly ? "for reading only" : "for writing");
            Database db(path);
            const bool opened = readOnly ? db.connectReadOnly() : db.connect();
            if (lookalike.refused) {
                EXPECT_FALSE(opened);
                EXPECT_FALSE(db.isOpen());
                ASSERT_TRUE(db.refusal());
                EXPECT_EQ(db.refusal()->path, journal);
                EXPECT_EQ(db.refusal()->kind, platform::FileKind::Regular);
                EXPECT_EQ(db.refusal()->reason, platform::FileRefusal::Reason::NotAJournal);
                EXPECT_EQ(db.errorCode(), 14);  // SQLITE_CANTOPEN
                EXPECT_FALSE(db.changeLeftUnfinished());
            } else {
                ASSERT_TRUE(opened) << db.errorMessage().toStdString();
                EXPECT_FALSE(db.refusal());
                EXPECT_EQ(testsupport::rows(db, QStringLiteral("SELECT a AS c0 FROM T")),
                          QStringList{QStringLiteral("7")});
            }
            db.close();
            EXPECT_EQ(testsupport::bytesOf(path), bytes);
            ASSERT_TRUE(QFile::exists(journal));
            EXPECT_EQ(testsupport::bytesOf(journal), lookalike.bytes);
        }
    }

    // Nor is a database made beside a user's text by that name: SQLite deletes any journal of a
    // database without pages.
    const QString fresh = folder.file(QStringLiteral("nuovo.arcqv"));
    const QByteArray text = testsupport::journalLookalikes().front().bytes;
    ASSERT_TRUE(testsupport::writeBytes(fresh + QStringLiteral("-journal"), text));
    Database db(fresh);
    EXPECT_FALSE(db.createDatabaseFile());
    ASSERT_TRUE(db.refusal());
    EXPECT_EQ(db.refusal()->reason, platform::FileRefusal::Reason::NotAJournal);
    EXPECT_FALSE(QFile::exists(fresh));
    EXPECT_EQ(testsupport::bytesOf(fresh + QStringLiteral("-journal")), text);
}

// How a test opens a database file: an existing one for writing or for reading only, or a new one.
enum class Opening { ForWriting, ForReadingOnly, Creating };

const char* nameOf(Opening opening)
{
    switch (opening) {
    case Opening::ForWriting:
        return "for writing";
    case Opening::ForReadingOnly:
        return "for reading only";
    case Opening::Creating:
        return "creating it";
    }
    return "";
}

bool openAs(Database& db, Opening opening)
{
    switch (opening) {
    case Opening::ForWriting:
        return db.connect();
    case Opening::ForReadingOnly:
        return db.connectReadOnly();
    case Opening::Creating:
        return db.createDatabaseFile();
    }
    return false;
}

// SQLite takes any file by a database's log's name that is not empty for the database's
// write-ahead log, whatever the database's header says: beside one that keeps a rollback journal,
// as the program writes them, it would read the database's pages from another file's log (a
// copy's) or from no log at all, fold them into the database, and delete it. Such a file is
// refused by name before SQLite opens anything, for reading, for writing and for making the
// database; the database and the file keep every byte, and no shared memory is made beside them.
// A file without a header (too short for one, or not there yet) keeps no log either. An empty file
// is no log to SQLite, and a database whose header says it keeps a log opens with it, as ever.
TEST(DatabaseOpen, ALogBesideAFileThatKeepsNoneIsRefusedAndKept)
{
    testsupport::TempFolder folder;
    const QString original = folder.file(QStringLiteral("originale.db"));
    testsupport::makeDatabase(original,
                              {QStringLiteral("CREATE TABLE T (a)"), QStringLiteral("INSERT INTO T VALUES (7)")});
    const QString change = QStringLiteral("UPDATE T SET a=999999");
    // The log of a copy: the copy in write-ahead-log mode, a change still in its log.
    const QString copy = folder.file(QStringLiteral("copia.db"));
    testsupport::copyWithChangeInLog(original, copy, change);
    const QByteArray foreignLog = testsupport::bytesOf(copy + QStringLiteral("-wal"));
    ASSERT_FALSE(foreignLog.isEmpty());

    enum class File { KeepingAJournal, KeepingALog, ShorterThanAHeader, None };
    const struct {
        const char* name;
        File file;
        QByteArray log;  // what lies by the log's name (a file keeping a log has its own)
        bool refused;
        const char* holds;  // what T holds once opened
    } cases[] = {
        {"LogOfACopy", File::KeepingAJournal, foreignLog, true, ""},
        {"TextByTheLogsName", File::KeepingAJournal, QByteArrayLiteral("Appunti di marzo\n"), true, ""},
        {"EmptyFileByTheLogsName", File::KeepingAJournal, QByteArray(), false, "7"},
        {"OwnLog", File::KeepingALog, QByteArray(), false, "999999"},
        {"LogBesideAFileShorterThanAHeader", File::ShorterThanAHeader, foreignLog, true, ""},
        {"LogWhereTheFileIsToBeMade", File::None, foreignLog, true, ""},
        {"EmptyFileWhereTheFileIsToBeMade", File::None, QByteArray(), false, ""},
    };
    for (const auto& c : cases) {
        const std::vector<Opening> openings = c.file == File::None
            ? std::vector<Opening>{Opening::Creating}
            : std::vector<Opening>{Opening::ForWriting, Opening::ForReadingOnly};
        for (const Opening opening : openings) {
            SCOPED_TRACE(std::string(c.name) + ", " + nameOf(opening));
            const QString path =
                folder.file(QString::fromLatin1(c.name) + QString::number(static_cast<int>(opening)) + QStringLiteral(".db"));
            const QString log = path + QStringLiteral("-wal");
            switch (c.file) {
            case File::KeepingAJournal:
                ASSERT_TRUE(QFile::copy(original, path));
                break;
            case File::KeepingALog:
                testsupport::copyWithChangeInLog(original, path, change);
                break;
            case File::ShorterThanAHeader:
                ASSERT_TRUE(testsupport::writeBytes(path, testsupport::bytesOf(original).left(50)));
                break;
            case File::None:
                break;
            }
            if (c.file != File::KeepingALog) {
                ASSERT_TRUE(testsupport::writeBytes(log, c.log));
            }
            const QByteArray bytes = testsupport::bytesOf(path);
            const QByteArray logBytes = testsupport::bytesOf(log);

            Database db(path);
            const bool opened = openAs(db, opening);

            if (c.refused) {
                EXPECT_FALSE(opened);
                EXPECT_FALSE(db.isOpen());
                ASSERT_TRUE(db.refusal());
                EXPECT_EQ(db.refusal()->reason, platform::FileRefusal::Reason::NotALog);
                EXPECT_EQ(db.refusal()->path, log);
                EXPECT_EQ(db.errorCode(), 14);  // SQLITE_CANTOPEN
                EXPECT_EQ(QFile::exists(path), c.file != File::None);
                EXPECT_EQ(testsupport::bytesOf(path), bytes);
                EXPECT_EQ(testsupport::bytesOf(log), logBytes);
                EXPECT_FALSE(QFile::exists(path + QStringLiteral("-shm")));
                continue;
            }
            ASSERT_TRUE(opened) << db.errorMessage().toStdString();
            EXPECT_FALSE(db.refusal());
            if (c.file != File::None) {
                EXPECT_EQ(testsupport::rows(db, QStringLiteral("SELECT a AS c0 FROM T")),
                          QStringList{QString::fromLatin1(c.holds)});
            }
            if (c.file == File::KeepingAJournal) {
                db.close();
                EXPECT_EQ(testsupport::bytesOf(path), bytes);
                EXPECT_TRUE(QFile::exists(log));
                EXPECT_EQ(testsupport::bytesOf(log), QByteArray());
                EXPECT_FALSE(QFile::exists(path + QStringLiteral("-shm")));
            }
        }
    }
}

// A symbolic link by the name of a database's journal or log is refused by that name, for reading,
// for writing and for making the database, whether it leads nowhere (SQLite then makes no journal
// through it, and every change fails) or to a file (an empty one, which by that name SQLite would
// take for no journal or no log); the link, what it leads to and the database stay as they were.
TEST(DatabaseOpen, ALinkByTheJournalsOrTheLogsNameIsRefusedWhereverItLeads)
{
    testsupport::TempFolder folder;
    const QString elsewhere = folder.file(QStringLiteral("altrove"));
    ASSERT_TRUE(testsupport::writeBytes(elsewhere, QByteArray()));
    const struct {
        const char* name;
        QString leadsTo;
    } targets[] = {{"Nowhere", folder.file(QStringLiteral("nessuno/niente"))}, {"ToAnEmptyFile", elsewhere}};
    int made = 0;
    for (const char* suffix : {"-journal", "-wal"}) {
        for (const auto& target : targets) {
            for (const Opening opening : {Opening::ForWriting, Opening::ForReadingOnly, Opening::Creating}) {
                SCOPED_TRACE(std::string(suffix) + ", " + target.name + ", " + nameOf(opening));
                const QString path = folder.file(QStringLiteral("f%1.db").arg(++made));
                if (opening != Opening::Creating) {
                    testsupport::makeDatabase(path, {QStringLiteral("CREATE TABLE T (a)"),
                                                     QStringLiteral("INSERT INTO T VALUES (7)")});
                }
                const QString link = path + QLatin1String(suffix);
                ASSERT_TRUE(QFile::link(target.leadsTo, link));
                const QByteArray bytes = testsupport::bytesOf(path);

                Database db(path);
                EXPECT_FALSE(openAs(db, opening));

                EXPECT_FALSE(db.isOpen());
                ASSERT_TRUE(db.refusal());
                EXPECT_EQ(db.refusal()->reason, platform::FileRefusal::Reason::SymbolicLink);
                EXPECT_EQ(db.refusal()->path, link);
                EXPECT_EQ(db.errorCode(), 14);  // SQLITE_CANTOPEN
                EXPECT_EQ(QFile::exists(path), opening != Opening::Creating);
                EXPECT_EQ(testsupport::bytesOf(path), bytes);
                EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(target.leadsTo).absoluteFilePath());
                EXPECT_FALSE(QFile::exists(path + QStringLiteral("-shm")));
            }
        }
    }
    EXPECT_EQ(testsupport::bytesOf(elsewhere), QByteArray());
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("nessuno"))));
}

TEST(DatabaseOpen, FileThatIsNotADatabaseFailsWithTheLibraryError)
{
    testsupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("bad.rsd"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();

    Database db(path);
    EXPECT_FALSE(db.connect());
    EXPECT_FALSE(db.isOpen());
    EXPECT_EQ(db.errorCode(), 26); // SQLITE_NOTADB
    EXPECT_EQ(db.errorMessage(), QStringLiteral("file is not a database"));
    EXPECT_TRUE(db.damagedOrNoDatabase());
    EXPECT_FALSE(db.refusal());
}

TEST(DatabaseOpen, ErrorTextGivesCodeMessageAndTheFileWhenAsked)
{
    testsupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("bad.arcqv"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();

    Database db(path);
    ASSERT_FALSE(db.connect());
    EXPECT_EQ(platform::databaseErrorText(db), QStringLiteral("Database Error: 26\n\nfile is not a database"));
    EXPECT_EQ(platform::databaseErrorText(db, path),
              QStringLiteral("Database Error: 26\n\nfile is not a database\n\n") + QDir::toNativeSeparators(path));
}

TEST(DatabaseOpen, CreateFailsInAMissingFolder)
{
    testsupport::TempFolder folder;
    Database db(folder.file(QStringLiteral("no/such/folder/x.rsd")));
    EXPECT_FALSE(db.createDatabaseFile());
    EXPECT_TRUE(db.error());
}

// A file that a connection may hold, and the ways one holds it.
class UnheldRemovalTest : public ::testing::Test {
protected:
    // Lets go of the file.
    using Release = std::function<void()>;

    void SetUp() override
    {
        Database made(path);
        ASSERT_TRUE(made.createDatabaseFile());
        ASSERT_TRUE(made.execute(QStringLiteral("CREATE TABLE T (Code TEXT)")));
        ASSERT_TRUE(made.execute(QStringLiteral("INSERT INTO T VALUES ('a')")));
        ASSERT_TRUE(made.commit());
    }

    // Another connection of this program, holding the file with what `begin` leaves open.
    Release holdWith(const std::function<bool(Database&)>& begin)
    {
        auto db = std::make_shared<Database>(path);
        EXPECT_TRUE(db->connect() && begin(*db)) << db->errorMessage().toStdString();
        return [db] { db->close(); };
    }

    // Another program: a child process with a read transaction open on the file until released.
    Release holdInAnotherProcess()
    {
        int ready[2];
        int go[2];
        if (::pipe(ready) != 0 || ::pipe(go) != 0) {
            ADD_FAILURE() << "no pipes";
            return [] {};
        }
        const pid_t child = ::fork();
        if (child < 0) {
            ADD_FAILURE() << "no child process";
            return [] {};
        }
        if (child == 0) {
            ::close(ready[0]);
            ::close(go[1]);
            Database db(path);
            const bool holding = db.connect() && db.execute(QStringLiteral("BEGIN"))
                && db.select(QStringLiteral("SELECT * FROM T"));
            char state = holding ? 'y' : 'n';
            (void)!::write(ready[1], &state, 1);
            (void)!::read(go[0], &state, 1); // until the parent closes its end
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(go[0]);
        char state = 0;
        EXPECT_EQ(::read(ready[0], &state, 1), 1);
        EXPECT_EQ(state, 'y') << "the other process holds the file";
        ::close(ready[0]);
        return [child, end = go[1]] {
            ::close(end);
            int status = 0;
            ::waitpid(child, &status, 0);
        };
    }

    bool exists(const QString& file) const { return QFileInfo::exists(file) || QFileInfo(file).isSymLink(); }

    testsupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral(".a.arcqv-Ab12Cd"));
    const QString journal = path + QStringLiteral("-journal");
};

TEST_F(UnheldRemovalTest, AFileAnyConnectionHoldsStaysWithItsJournalAndGoesOnceLetGo)
{
    const struct {
        const char* holder;
        std::function<Release()> hold;
        bool journal; // whether the holder keeps a journal beside the file
    } cases[] = {
        {"a read of this program", [this] {
             return holdWith([](Database& db) {
                 return db.execute(QStringLiteral("BEGIN")) && db.select(QStringLiteral("SELECT * FROM T"));
             });
         }, false},
        {"a write of this program", [this] {
             return holdWith([](Database& db) {
                 return db.beginImmediate() && db.execute(QStringLiteral("INSERT INTO T VALUES ('b')"));
             });
         }, true},
        // A file's maker keeps it so from its commit until it has its name.
        {"a read going on through the commit of a write", [this] {
             auto reading = std::make_shared<std::optional<platform::RowReader>>();
             Release release = holdWith([reading](Database& db) {
                 if (!db.beginImmediate() || !db.execute(QStringLiteral("INSERT INTO T VALUES ('b')")))
                     return false;
                 auto rows = db.read(QStringLiteral("SELECT * FROM T"));
                 if (!rows)
                     return false;
                 reading->emplace(std::move(*rows));
                 return (*reading)->next() && db.commit();
             });
             return [reading, release] {
                 reading->reset();
                 release();
             };
         }, false},
        {"another program's read", [this] { return holdInAnotherProcess(); }, false},
    };
    for (const auto& c : cases) {
        const Release release = c.hold();
        EXPECT_EQ(exists(journal), c.journal) << c.holder;
        EXPECT_FALSE(platform::removeDatabaseIfUnheld(path)) << c.holder;
        EXPECT_TRUE(exists(path)) << c.holder;
        EXPECT_EQ(exists(journal), c.journal) << c.holder;
        release();
        // Let go, the file is as any leftover: it goes, with a journal it may have.
        QFile leftover(journal);
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly)) << c.holder;
        leftover.close();
        EXPECT_TRUE(platform::removeDatabaseIfUnheld(path)) << c.holder;
        EXPECT_FALSE(exists(path)) << c.holder;
        EXPECT_FALSE(exists(journal)) << c.holder;
        SetUp();
    }
}

// Only what SQLite or the file's maker could have left goes: an empty file (its maker stopped at
// once) or a database, with a journal that is empty or SQLite's. Whatever else a file holds, it
// is someone's own and stays.
TEST_F(UnheldRemovalTest, OnlyARegularFileThatIsEmptyOrADatabaseGoes)
{
    const QByteArray database = testsupport::bytesOf(path);
    // A rollback journal begins with SQLite's magic number once synced, with zeros until then.
    const QByteArray journalHeader = QByteArray::fromHex("d9d505f920a163d7") + QByteArray(504, '\0');
    const struct {
        const char* name;
        QByteArray content;
        std::optional<QByteArray> journal;
        bool goes;
        bool journalGoes;
    } cases[] = {
        {"Empty", QByteArray(), std::nullopt, true, false},
        {"DatabaseWithAnEmptyJournal", database, QByteArray(), true, true},
        {"DatabaseWithASyncedJournal", database, journalHeader, true, true},
        {"DatabaseWithAJournalNotYetSynced", database, QByteArray(512, '\0'), true, true},
        {"DatabaseBesideAnotherFileOfTheJournalsName", database, QByteArray("appunti"), true, false},
        {"Text", QByteArray("una copia dei conti"), std::nullopt, false, false},
        {"NoDatabaseAtAll", QByteArray(3000, 'q'), QByteArray(), false, false},
        {"ShorterThanADatabasesHeader", QByteArray("SQLite"), std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QFile::remove(path));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(c.content) == c.content.size());
        file.close();
        if (c.journal) {
            QFile j(journal);
            ASSERT_TRUE(j.open(QIODevice::WriteOnly) && j.write(*c.journal) == c.journal->size());
        }
        EXPECT_EQ(platform::removeDatabaseIfUnheld(path), c.goes);
        EXPECT_EQ(exists(path), !c.goes);
        if (!c.goes) {
            EXPECT_EQ(testsupport::bytesOf(path), c.content);
        }
        if (c.journal) {
            EXPECT_EQ(exists(journal), !c.journalGoes);
        }
        QFile::remove(journal);
        QFile::remove(path);
        SetUp();
    }

    // A symbolic link to a file no one holds, and a folder: neither they nor what they lead to go.
    const QString link = folder.file(QStringLiteral(".a.arcqv-L1nk00"));
    ASSERT_TRUE(QFile::link(path, link));
    const QString sub = folder.file(QStringLiteral(".a.arcqv-D1r000"));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QFileInfo(sub).fileName()));
    for (const QString& other : {link, sub, folder.file(QStringLiteral("manca"))})
        EXPECT_FALSE(platform::removeDatabaseIfUnheld(other)) << other.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo(sub).isDir());
    EXPECT_TRUE(exists(path));
}

TEST_F(UnheldRemovalTest, AConnectionTellsWhenItsFileNoLongerHasItsName)
{
    const QString elsewhere = folder.file(QStringLiteral("altrove"));
    const struct {
        const char* change;
        std::function<bool()> make;
        bool moved;
    } cases[] = {
        {"none", [] { return true; }, false},
        {"renamed", [&] { return QFile::rename(path, elsewhere); }, true},
        {"removed", [&] { return QFile::remove(path); }, true},
        {"another file put in its place", [&] {
             QFile other(elsewhere);
             return other.open(QIODevice::WriteOnly) && ::rename(QFile::encodeName(elsewhere).constData(),
                                                                  QFile::encodeName(path).constData()) == 0;
         }, true},
    };
    for (const auto& c : cases) {
        Database db(path);
        ASSERT_TRUE(db.connect()) << c.change;
        ASSERT_TRUE(c.make()) << c.change;
        EXPECT_EQ(db.fileMoved(), c.moved) << c.change;
        db.close();
        EXPECT_FALSE(db.fileMoved()) << c.change << ": nothing open";
        QFile::remove(path);
        QFile::remove(elsewhere);
        SetUp();
    }
}

} // namespace
