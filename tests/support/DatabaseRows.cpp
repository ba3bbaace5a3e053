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

void damageRootPage(const QString& file, const QString& name)
{
    qint64 page = 0;
    qint64 pageSize = 0;
    {
        platform::Database db(file);
        ASSERT_TRUE(db.connect());
        const QStringList found = rows(db, QStringLiteral("SELECT rootpage AS c0 FROM sqlite_master WHERE name=?"), {name});
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        page = found.first().toLongLong();
        pageSize = rows(db, QStringLiteral("SELECT page_size AS c0 FROM pragma_page_size")).value(0).toLongLong();
    }
    ASSERT_GT(page, 1);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek((page - 1) * pageSize));
    ASSERT_EQ(f.write(QByteArray(pageSize, '\xff')), pageSize);
    // The change counter: 4 bytes, big-endian, at offset 24 of the header.
    constexpr qint64 kCounter = 24;
    ASSERT_TRUE(f.seek(kCounter));
    const QByteArray counter = f.read(4);
    ASSERT_EQ(counter.size(), 4);
    quint32 value = 0;
    for (const char byte : counter)
        value = value << 8 | static_cast<quint8>(byte);
    ++value;
    QByteArray next(4, '\0');
    for (int i = 3; i >= 0; --i, value >>= 8)
        next[i] = static_cast<char>(value & 0xff);
    ASSERT_TRUE(f.seek(kCounter));
    ASSERT_EQ(f.write(next), 4);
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
