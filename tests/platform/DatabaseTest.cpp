#include "platform/Database.h"

#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using platform::Database;
using platform::DatabaseRecord;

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
}

TEST(DatabaseOpen, CreateFailsInAMissingFolder)
{
    testsupport::TempFolder folder;
    Database db(folder.file(QStringLiteral("no/such/folder/x.rsd")));
    EXPECT_FALSE(db.createDatabaseFile());
    EXPECT_TRUE(db.error());
}

} // namespace
