#pragma once

#include <QtGlobal>

namespace platform {
class Database;
class RecordSet;
} // namespace platform

namespace telematic {
class RecordStream;
}

// Writers of the records of the telematic file. Every record is 1800 characters: the record
// type at position 1, the fields of its layout up to position 1797, "A" at 1798 and CR LF.
// Each writer formats and writes its fields one by one, in position order, to the stream.
//
// A writer that cannot write a record the agency would accept reports why instead of writing a
// blank one, so that the export can refuse the file with a clear message.
namespace Module2 {

enum class Esito {
    Scritto,             // the record (or the records of the place) is written
    MancaIntestazione,   // records 0 and 9: the archive has no header row
    MancaContribuente,   // records 0 and 9: the taxpayer is no longer in the registry
    MancaIntermediario,  // records 0 and 9: the intermediary of the archive is not in the registry
                         // (or the registry could not be read)
    MancaLuogo,          // records 1, 2 and 3: the place id no longer names a place of that
                         // taxpayer (or the registry could not be read)
    DataNonValida,       // records 2 and 3: a day row whose Data holds no date
};

// Record 0 (the first of the file) and record 9 (the last): one layout, differing only in the
// record type. `record0` stands on the archive's header row, `contribuente` on the taxpayer's
// registry row; neither is moved. `luoghiInclusi` and `luoghiEccezione` count the places
// included and those of them with the exception mark. When the archive names an intermediary,
// it is looked up in `dbInterm`. Nothing is written unless the result is `Scritto`.
[[nodiscard]] Esito scriviRecord0(const platform::RecordSet& record0,
                                  const platform::RecordSet& contribuente, int luoghiInclusi,
                                  int luoghiEccezione, platform::Database& dbInterm,
                                  telematic::RecordStream& out);
[[nodiscard]] Esito scriviRecord9(const platform::RecordSet& record0,
                                  const platform::RecordSet& contribuente, int luoghiInclusi,
                                  int luoghiEccezione, platform::Database& dbInterm,
                                  telematic::RecordStream& out);

// Record 1 of one included place, from the place's row in the taxpayer registry `dbContrib`:
// `idLuogo` is its ROWID in Luoghi, `idContrib` the ROWID of its taxpayer. Nothing is written
// unless the result is `Scritto`.
[[nodiscard]] Esito scriviRecord1(qint64 idLuogo, qint64 idContrib, platform::Database& dbContrib,
                                  telematic::RecordStream& out);

// All the records 2 (a place without ventilation) or 3 (with ventilation) of one place: the
// day entries of `dettaglio` (the place's Dettaglio rows of the archive, in the order in which
// they are written), 75 to a record, each record opened by the place's head and the last one
// filled with blank entries. `dettaglio` is left at its end.
//
// When the place is missing from the registry at the first head, nothing is written. A later
// failure (a day row without a date, a head whose look-up fails) stops the writer with the
// records written so far: the file is then unusable and the caller must discard it.
[[nodiscard]] Esito scriviRecord2(platform::RecordSet& dettaglio, qint64 idLuogo, qint64 idContrib,
                                  platform::Database& dbContrib, telematic::RecordStream& out);
[[nodiscard]] Esito scriviRecord3(platform::RecordSet& dettaglio, qint64 idLuogo, qint64 idContrib,
                                  platform::Database& dbContrib, telematic::RecordStream& out);

} // namespace Module2
