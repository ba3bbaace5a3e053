#pragma once

#include "platform/Database.h"

#include <QString>

#include <optional>
#include <vector>

// Whether a file can be read as what the program takes it for: a communication archive, or one
// of the two registries. Archives travel: they are copied, cut short by a copy broken off, opened
// by other programs. What is read from one that is damaged, or was not written by this program,
// would be exported as if it were whole; such a file is refused by name instead. Reads only.
namespace communication {

// Which of the program's files a fault is about.
enum class FileRole { Archive, TaxpayerRegistry, IntermediaryRegistry };

// Why a file cannot be read as the program reads it.
struct FileFault {
    enum class Kind {
        CannotOpen,        // the database cannot be opened or read: its `code` and `message`
        NotARegularFile,   // the name leads to `fileKind`, not to a regular file; or `beside`,
                           // where SQLite looks for the file's journal, log or shared memory, does
        NotAJournal,       // `beside`, where SQLite looks for the file's journal, is a file that
                           // SQLite did not write: it would take it for the journal of a save cut
                           // short, and delete it or roll the file back with it
        Empty,             // the file has no byte at all
        Unreadable,        // SQLite finds the file damaged or no database at all: its `code` and
                           // `message`
        UnfinishedChange,  // a change was cut short in the middle: only a connection that may
                           // write can undo it, as "Apri..." does
        CutShort,          // the file has `size` bytes, its header declares `declared`
        Damaged,           // SQLite's quick integrity check says `finding`
        NoTable,           // there is no table `table`
        NotATable,         // `table` names something else than a table (a view, say)
        NoColumn,          // the table `table` has no column `column`
        TextColumn,        // `table`.`column`, which the program writes integers to, is declared
                           // for texts, which would turn them into texts
        HeaderRows,        // the archive has more than one header row
        NotAnInteger,      // `table`.`column` holds `value`, which no integer column of the
                           // program's files holds: a fraction, a text, a blob, or a number
                           // beyond the range it is read into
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
};

// The tables and columns of an archive that the program reads: every one its CREATE statements
// make.
const std::vector<platform::TableShape>& archiveShape();

// Why `db` could not be opened or read, as a fault of the file of `role`: the file refused
// before SQLite opened it, a change cut short, a file SQLite finds damaged or no database (told
// as cut short when it is), or else the database's own error.
FileFault openFault(const platform::Database& db, FileRole role);

// `table`.`column` of the file at `path` holds `value`, which is no integer it may hold.
FileFault notAnInteger(const QString& path, const QString& table, const QString& column, const QString& value);

// Opens the archive named by `archive.databaseFile()` for reading only (nothing is written to it,
// or beside it, see Database::connectReadOnly) and checks, in this order, that it is a regular
// file, with no file beside it by its journal's name that SQLite did not write, that is not empty
// and can be opened; that it has the tables and columns the program reads,
// each a table, its integer columns not declared for texts; that it is not shorter than its
// header declares; when `wholeFile` asks for it, that SQLite's quick integrity check finds it
// whole; that its header table holds at most one row, whose integer columns hold integers within
// the range the program reads them into; and, when `wholeFile` asks for it, that every place id of
// its places and day rows is an integer. The first that fails, or nothing. On success the
// connection stands in a read transaction begun before the checks, so that what was checked is
// what the caller then reads; the caller ends it (or closes the connection).
//
// The integrity check and the place ids read the whole file: `ReadByCaller` leaves both to a
// caller that reads every row anyway (the export).
enum class WholeFile { Check, ReadByCaller };
std::optional<FileFault> openArchiveForReading(platform::Database& archive,
                                               WholeFile wholeFile = WholeFile::Check);

// SQLite's quick integrity check of the archive at `path`, on a connection of its own, for reading
// only: the finding, or nothing when the file is whole. It may run on a thread of its own while
// the archive is read elsewhere.
std::optional<FileFault> checkArchiveIntegrity(const QString& path);

// Checks that the two registries, open on `contrib` and `interm`, have the tables and columns
// the program reads, each a table: the first that fails, or nothing.
std::optional<FileFault> checkRegistries(platform::Database& contrib, platform::Database& interm);

// What the user is told of a fault: the file by its name, what is wrong, and what to do about it
// where there is something. For `CannotOpen` the database's error box is shown instead.
QString faultMessage(const FileFault& fault);

} // namespace communication
