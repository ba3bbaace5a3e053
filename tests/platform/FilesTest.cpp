#include "platform/Files.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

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

} // namespace
