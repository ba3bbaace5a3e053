#pragma once

#include <QString>
#include <QStringView>

#include "platform/Files.h"

#include <optional>

// The files of a database as the file system shows them, looked at before SQLite opens anything:
// the database's own file and the files SQLite keeps beside it under names of its own. SQLite
// takes whatever has those names for its own, so what it did not write must be refused here,
// before it can read it, roll the database back with it, or delete it. No SQLite call is made
// here; the connection (Database) only asks.
namespace platform {

// The suffixes SQLite adds to a database's path for the files it keeps beside it: the rollback
// journal, the write-ahead log and the log's shared memory.
inline constexpr QStringView kJournalSuffix = u"-journal";
inline constexpr QStringView kLogSuffix = u"-wal";
inline constexpr QStringView kSharedMemorySuffix = u"-shm";

// A file refused before SQLite opened a database: `path` is the database's own file or one beside
// it, and `reason` tells what is wrong with it.
struct FileRefusal {
    enum class Reason {
        NotARegularFile,  // the name leads to `kind`, not to a regular file
        Empty,            // the database's file, to be read only, has no byte at all: SQLite would
                          // take it for a new database and remove a log beside it
        NotAJournal,      // by the name of the database's journal lies a file that SQLite did not
                          // write: it would take it for the journal of a change cut short, and
                          // delete it or roll the database back with it
        SymbolicLink,     // by the name of the database's journal or log lies a symbolic link,
                          // whether it leads anywhere or nowhere: SQLite neither reads nor writes
                          // either through one
        NotALog,          // by the name of the database's write-ahead log lies a file that is
                          // not its log: the database's header does not say it keeps one (it
                          // keeps a rollback journal, or there is no header yet), yet SQLite would
                          // read and write the database's pages through it, and then delete it
    };
    Reason reason = Reason::NotARegularFile;
    QString path;
    FileKind kind = FileKind::Regular;  // what takes a regular file's place, for NotARegularFile
};

// Why SQLite must not open the database at `path`, for reading only or also for writing, as the
// files stand now: the first refusal, or nothing. The look comes just before SQLite's open; a file
// put there in between is the one thing it does not see.
std::optional<FileRefusal> refusalBeforeOpening(const QString& path, bool readOnly);

// The refusal as the connection's error message tells it (English, as SQLite's own are).
QString refusalText(const FileRefusal& refusal);

// Whether the regular file at `path` (not a symbolic link) is empty or begins as SQLite begins a
// rollback journal: its magic number, or the zeros it writes there until the journal is first
// synced.
bool isEmptyOrJournal(const QString& path);

} // namespace platform
