#pragma once

#include "platform/Database.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QLatin1StringView>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace telematic {

class RecordStream;

// One day row of a place (a row of the archive's Dettaglio), as records 2 and 3 read it.
struct DayRow {
    qint64 idLuogo = 0;    // the place id
    QDate Data;            // the day; invalid when the stored value holds no date
    QString DataText;      // Data as stored, to name a day whose date is not valid
    bool Assenza = false;  // the stored Assenza is "True": no takings that day
    // The amounts as stored, untouched: their texts' UTF-8 bytes.
    QByteArray ImpVV;
    QByteArray Imp04;
    QByteArray Imp10;
    QByteArray Imp20;
    QByteArray ImpNI;
    QByteArray ImpES;
    QByteArray ImpRP;
};

// The amount columns of a day row (the archive's Dettaglio), in DayRow's order, which is also the
// order of their entries after a day's "AS" entry: each column's name, where DayRow keeps it and
// the rate code of its entries (empty for Imp20: the ordinary rate of the day). Records 2 carry
// no ImpVV.
struct AmountColumn {
    QString name;
    QByteArray DayRow::*amount;
    QLatin1StringView code;
};
constexpr size_t kAmountColumnCount = 7;
const std::array<AmountColumn, kAmountColumnCount>& amountColumns();
// The columns whose entries the records of a place carry: all for records 3 (`ventilation`),
// all but ImpVV for records 2.
std::span<const AmountColumn> writtenAmountColumns(bool ventilation);

// The day a Data text of the archive's own form "yyyy-MM-dd" names, read directly (an invalid
// date when it names none, such as 2013-02-29); nothing for a text of any other form, which is
// read as the database reads a date column.
std::optional<QDate> storedDay(QByteArrayView utf8);

// The month a communication covers, from its header row's Anno and Periodo (0 for January): its
// first and its last day.
struct Period {
    QDate first;
    QDate last;
};
Period periodOf(const platform::RecordSet& record0);

// The code of the ordinary VAT rate on a day: "20" until 16 September 2011, "21" until 30
// September 2013, "22" from 1 October 2013, as a text of one byte per character.
QLatin1StringView ordinaryRate(const QDate& day);

// A place's row of the taxpayer registry's Luoghi, as records 1, 2 and 3 read it: each column's
// text (empty when the registry has no such column).
struct PlaceRow {
    QString ProvCCIAA;
    QString NumREA;
    QString ProgrREA;
    QString AssIDREA;
    QString NumProvCCIAA;
    QString Comune;
    QString Prov;
    QString Indirizzo;
    QString Eccez;
    QString Ventilaz;

    // A column by its name (compared without regard to case), for the messages that name a
    // field; empty for any other name.
    QString fieldText(QStringView column) const;
};

// The look-up of a place in the taxpayer registry for records 1, 2 and 3: the place's Luoghi
// row by its ROWID and its taxpayer's id, prepared once for a whole export. Nothing writes the
// registry while an export runs, so the same place asked again right away (the head of each
// continuation record) is answered from the row just read.
class PlaceLookup {
public:
    explicit PlaceLookup(platform::Database& dbContrib);

    // The place's row, valid until the next call; nullptr when the id no longer names a place of
    // that taxpayer. A failure when the registry cannot be read.
    platform::Result<const PlaceRow*> find(qint64 idLuogo, qint64 idContrib);

private:
    platform::Database& m_db;
    platform::PreparedQuery m_query;
    // The position of each of PlaceRow's columns in the query's rows, found at its first row.
    std::vector<int> m_columns;
    qint64 m_idLuogo = 0;
    qint64 m_idContrib = 0;
    std::optional<PlaceRow> m_place;
};

} // namespace telematic

// Writers of the records of the telematic file. Every record is 1800 characters: the record
// type at position 1, the fields of its layout up to position 1797, "A" at 1798 and CR LF.
// Each writer formats and writes its fields one by one, in position order, to the stream.
//
// A writer that cannot write a record the agency would accept reports why instead of writing a
// blank one, so that the export can refuse the file with a clear message. A read of a registry
// that fails is the writer's failure (records 0 and 9 read the intermediary registry, records 1, 2
// and 3 the taxpayer registry's places), never a row that is not there.
namespace Module2 {

enum class Esito {
    Scritto,             // the record (or the records of the place) is written
    MancaIntestazione,   // records 0 and 9: the archive has no header row
    MancaContribuente,   // records 0 and 9: the taxpayer is no longer in the registry
    MancaIntermediario,  // records 0 and 9: the intermediary of the archive is not in the registry
    MancaLuogo,          // records 1, 2 and 3: the place id no longer names a place of that
                         // taxpayer
    DataNonValida,       // records 2 and 3: a day row whose Data holds no date the file can
                         // carry (none at all, or one whose year is not of four digits)
    ImportoNonValido,    // records 2 and 3: an amount to be written that is no whole number of
                         // at most 13 characters
};

// Record 0 (the first of the file) and record 9 (the last): one layout, differing only in the
// record type. `record0` stands on the archive's header row, `contribuente` on the taxpayer's
// registry row; neither is moved. `luoghiInclusi` and `luoghiEccezione` count the places
// included and those of them with the exception mark. When the archive names an intermediary,
// it is looked up in `dbInterm`. Nothing is written unless the result is `Scritto`.
platform::Result<Esito> scriviRecord0(const platform::RecordSet& record0,
                                      const platform::RecordSet& contribuente, int luoghiInclusi,
                                      int luoghiEccezione, platform::Database& dbInterm,
                                      telematic::RecordStream& out);
platform::Result<Esito> scriviRecord9(const platform::RecordSet& record0,
                                      const platform::RecordSet& contribuente, int luoghiInclusi,
                                      int luoghiEccezione, platform::Database& dbInterm,
                                      telematic::RecordStream& out);

// Record 1 of one included place, from the place's row in the taxpayer registry: `idLuogo` is
// its ROWID in Luoghi, `idContrib` the ROWID of its taxpayer. Nothing is written unless the
// result is `Scritto`.
platform::Result<Esito> scriviRecord1(qint64 idLuogo, qint64 idContrib, telematic::PlaceLookup& luoghi,
                                      telematic::RecordStream& out);

// All the records 2 (a place without ventilation) or 3 (with ventilation) of one place: the
// day entries of `giorni` (the place's day rows, in the order in which they are written), 75
// to a record, each record opened by the place's head and the last one filled with blank
// entries.
//
// Each day row is checked as it comes (telematic::checkDay): a date or an amount that the file
// cannot carry is reported, never written. When the place is missing from the registry at the
// first head, nothing is written. A later failure (a day row that fails its check, a head whose
// look-up fails) stops the writer with the records written so far: the file is then unusable
// and the caller must discard it.
platform::Result<Esito> scriviRecord2(std::span<const telematic::DayRow> giorni, qint64 idLuogo,
                                      qint64 idContrib, telematic::PlaceLookup& luoghi,
                                      telematic::RecordStream& out);
platform::Result<Esito> scriviRecord3(std::span<const telematic::DayRow> giorni, qint64 idLuogo,
                                      qint64 idContrib, telematic::PlaceLookup& luoghi,
                                      telematic::RecordStream& out);

} // namespace Module2
