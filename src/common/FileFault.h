#pragma once

#include "platform/Database.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// Why one of the program's files cannot be read as the program reads it, and the words that tell
// the user: the file by its name, what is wrong with it, and what to do about it.
namespace files {

// Which of the program's files a fault is about.
enum class FileRole { Archive, TaxpayerRegistry, IntermediaryRegistry };

// A value as SQLite stores it: its storage type and its bytes.
struct StoredValue {
    enum class Type { Null, Integer, Real, Text, Blob };
    Type type = Type::Null;
    QByteArray bytes;  // a text's UTF-8, a number as the shortest text that reads back as it, a blob's own
    bool operator==(const StoredValue&) const = default;
};

// A column that two rows of the same place hold differently: what the earlier row holds, and
// what the later one.
struct MarkDifference {
    QString column;
    StoredValue earlier;
    StoredValue later;
};

// Why a file cannot be read as the program reads it.
struct FileFault {
    enum class Kind {
        CannotOpen,        // the database cannot be opened or read: its `code` and `message`
        NotARegularFile,   // the name leads to `fileKind`, not to a regular file; or `beside`,
                           // where SQLite looks for the file's journal, log or shared memory, does
        NotAJournal,       // `beside`, where SQLite looks for the file's journal, is a file that
                           // SQLite did not write: it would take it for the journal of a save cut
                           // short, and delete it or roll the file back with it
        NotALog,           // `beside`, where SQLite looks for the file's write-ahead log, is a file
                           // that is not its log: the file keeps none, yet SQLite would read and
                           // write the file's pages through it, and then delete it
        SymbolicLink,      // `beside`, where SQLite looks for the file's journal or log, is a
                           // symbolic link, which SQLite neither reads nor writes through
        Empty,             // the file has no byte at all
        Unreadable,        // SQLite finds the file damaged or no database at all: its `code` and
                           // `message`
        UnfinishedChange,  // a change was cut short in the middle: only a connection that may
                           // write can undo it, as "Apri..." does
        CutShort,          // the file has `size` bytes, its header declares `declared`
        Damaged,           // SQLite's integrity check (quick or full) says `finding`
        NoTable,           // there is no table `table`
        NotATable,         // `table` names something else than a table (a view, say)
        NoColumn,          // the table `table` has no column `column`
        TextColumn,        // `table`.`column`, which the program writes integers to, is declared
                           // for texts, which would turn them into texts
        HeaderRows,        // the archive has more than one header row
        NotAnInteger,      // `table`.`column` holds `value`, which no integer column of the
                           // program's files holds: a fraction, a text, a blob, or a number
                           // beyond the range it is read into
        PlaceCopiesDisagree, // `table` lists the place `value` in two rows whose `marks` differ:
                             // which of them holds cannot be told
    };
    Kind kind = Kind::CannotOpen;
    FileRole role = FileRole::Archive;
    QString path;
    QString beside;
    platform::FileKind fileKind = platform::FileKind::Regular;
    QString table;
    QString column;
    QString value;
    QString finding;
    qint64 size = 0;
    qint64 declared = 0;
    int code = 0;
    QString message;
    std::vector<MarkDifference> marks;
};

// A fault of `kind` of the file at `path`, of `role`, with nothing else told.
FileFault faultOf(FileFault::Kind kind, FileRole role, const QString& path);

// Why `db` could not be opened or read, as a fault of the file of `role`: the file refused
// before SQLite opened it, or else the failure that the connection holds (see failureFault).
FileFault openFault(const platform::Database& db, FileRole role);
// A file refused before SQLite opened the database at `path`, of `role`, as a fault.
FileFault refusalFault(const platform::FileRefusal& refusal, const QString& path, FileRole role);
// A failure of a read or write of the file of `role`, as a fault: a change cut short, a file
// SQLite finds damaged or no database (told as cut short when it is), or else the database's own
// error.
FileFault failureFault(const platform::DatabaseFailure& failure, FileRole role);

// The file at `path` is shorter than its header declares (a copy broken off), or nothing.
std::optional<FileFault> cutShortFault(const QString& path, FileRole role);

// What an integrity check of the file of `role` at `path` gave, as a fault: its finding (Damaged),
// the failure of the check itself, or nothing when it found the file whole.
std::optional<FileFault> integrityFault(const platform::Result<std::optional<QString>>& check, FileRole role,
                                        const QString& path);

// `table`.`column` of the file at `path` holds `value`, which is no integer it may hold.
FileFault notAnInteger(const QString& path, const QString& table, const QString& column, const QString& value);

// What the user is told of a fault: the file by its name, what is wrong, and what to do about it
// where there is something. For an archive that cannot be opened (`CannotOpen`) the database's
// error box is shown instead; a registry that cannot be read is told in Italian.
QString faultMessage(const FileFault& fault);

// What the user is told when a read of the file of `role` failed, as `faultMessage` tells it: the
// file by its name, a file that SQLite finds damaged told as such, with what to do about it.
QString readFailureMessage(const platform::DatabaseFailure& failure, FileRole role);
// The same for the failure that the connection `db` holds now.
QString readFailureMessage(const platform::Database& db, FileRole role);
// The same when a change to it failed and was rolled back.
QString writeFailureMessage(const platform::DatabaseFailure& failure, FileRole role);
QString writeFailureMessage(const platform::Database& db, FileRole role);

} // namespace files
