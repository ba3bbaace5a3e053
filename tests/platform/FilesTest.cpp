#include "platform/Files.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(Files, ProgramFolderNamesItsFilesAndTheResourcesBesideIt)
{
    testsupport::TempFolder folder;
    QDir(folder.path()).mkpath(QStringLiteral("bin"));
    const platform::ProgramFolder program(folder.file(QStringLiteral("bin")));
    EXPECT_EQ(program.child(QStringLiteral("Contribuenti.rsd")), folder.file(QStringLiteral("bin/Contribuenti.rsd")));
    EXPECT_EQ(QDir::cleanPath(program.resourcesFolder()), QDir::cleanPath(folder.file(QStringLiteral("Resources"))));
}

TEST(Files, MacCodesAreKeptWhereTheFileSystemTakesThem)
{
    testsupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("a.arcqv"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    platform::setMacTypeAndCreator(path, QStringLiteral("QVdb"), QStringLiteral("QVap"));
    // Either stored, or silently skipped: never a partial pair, never an error.
    if (!platform::macType(path).isEmpty()) {
        EXPECT_EQ(platform::macType(path), QStringLiteral("QVdb"));
        EXPECT_EQ(platform::macCreator(path), QStringLiteral("QVap"));
    }
    platform::setMacTypeAndCreator(folder.file(QStringLiteral("missing")), QStringLiteral("QVdb"), QStringLiteral("QVap"));
}

TEST(Files, AMoveNeverReplacesAFileOfTheNewName)
{
    testsupport::TempFolder folder;
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    const auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    const QString from = folder.file(QStringLiteral(".nuovo-tmp"));
    const QString to = folder.file(QStringLiteral("nuovo.arcqv"));
    ASSERT_TRUE(write(from, "nuovo"));

    // Taken: by a file, or by a link that leads nowhere (a name taken after anyone looked).
    ASSERT_TRUE(write(to, "di prima"));
    QString reason;
    EXPECT_FALSE(platform::moveWithoutReplacing(from, to, &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(read(to), QByteArray("di prima"));
    EXPECT_EQ(read(from), QByteArray("nuovo"));
    ASSERT_TRUE(QFile::remove(to));
    ASSERT_TRUE(QFile::link(folder.file(QStringLiteral("altrove")), to));
    EXPECT_FALSE(platform::moveWithoutReplacing(from, to));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("altrove"))));
    EXPECT_EQ(read(from), QByteArray("nuovo"));

    // Free: the file takes the name and leaves the old one.
    ASSERT_TRUE(QFile::remove(to));
    EXPECT_TRUE(platform::moveWithoutReplacing(from, to));
    EXPECT_EQ(read(to), QByteArray("nuovo"));
    EXPECT_FALSE(QFile::exists(from));
}

TEST(Files, SameFileComparesTheFilesThemselvesNotTheirNames)
{
    testsupport::TempFolder folder;
    const QString file = folder.file(QStringLiteral("a.arcqv"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("sub")));
    const QString symbolic = folder.file(QStringLiteral("link.grd00"));
    const QString hard = folder.file(QStringLiteral("hard.grd00"));
    const QString copy = folder.file(QStringLiteral("copy.arcqv"));
    ASSERT_TRUE(QFile::link(file, symbolic));
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(hard).constData()), 0);
    ASSERT_TRUE(QFile::copy(file, copy));

    const struct {
        QString other;
        bool same;
    } cases[] = {
        {file, true},
        {folder.file(QStringLiteral("sub/../a.arcqv")), true},
        {symbolic, true},
        {hard, true},
        {copy, false},
        {folder.file(QStringLiteral("missing.grd00")), false},
        {folder.path(), false},
        {QString(), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::sameFile(file, c.other), c.same) << c.other.toStdString();
        EXPECT_EQ(platform::sameFile(c.other, file), c.same) << c.other.toStdString();
    }
}

TEST(Files, SyncFolderTellsWhetherTheFolderCouldBeSynced)
{
    testsupport::TempFolder folder;
    const QString file = folder.file(QStringLiteral("a.grd00"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    EXPECT_TRUE(platform::syncFolder(folder.path()));
    EXPECT_FALSE(platform::syncFolder(folder.file(QStringLiteral("missing"))));
    EXPECT_FALSE(platform::syncFolder(file)) << "a file is no folder";
    EXPECT_FALSE(platform::syncFolder(QString()));
}

} // namespace
