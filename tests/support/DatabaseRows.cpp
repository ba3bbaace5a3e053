#include "DatabaseRows.h"

#include "platform/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <ostream>

namespace testsupport {

namespace {

platform::SqlValues bound(const QVariantList& values) { return {values.begin(), values.end()}; }

// The first value a pragma answers, or an empty text.
QString pragma(platform::Database& db, const QString& statement)
{
    auto answer = db.read(statement);
    return answer && answer->next() ? answer->text(0) : QString();
}

// Puts the database open on `db` in write-ahead-log mode, whose log is folded into the file only
// when asked or when the connection closes, and makes `change`: the log holds it.
void changeInLog(platform::Database& db, const QString& change, const QVariantList& values = {})
{
    ASSERT_EQ(pragma(db, QStringLiteral("PRAGMA journal_mode=WAL")), QStringLiteral("wal"));
    pragma(db, QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    exec(db, change, values);
}

} // namespace

qint64 exec(platform::Database& db, const QString& sql, const QVariantList& values)
{
    EXPECT_TRUE(db.execute(sql, bound(values))) << db.errorMessage().toStdString();
    const qint64 id = db.lastRowId();
    EXPECT_TRUE(db.commit()) << db.errorMessage().toStdString();
    return id;
}

QStringList rows(platform::Database& db, const QString& sql, const QVariantList& values)
{
    auto rs = db.select(sql, bound(values));
    if (!rs)
        return {QStringLiteral("<query failed: ") + db.errorMessage() + QLatin1Char('>')};
    QStringList result;
    for (; !rs->eof(); rs->moveNext()) {
        QStringList columns;
        for (int i = 0; rs->hasField(QStringLiteral("c%1").arg(i)); ++i)
            columns << rs->fieldText(QStringLiteral("c%1").arg(i));
        result << columns.join(QLatin1Char('|'));
    }
    return result;
}

QStringList fileRows(const QString& file, const QString& sql)
{
    platform::Database db(file);
    if (!db.connect())
        return {QStringLiteral("<cannot open ") + file + QLatin1Char('>')};
    return rows(db, sql);
}

void makeDatabase(const QString& file, const QStringList& statements)
{
    platform::Database db(file);
    ASSERT_TRUE(db.createDatabaseFile()) << db.errorMessage().toStdString();
    for (const QString& statement : statements)
        ASSERT_TRUE(db.execute(statement)) << db.errorMessage().toStdString();
    ASSERT_TRUE(db.commit());
}

void copyWithUnfinishedChange(const QString& file, const QString& copy, const QString& change)
{
    const QByteArray before = bytesOf(file);
    platform::Database db(file);
    ASSERT_TRUE(db.connect()) << db.errorMessage().toStdString();
    // A cache of a few pages: a change of many pages spills into the file before its commit.
    ASSERT_TRUE(db.execute(QStringLiteral("PRAGMA cache_size=10")));
    ASSERT_TRUE(db.execute(change)) << db.errorMessage().toStdString();
    const QString journal = file + QStringLiteral("-journal");
    ASSERT_TRUE(QFile::exists(journal));
    ASSERT_NE(bytesOf(file), before) << "the change did not reach the file: too few pages";
    // What a program stopped at this moment leaves: the file and its journal as they are now.
    ASSERT_TRUE(QFile::copy(file, copy));
    ASSERT_TRUE(QFile::copy(journal, copy + QStringLiteral("-journal")));
    ASSERT_TRUE(db.rollback());
}

void copyWithChangeInLog(const QString& file, const QString& copy, const QString& change, const QVariantList& values)
{
    const QString logged = copy + QStringLiteral(".logged");
    ASSERT_TRUE(QFile::copy(file, logged));
    {
        platform::Database db(logged);
        ASSERT_TRUE(db.connect());
        changeInLog(db, change, values);
        ASSERT_TRUE(QFile::copy(logged, copy));
        ASSERT_TRUE(QFile::copy(logged + QStringLiteral("-wal"), copy + QStringLiteral("-wal")));
    }
    QFile::remove(logged);
}

void putLogOfACopy(const QString& file, const QString& change)
{
    const QString copy = file + QStringLiteral(".copia");
    copyWithChangeInLog(file, copy, change);
    ASSERT_TRUE(QFile::rename(copy + QStringLiteral("-wal"), file + QStringLiteral("-wal")));
    QFile::remove(copy);
    ASSERT_GT(QFileInfo(file + QStringLiteral("-wal")).size(), 0) << "the change changed no page";
}

void copyWithCheckpointCutShort(const QString& file, const QString& copy, const QString& change, qint64 pagesKept)
{
    const QString logged = copy + QStringLiteral(".logged");
    ASSERT_TRUE(QFile::copy(file, logged));
    {
        platform::Database db(logged);
        ASSERT_TRUE(db.connect());
        changeInLog(db, change);
        ASSERT_TRUE(QFile::copy(logged + QStringLiteral("-wal"), copy + QStringLiteral("-wal")));
        // A checkpoint copies the pages into the file in their order: the first ones, the header
        // among them, are there when it stops.
        pragma(db, QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
        const qint64 pageSize = pragma(db, QStringLiteral("PRAGMA page_size")).toLongLong();
        const QByteArray checkpointed = bytesOf(logged);
        ASSERT_GT(checkpointed.size(), pagesKept * pageSize) << "the change adds pages";
        QFile cut(copy);
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        ASSERT_EQ(cut.write(checkpointed.left(pagesKept * pageSize)), pagesKept * pageSize);
    }
    QFile::remove(logged);
}

void overwriteInTablePage(const QString& file, const QString& table, qint64 offset, const QByteArray& bytes)
{
    qint64 page = 0;
    qint64 pageSize = 0;
    {
        platform::Database db(file);
        ASSERT_TRUE(db.connect());
        const QStringList found = rows(db, QStringLiteral("SELECT rootpage AS c0 FROM sqlite_master WHERE name=?"), {table});
        ASSERT_EQ(found.size(), 1);
        page = found.first().toLongLong();
        pageSize = rows(db, QStringLiteral("SELECT page_size AS c0 FROM pragma_page_size")).value(0).toLongLong();
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek((page - 1) * pageSize + offset));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

namespace {

// Where the table or index `name` of the database file begins: its root page's offset in the file
// and the page size.
void rootPageOf(const QString& file, const QString& name, qint64& offset, qint64& pageSize)
{
    platform::Database db(file);
    ASSERT_TRUE(db.connect());
    const QStringList found = rows(db, QStringLiteral("SELECT rootpage AS c0 FROM sqlite_master WHERE name=?"), {name});
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    const qint64 page = found.first().toLongLong();
    ASSERT_GT(page, 1);
    pageSize = rows(db, QStringLiteral("SELECT page_size AS c0 FROM pragma_page_size")).value(0).toLongLong();
    offset = (page - 1) * pageSize;
}

// Opens the database file `f` for writing, standing at the root page of `name` (see rootPageOf).
void openAtRootPage(QFile& f, const QString& name, qint64& offset, qint64& pageSize)
{
    ASSERT_NO_FATAL_FAILURE(rootPageOf(f.fileName(), name, offset, pageSize));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(offset));
}

// A big-endian number of `size` bytes at `at`.
quint32 bigEndian(const QByteArray& bytes, qint64 at, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | static_cast<quint8>(bytes[at + i]);
    return value;
}

QByteArray bigEndianBytes(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 3; i >= 0; --i, value >>= 8)
        bytes[i] = static_cast<char>(value & 0xff);
    return bytes;
}

// Moves the file's change counter on, as any program that changes the file does, so that the
// connections that hold it drop what they keep of it and read it again.
void moveChangeCounter(QFile& f)
{
    // 4 bytes, big-endian, at offset 24 of the header.
    constexpr qint64 kCounter = 24;
    ASSERT_TRUE(f.seek(kCounter));
    const QByteArray counter = f.read(4);
    ASSERT_EQ(counter.size(), 4);
    ASSERT_TRUE(f.seek(kCounter));
    ASSERT_EQ(f.write(bigEndianBytes(bigEndian(counter, 0, 4) + 1)), 4);
}

} // namespace

void damageRootPage(const QString& file, const QString& name)
{
    QFile f(file);
    qint64 offset = 0;
    qint64 pageSize = 0;
    ASSERT_NO_FATAL_FAILURE(openAtRootPage(f, name, offset, pageSize));
    ASSERT_EQ(f.write(QByteArray(pageSize, '\xff')), pageSize);
    moveChangeCounter(f);
}

void hideRows(const QString& file, const QString& name)
{
    QFile f(file);
    qint64 offset = 0;
    qint64 pageSize = 0;
    ASSERT_NO_FATAL_FAILURE(openAtRootPage(f, name, offset, pageSize));
    const QByteArray header = f.read(5);
    ASSERT_EQ(header.size(), 5);
    // A leaf page's kind: 10 for an index, 13 for a table. The number of its cells is at 3.
    ASSERT_TRUE(header[0] == 10 || header[0] == 13) << name.toStdString() << " spans more than one page";
    ASSERT_TRUE(f.seek(offset + 3));
    ASSERT_EQ(f.write(QByteArray(2, '\0')), 2);
    moveChangeCounter(f);
}

void addWideRows(platform::Database& db, const QString& table, const QString& column, int count)
{
    // Each value "Z", 500 characters and the row's number: apart from one another, and after any
    // code or name of a few letters and digits.
    exec(db,
         QStringLiteral("INSERT INTO %1 (%2) WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r LIMIT ?) "
                        "SELECT 'Z' || printf('%.500c', 'W') || i FROM r")
             .arg(table, column),
         {count});
}

void swapChildPages(const QString& file, const QString& name)
{
    QFile f(file);
    qint64 offset = 0;
    qint64 pageSize = 0;
    ASSERT_NO_FATAL_FAILURE(openAtRootPage(f, name, offset, pageSize));
    const QByteArray page = f.read(pageSize);
    ASSERT_EQ(page.size(), pageSize);
    // An interior page's header: its kind (2 for an index, 5 for a table), the number of its
    // cells at 3, its right-most child at 8, the offsets of its cells from 12 on. Each cell begins
    // with the number of its child page.
    const char kind = page[0];
    ASSERT_TRUE(kind == 2 || kind == 5) << name.toStdString() << " fits one page: it needs more rows";
    ASSERT_GE(bigEndian(page, 3, 2), 1u);
    constexpr qint64 kRightMost = 8;
    const qint64 firstCell = bigEndian(page, 12, 2);
    const QByteArray left = page.mid(firstCell, 4);
    const QByteArray right = page.mid(kRightMost, 4);
    ASSERT_TRUE(f.seek(offset + firstCell));
    ASSERT_EQ(f.write(right), 4);
    ASSERT_TRUE(f.seek(offset + kRightMost));
    ASSERT_EQ(f.write(left), 4);
    moveChangeCounter(f);
}

void damageFirstPage(const QString& file)
{
    qint64 pageSize = 0;
    {
        platform::Database db(file);
        ASSERT_TRUE(db.connect());
        pageSize = rows(db, QStringLiteral("SELECT page_size AS c0 FROM pragma_page_size")).value(0).toLongLong();
    }
    constexpr qint64 kHeader = 100;
    ASSERT_GT(pageSize, kHeader);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(kHeader));
    ASSERT_EQ(f.write(QByteArray(pageSize - kHeader, '\xff')), pageSize - kHeader);
}

QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

const std::vector<JournalLookalike>& journalLookalikes()
{
    static const std::vector<JournalLookalike> files{
        {"Text", QByteArrayLiteral("Appunti di marzo, da non perdere.\n"), true},
        {"TextShorterThanAJournalsHead", QByteArrayLiteral("ok\n"), true},
        {"Empty", QByteArray(), false},
        {"ZerosFirst", QByteArray(8, '\0') + QByteArrayLiteral("Appunti"), false},
    };
    return files;
}

void PrintTo(const JournalLookalike& lookalike, std::ostream* os) { *os << lookalike.name; }

std::map<QString, QByteArray> regularFilesIn(const QString& folder)
{
    std::map<QString, QByteArray> files;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        files.emplace(file.fileName(), bytesOf(file.filePath()));
    return files;
}

} // namespace testsupport
