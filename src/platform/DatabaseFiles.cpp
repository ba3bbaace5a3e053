#include "platform/DatabaseFiles.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace platform {

namespace {

// A file in the place of the database or of its journal, log or shared memory that is not a
// regular file: SQLite opens those by these names beside the file, and a pipe would keep the open
// waiting for a writer for ever.
std::optional<FileRefusal> whatIsNoRegularFile(const QString& path)
{
    for (const QStringView beside : {QStringView(), kJournalSuffix, kLogSuffix, kSharedMemorySuffix}) {
        const QString file = path + beside;
        const FileKind kind = fileKind(file);
        if (kind != FileKind::Missing && kind != FileKind::Regular)
            return FileRefusal{FileRefusal::Reason::NotARegularFile, file, kind};
    }
    return std::nullopt;
}

// SQLite takes any file by the journal's name for the journal of a change cut short: it would
// roll the database back with it, or, finding no journal in it, delete it. One that cannot be
// read, or is reached through a symbolic link, cannot be told for one, and is refused too.
std::optional<FileRefusal> whatIsNoJournal(const QString& path)
{
    const QString journal = path + kJournalSuffix;
    if (fileKind(journal) != FileKind::Regular || isEmptyOrJournal(journal))
        return std::nullopt;
    return FileRefusal{FileRefusal::Reason::NotAJournal, journal, FileKind::Regular};
}

} // namespace

std::optional<FileRefusal> refusalBeforeOpening(const QString& path, bool readOnly)
{
    if (auto refusal = whatIsNoRegularFile(path))
        return refusal;
    if (auto refusal = whatIsNoJournal(path))
        return refusal;
    // SQLite takes an empty file for a new database: reading it would remove a log beside it.
    if (readOnly && fileKind(path) == FileKind::Regular && QFileInfo(path).size() == 0)
        return FileRefusal{FileRefusal::Reason::Empty, path, FileKind::Regular};
    return std::nullopt;
}

QString refusalText(const FileRefusal& refusal)
{
    switch (refusal.reason) {
    case FileRefusal::Reason::NotARegularFile:
        return QStringLiteral("Not a regular file: ") + refusal.path;
    case FileRefusal::Reason::Empty:
        return QStringLiteral("The file is empty.");
    case FileRefusal::Reason::NotAJournal:
        return QStringLiteral("Not an SQLite journal: ") + refusal.path;
    }
    return QString();
}

bool isEmptyOrJournal(const QString& path)
{
    // Without waiting: what took the name meanwhile may be a pipe.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    static const unsigned char kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    static const unsigned char kZeros[8] = {};
    unsigned char head[8];
    struct stat st;
    bool journal = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        journal = st.st_size == 0
            || (::pread(fd, head, sizeof head, 0) == ssize_t(sizeof head)
                && (std::memcmp(head, kMagic, sizeof head) == 0 || std::memcmp(head, kZeros, sizeof head) == 0));
    }
    ::close(fd);
    return journal;
}

} // namespace platform
