#include "platform/DatabaseFiles.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
// read (or became a symbolic link since the look for links) cannot be told for one, and is
// refused too.
std::optional<FileRefusal> whatIsNoJournal(const QString& path)
{
    const QString journal = path + kJournalSuffix;
    if (fileKind(journal) != FileKind::Regular || isEmptyOrJournal(journal))
        return std::nullopt;
    return FileRefusal{FileRefusal::Reason::NotAJournal, journal, FileKind::Regular};
}

// A symbolic link by the name of the journal or the log. SQLite opens neither through a link: with
// one leading nowhere every save fails (no journal can be made there), with one leading to a file
// every read may (SQLite looks through it, finds a journal or a log to read, and cannot open it).
// Told by the name alone, before anything else about it.
std::optional<FileRefusal> symbolicLinkBeside(const QString& path)
{
    for (const QStringView beside : {kJournalSuffix, kLogSuffix}) {
        const QString file = path + beside;
        struct stat st;
        if (::lstat(QFile::encodeName(file).constData(), &st) == 0 && S_ISLNK(st.st_mode))
            return FileRefusal{FileRefusal::Reason::SymbolicLink, file, FileKind::Regular};
    }
    return std::nullopt;
}

// What the header of the database at `path` says of a write-ahead log.
enum class LogInHeader {
    Kept,     // an SQLite header in write-ahead-log mode: 2 at bytes 18 and 19
    NotKept,  // any other header (a rollback journal's 1 and 1), or none: the file is missing,
              // shorter than a header, or not an SQLite database at all
    Unknown,  // the file cannot be read: SQLite cannot open it either, and says why
};

LogInHeader logInHeader(const QString& path)
{
    // Without waiting, as SQLite follows a link to the database: a pipe was refused a moment ago.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? LogInHeader::NotKept : LogInHeader::Unknown;
    static const char kHeader[16] = "SQLite format 3";  // and its NUL
    char head[20];
    const ssize_t got = ::pread(fd, head, sizeof head, 0);
    ::close(fd);
    if (got < 0)
        return LogInHeader::Unknown;
    const bool kept = got == ssize_t(sizeof head) && std::memcmp(head, kHeader, sizeof kHeader) == 0 && head[18] == 2
        && head[19] == 2;
    return kept ? LogInHeader::Kept : LogInHeader::NotKept;
}

// SQLite takes any file by the log's name that is not empty for the database's write-ahead log,
// whatever the database's header says: it would read the database's pages from it and fold them
// into the database, then delete it, and it makes the log's shared memory beside it. The log is
// the database's own only when its header says it keeps one. An empty file SQLite takes for no log.
std::optional<FileRefusal> whatIsNoLog(const QString& path)
{
    const QString log = path + kLogSuffix;
    struct stat st;
    if (::lstat(QFile::encodeName(log).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0)
        return std::nullopt;
    if (logInHeader(path) != LogInHeader::NotKept)
        return std::nullopt;
    return FileRefusal{FileRefusal::Reason::NotALog, log, FileKind::Regular};
}

} // namespace

std::optional<FileRefusal> refusalBeforeOpening(const QString& path, bool readOnly)
{
    if (auto refusal = symbolicLinkBeside(path))
        return refusal;
    if (auto refusal = whatIsNoRegularFile(path))
        return refusal;
    if (auto refusal = whatIsNoJournal(path))
        return refusal;
    // SQLite takes an empty file for a new database: reading it would remove a log beside it.
    if (readOnly && fileKind(path) == FileKind::Regular && QFileInfo(path).size() == 0)
        return FileRefusal{FileRefusal::Reason::Empty, path, FileKind::Regular};
    return whatIsNoLog(path);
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
    case FileRefusal::Reason::SymbolicLink:
        return QStringLiteral("A symbolic link where SQLite keeps a journal or a log: ") + refusal.path;
    case FileRefusal::Reason::NotALog:
        return QStringLiteral("Not the database's write-ahead log: ") + refusal.path;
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
