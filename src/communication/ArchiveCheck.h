#pragma once

#include "platform/Database.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// Whether a file can be read as what the program takes it for: a communication archive, or one
// of the two registries. Archives travel: they are copied, cut short by a copy broken off, opened
// by other programs. What is read from one that is damaged, or was not written by this program,
// would be exported as if it were whole; such a file is refused by name instead. Reads only.
namespace communication {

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

// The tables and columns of an archive that the program reads: every one its CREATE statements
// make.
const std::vector<platform::TableShape>& archiveShape();

// Why `db` could not be opened or read, as a fault of the file of `role`: the file refused
// before SQLite opened it, a change cut short, a file SQLite finds damaged or no database (told
// as cut short when it is), or else the database's own error.
FileFault openFault(const platform::Database& db, FileRole role);

// `table`.`column` of the file at `path` holds `value`, which is no integer it may hold.
FileFault notAnInteger(const QString& path, const QString& table, const QString& column, const QString& value);

// A row of an archive's places table that repeats an earlier row exactly.
struct RepeatedPlaceRow {
    qint64 rowId = 0;    // its ROWID
    qint64 placeId = 0;
};

// What an archive's places table lists more than once. The program lists each place once; another
// program may list it again. Two rows are the same when they hold the same place id, as the
// integer the program reads (15 and 15.0 are one place, a missing id is 0), and the same marks
// (Includi, Eccez, Ventilaz): each the same value of the same storage type, no value being the
// same as no value. A later row that is the same as an earlier one only repeats it; a later row
// of the same place that is not cannot be told from the earlier one as the place's true row.
struct PlaceCopies {
    // The later rows that repeat an earlier one, in the table's order.
    std::vector<RepeatedPlaceRow> repeats;
    // The first row, in the table's order, whose place id is no integer (a NotAnInteger fault) or
    // whose place an earlier row lists with other marks (PlaceCopiesDisagree): none past it is
    // looked at.
    std::optional<FileFault> fault;
};

// Reads the places table of the archive open on `archive`, once, in row order. Nothing when it
// cannot be read: the connection holds the error.
std::optional<PlaceCopies> readPlaceCopies(platform::Database& archive);

// Opens the archive named by `archive.databaseFile()` for reading only (nothing is written to it,
// or beside it, see Database::connectReadOnly) and checks, in this order, that it is a regular
// file, with no file beside it by its journal's name that SQLite did not write, that is not empty
// and can be opened; that it has the tables and columns the program reads,
// each a table, its integer columns not declared for texts; that it is not shorter than its
// header declares; when `wholeFile` asks for it, that SQLite's quick integrity check finds it
// whole; that its header table holds at most one row, whose integer columns hold integers within
// the range the program reads them into; and, when `wholeFile` asks for it, that every place id of
// its places and day rows is an integer and that no two rows of its places list the same place
// with other marks (see readPlaceCopies; rows that repeat one another exactly pass, as the editor
// removes them). The first that fails, or nothing. On success the connection stands in a read
// transaction begun before the checks, so that what was checked is what the caller then reads;
// the caller ends it (or closes the connection).
//
// The integrity check, the place ids and the places' copies read the whole file: `ReadByCaller`
// leaves them to a caller that reads every row anyway (the export).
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
// where there is something. For an archive that cannot be opened (`CannotOpen`) the database's
// error box is shown instead; a registry that cannot be read is told in Italian.
QString faultMessage(const FileFault& fault);

// What the user is told when a read of the file of `role`, open on `db`, failed (the connection
// holds the error), as `faultMessage` tells it: the file by its name, a file that SQLite finds
// damaged told as such, with what to do about it.
QString readFailureMessage(const platform::Database& db, FileRole role);
// The same when a change to it failed and was rolled back.
QString writeFailureMessage(const platform::Database& db, FileRole role);

// What the user is told once the rows that repeated others exactly were removed from the places
// of the archive at `path`: each place they repeated, by its id and the text the places list
// shows for it (empty for a place the list does not hold, which is named by its id).
QString mendedPlacesMessage(const QString& path, const std::vector<std::pair<qint64, QString>>& places);

} // namespace communication
