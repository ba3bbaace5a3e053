#pragma once

#include <QString>

#include <functional>
#include <optional>

class QIODevice;

namespace platform {
class Database;
}

// The export: one communication archive, with the taxpayer and intermediary registries, turned
// into the telematic file. No widgets: the export window shows what these functions report.
namespace telematic {

// The export's progress: the status text ("Scrivo il Record 0..." and so on) and the value of
// the progress bar, from 0 to 100. Called at each step with both: when a record starts and when
// the bar moves; the last call, with 100, says that the file is complete.
using Progress = std::function<void(const QString& status, int value)>;

struct ExportResult {
    enum class Outcome {
        Written,        // the telematic file is complete (for a file: in place)
        Refused,        // `message` says what is wrong and where; no telematic file
        DatabaseError,  // the archive cannot be opened: the database's code and message
    };

    Outcome outcome = Outcome::Refused;
    QString message;
    int databaseErrorCode = 0;
    QString databaseErrorMessage;
    // The header row's Contrib (the taxpayer's codice fiscale) whenever the header row was
    // read, also when the export stopped afterwards.
    std::optional<QString> contrib;

    bool written() const { return outcome == Outcome::Written; }
};

// Writes the telematic file of the archive at `archivePath` to `out`: record 0; for an
// ordinary or a substitute sending, per included place (archive Luoghi rows whose Includi is
// "True", in the table's row order) record 1 and the place's records 2 (archive Ventilaz
// "False") or 3 over its day rows in date order (every row whose place id is the place's, stored
// as an integer or as a real without a fraction); record 9. The archive is read for reading only
// (not a byte of it, or of any file beside it, changes), through a connection of its own, in one
// read transaction, each table once.
//
// Refused, naming the file and what is wrong: an archive that is no regular file (or beside which
// its journal, log or shared memory is none), that is empty, that SQLite finds damaged or no
// database, that SQLite's quick integrity check finds damaged (run beside the reading, on a
// thread of its own), that is shorter than its header says, that holds a change cut short, or
// that is not one this program wrote (a table or a column the program reads missing, a view in a
// table's place, an integer column declared for texts, more than one header row, an integer
// column holding a fraction, a text, a blob or a number beyond the range it is read into, a place
// listed twice: in rows that repeat one another exactly, which "Apri..." mends, or in rows that
// disagree, which it refuses as well); a header without its taxpayer's id in the registry;
// registries without the tables and columns the records read, or that cannot be read (a taxpayer,
// a place or an intermediary the registry cannot be read for is never taken for one it lacks), or
// that do not hold a taxpayer, a place or an intermediary that the records need while SQLite's
// integrity check finds them damaged (run only then: the row may be there under the wrong key).
// Refused, naming the value: a header whose Tipo is not 0 to 3, Periodo not 0 to 11 or Anno not a
// year of four digits; a day row whose date is not of a four-digit year, lies outside the
// communication's month or repeats a day of its place, or whose amounts written (ImpVV only in
// records 3) are not whole numbers of at most 13 characters (see ExportChecks.h). Nothing is
// converted: what is written is what is stored.
//
// `progress` shows 0 until record 0 is written, then 20, then 5 more after each place (more
// than 16 places share the 80 equally, so the value only grows and never passes 100), and 100
// once the file is complete. Anything but `Written` leaves in `out` what is no telematic file:
// the caller discards it.
ExportResult exportArchive(const QString& archivePath, platform::Database& dbContrib,
                           platform::Database& dbInterm, QIODevice& out,
                           const Progress& progress = {});

// The same into the file `telematicPath`, written beside it under a temporary name and put in
// its place only when complete, its folder then synced so that the file stays after a power
// cut: after anything but `Written`, a file of that name is exactly as it was, or absent (a
// folder that cannot be synced once the file is in place leaves no file). A `telematicPath`
// that reaches the archive or one of the registries (the databaseFile() of the two connections),
// by whatever path or link, is refused before anything is read or written. The final 100 is
// reported once the file is in place.
ExportResult exportArchiveToFile(const QString& archivePath, platform::Database& dbContrib,
                                 platform::Database& dbInterm, const QString& telematicPath,
                                 const Progress& progress = {});

} // namespace telematic
