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
