/*
 * Tests the platform file helpers against real files. Each test makes a throwaway folder with
 * testsupport::TempFolder and fills it with files, symbolic and hard links, subfolders and names
 * carrying brackets, plus signs and accents. It then calls one helper and checks both its result
 * and what is left on disk. The helpers covered are the program-folder paths, the Mac type and
 * creator codes, moving without replacing, file identity, folder syncing, and the hidden working
 * files made and listed beside a target.
 */
#include "platform/Files.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The program folder is the made "bin" subfolder, and its resources folder is expected to be the
// sibling "Resources" in the parent. Both sides go through QDir::cleanPath, so a path spelled with
// ".." or a trailing separator still compares equal.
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
    // The file system may store the codes or ignore them. The test accepts either outcome, but if
    // the type was kept then the creator must have been kept too.
    platform::setMacTypeAndCreator(path, QStringLiteral("QVdb"), QStringLiteral("QVap"));
    // Either stored, or silently skipped: never a partial pair, never an error.
    if (!platform::macType(path).isEmpty()) {
        EXPECT_EQ(platform::macType(path), QStringLiteral("QVdb"));
        EXPECT_EQ(platform::macCreator(path), QStringLiteral("QVap"));
    }
    // No result is checked here: setting codes on a path that does not exist must simply return
    // without crashing or throwing.
    platform::setMacTypeAndCreator(folder.file(QStringLiteral("missing")), QStringLiteral("QVdb"), QStringLiteral("QVap"));
}

// The two lambdas use plain QFile so the checks do not depend on the helpers under test. read
// returns "<missing>" when the file cannot be opened, so a vanished file fails the comparison
// instead of reading as empty.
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
    // A name already taken by a regular file must be refused with a non-empty reason, leaving both
    // the target's old bytes and the source in place.
    EXPECT_FALSE(platform::moveWithoutReplacing(from, to, &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(read(to), QByteArray("di prima"));
    EXPECT_EQ(read(from), QByteArray("nuovo"));
    ASSERT_TRUE(QFile::remove(to));
    // This is a dangling symbolic link to "altrove". An existence check that follows links would
    // see the name as free.
    ASSERT_TRUE(QFile::link(folder.file(QStringLiteral("altrove")), to));
    EXPECT_FALSE(platform::moveWithoutReplacing(from, to));
    // The refused move must not have followed the link and created its target.
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("altrove"))));
    EXPECT_EQ(read(from), QByteArray("nuovo"));

    // Free: the file takes the name and leaves the old one.
    ASSERT_TRUE(QFile::remove(to));
    // Only once the name is truly free does the move succeed: the bytes arrive under the new name
    // and the old name is gone.
    EXPECT_TRUE(platform::moveWithoutReplacing(from, to));
    EXPECT_EQ(read(to), QByteArray("nuovo"));
    EXPECT_FALSE(QFile::exists(from));
}

// Each case lists another path and whether it names the same file as "file". The equal cases are
// the path itself, a spelling through "sub/..", a symbolic link and a hard link; a byte-identical
// copy does not count.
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
    // QFile has no call for hard links, so POSIX link() is used directly. QFile::encodeName gives
    // it the path in the local 8-bit encoding.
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
    // Every case is tried in both argument orders, so sameFile must give the same answer either
    // way. The missing file, the folder and the empty string must all compare unequal.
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

    // syncFolder succeeds only on an existing folder. A missing path, a regular file and an empty
    // path all return false.
    EXPECT_TRUE(platform::syncFolder(folder.path()));
    EXPECT_FALSE(platform::syncFolder(folder.file(QStringLiteral("missing"))));
    EXPECT_FALSE(platform::syncFolder(file)) << "a file is no folder";
    EXPECT_FALSE(platform::syncFolder(QString()));
}

