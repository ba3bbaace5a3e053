#pragma once

#include "common/FileFault.h"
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

// The tables and columns of an archive that the program reads: every one its CREATE statements
// make.
const std::vector<platform::TableShape>& archiveShape();

// A row of an archive's places table that repeats an earlier row exactly.
struct RepeatedPlaceRow {
    qint64 rowId = 0;    // its ROWID
    qint64 placeId = 0;
};

// What an archive's places table lists more than once. The program lists each place once; another
// program may list it again. A row's place is its id as the integer the program reads (15 and
// 15.0 are one place, a missing id is place 0). Two rows are the same when both hold the place
// id as a number, the same number (15 and 15.0 do), and the same marks (Includi, Eccez,
// Ventilaz): each the same value of the same storage type, no value being the same as no value.
// A later row that is the same as an earlier one only repeats it. A later row of the same place
// with other marks cannot be told from the earlier one as the place's true row. A row without
// an id holds none that could be the same as another's (SQL holds no value equal to any, not even
// to another no value): it is the same as no row. Rows of place 0 with the same marks, of which
// one has no id, are thus neither repeats nor copies that disagree: they all stay, and the
// export, which reads them as place 0 listed more than once, refuses them.
struct PlaceCopies {
    // The later rows that repeat an earlier one, in the table's order.
    std::vector<RepeatedPlaceRow> repeats;
    // The first row, in the table's order, whose place id is no integer (a NotAnInteger fault) or
    // whose place an earlier row lists with other marks (PlaceCopiesDisagree): none past it is
    // looked at.
    std::optional<files::FileFault> fault;
};

// Reads the places table of the archive open on `archive`, once, in row order.
platform::Result<PlaceCopies> readPlaceCopies(platform::Database& archive);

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
std::optional<files::FileFault> openArchiveForReading(platform::Database& archive,
                                               WholeFile wholeFile = WholeFile::Check);

// SQLite's quick integrity check of the archive at `path`, on a connection of its own, for reading
// only: the finding, or nothing when the file is whole. It may run on a thread of its own while
// the archive is read elsewhere.
std::optional<files::FileFault> checkArchiveIntegrity(const QString& path);

// Checks that the two registries, open on `contrib` and `interm`, have the tables and columns
// the program reads, each a table: the first that fails, or nothing.
std::optional<files::FileFault> checkRegistries(platform::Database& contrib, platform::Database& interm);

// What the user is told once the rows that repeated others exactly were removed from the places
// of the archive at `path`: each place they repeated, by its id and the text the places list
// shows for it (empty for a place the list does not hold, which is named by its id).
QString mendedPlacesMessage(const QString& path, const std::vector<std::pair<qint64, QString>>& places);

} // namespace communication