TEST(Files, AHiddenFileBesideATargetIsNewWithTheModeOfAnyNewFile)
{
    testsupport::TempFolder folder;
    // A name with characters that patterns and file dialogs treat specially.
    const QString target = folder.file(QStringLiteral("conto [1]+ è.arcqv"));
    // The pattern is anchored with \A and \z, so it must match the whole name. That name is a dot,
    // the target's own name, ".quorvel-in-costruzione-" and exactly six letters or digits.
    const QRegularExpression hiddenName(
        QStringLiteral("\\A\\.conto \\[1\\]\\+ è\\.arcqv\\.quorvel-in-costruzione-[A-Za-z0-9]{6}\\z"));
    // The same call runs under four umasks. For each, the new file's mode must equal both 0666
    // with the umask bits cleared and what QSaveFile gives a file in the same folder.
    for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(002), mode_t(0)}) {
        const testsupport::Umask umask(mask);
        QString reason;
        const QString made = platform::makeHiddenFileBeside(target, &reason);
        ASSERT_FALSE(made.isEmpty()) << reason.toStdString();
        EXPECT_TRUE(reason.isEmpty());
        EXPECT_EQ(QFileInfo(made).absolutePath(), folder.path());
        EXPECT_TRUE(hiddenName.match(QFileInfo(made).fileName()).hasMatch()) << made.toStdString();
        EXPECT_EQ(QFileInfo(made).size(), 0);
        // What QSaveFile gives a file saved in the same folder.
        QSaveFile saved(folder.file(QStringLiteral("salvato %1").arg(mask)));
        ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
        ASSERT_TRUE(saved.commit());
        // Worked values: umask 022 gives 0644, 077 gives 0600, 002 gives 0664 and 0 gives 0666.
        EXPECT_EQ(testsupport::modeOf(made), int(0666 & ~mask)) << "umask " << std::oct << mask;
        EXPECT_EQ(testsupport::modeOf(made), testsupport::modeOf(saved.fileName())) << "umask " << std::oct << mask;
    }
    // Four calls left four files, so no call reused an earlier name. The target itself was never
    // created.
    EXPECT_EQ(platform::hiddenFilesBeside(target).size(), 4) << "every file is a new one";
    EXPECT_FALSE(QFile::exists(target));

    QString reason;
    // When the target's folder does not exist, the call returns an empty path and explains why in
    // reason.
    EXPECT_TRUE(platform::makeHiddenFileBeside(folder.file(QStringLiteral("manca/a.arcqv")), &reason).isEmpty());
    EXPECT_FALSE(reason.isEmpty());
}

TEST(Files, HiddenFilesBesideATargetAreTheRegularFilesOfItsOwnPatternOnly)
{
    testsupport::TempFolder folder;
    const QString target = folder.file(QStringLiteral("conto [1]+.arcqv"));
    const auto put = [&folder](const QString& name) {
        QFile f(folder.file(name));
        return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
    };
    // The prefix every hidden name shares. The names below are built from it by changing one thing
    // at a time.
    const QString mark = QStringLiteral(".conto [1]+.arcqv.quorvel-in-costruzione-");
    const QStringList listed{mark + QStringLiteral("Ab12Cd"), mark + QStringLiteral("zzzzzz")};
    const QStringList journals{mark + QStringLiteral("Ab12Cd-journal")};
    // Near misses must not be listed. They cover a suffix of five or seven characters, a hyphen
    // inside it, a missing leading dot, brackets or the plus sign dropped (so they are matched
    // literally), a different letter case, another trailing suffix, the target itself, and older
    // hidden names of other shapes.
    const QStringList others{
        mark + QStringLiteral("Ab12C"),   mark + QStringLiteral("Ab12Cde"),
        mark + QStringLiteral("Ab-2Cd"),  mark.mid(1) + QStringLiteral("Ab12Cd"),
        QStringLiteral(".conto 1+.arcqv.quorvel-in-costruzione-Ab12Cd"),
        QStringLiteral(".conto [1].arcqv.quorvel-in-costruzione-Ab12Cd"),
        QStringLiteral(".CONTO [1]+.arcqv.quorvel-in-costruzione-Ab12Cd"),
        mark + QStringLiteral("Ab12Cd-wal"), mark + QStringLiteral("Ab12Cd.journal"),
        QStringLiteral("conto [1]+.arcqv"),
        // The user's own hidden files beside the target, of the names earlier builds made
        // theirs with, and others.
        QStringLiteral(".conto [1]+.arcqv-Ab12Cd"), QStringLiteral(".conto [1]+.arcqv-copia1"),
        QStringLiteral(".conto [1]+.arcqv-backup"), QStringLiteral(".conto [1]+.arcqv.quorvel-Ab12Cd"),
    };
    for (const QStringList& names : {listed, journals, others})
        for (const QString& name : names)
            ASSERT_TRUE(put(name)) << name.toStdString();
    // Of the pattern, but no regular files: a symbolic link to a file, one leading nowhere, a folder.
    ASSERT_TRUE(QFile::link(folder.file(listed.front()), folder.file(mark + QStringLiteral("L1nk00"))));
    ASSERT_TRUE(QFile::link(folder.file(QStringLiteral("altrove")), folder.file(mark + QStringLiteral("L1nk01"))));
    ASSERT_TRUE(QDir(folder.path()).mkdir(mark + QStringLiteral("D1r000")));

    const auto paths = [&folder](const QStringList& names) {
        QStringList result;
        for (const QString& name : names)
            result << folder.file(name);
        return result;
    };
    // The result lists full paths in the order of "listed", so the comparison also checks that
    // order.
    EXPECT_EQ(platform::hiddenFilesBeside(target), paths(listed));
    // With a suffix given, only names carrying it after the six characters are listed; the plain
    // hidden files then drop out.
    EXPECT_EQ(platform::hiddenFilesBeside(target, QStringLiteral("-journal")), paths(journals));
}

} // namespace
