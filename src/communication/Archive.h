#pragma once

#include "communication/ArchiveCheck.h"
#include "platform/Database.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace platform {
struct FileType;
}

namespace communication {

// The general data of a communication, as the header row stores them.
struct GeneralData {
    int kind = 0;                // Tipo: 0 ordinary, 1 adhesion, 2 revocation, 3 substitute
    QString optionDate;          // DataOpz: date of adhesion or revocation, as typed
    QString replacedProtocol;    // Prot: protocol of the communication a substitute replaces
    int month = 0;               // Periodo: 0 = January
    QString year;                // Anno: four digits
    QString intermediary;        // Intermed: a codice fiscale or "Invio telematico diretto"
    int commitment = 0;          // Impegno: the commitment popup's row, -1 for none
    QString commitmentDate;      // DataImp
};

// The taxpayer columns of the header row: code and registry row id.
struct TaxpayerRef {
    QString code;
    qint64 id = 0;
};

struct StoredHeader {
    QString taxpayerCode;        // Contrib
    GeneralData data;
};

// One day of one place, as the day grid holds it.
struct DayRow {
    enum Amount { VV, R04, R10, Ordinary, NI, ES, RP, AmountCount };

    QDate date;
    bool absent = true;          // "AS": no takings that day
    std::array<QString, AmountCount> amounts; // as typed, unchanged
};

// One row of the places list as the archive keeps it.
struct IncludedPlace {
    qint64 placeId = 0;          // ROWID of the place in the registry's Luoghi
    bool included = true;
};

// What the removal of the places' repeated rows did (see Archive::removeRepeatedPlaces).
struct PlacesMend {
    // The ids of the places whose repeated rows were removed, once each, in the table's order.
    std::vector<qint64> mended;
    // Why nothing was removed: two rows of a place that disagree, or a place id that is no
    // integer. Which row holds cannot be told.
    std::optional<files::FileFault> fault;
};

// One communication archive file: its three tables, the single header row, the places of the
// communication and the day rows of each place.
//
// Every rewrite is one transaction: all of it is stored or none of it. A method that fails
// leaves the archive as it was; one that answers true or false keeps the database's reason
// (`errorCode`, `errorMessage`), a read gives its failure in its result.
class Archive {
public:
    explicit Archive(const QString& path);

    // The statements that make the three tables of a new archive, in the order they run.
    static const QStringList& tableStatements();

    QString path() const { return m_path; }
    bool isOpen() const { return m_db.isOpen(); }
    // Why the last failing call failed.
    int errorCode() const { return m_errorCode; }
    QString errorMessage() const { return m_errorMessage; }
    // When the last failing call failed on the taxpayer registry, not on the archive: why, as a
    // fault of the registry (for files::faultMessage); nothing otherwise.
    const std::optional<files::FileFault>& registryFailure() const { return m_registryFailure; }

    // Opens an existing archive file (false: not a database, unreadable...).
    bool open();
    // Opens an existing archive file for reading only and checks that it can be read whole, as
    // the program reads it (see openArchiveForReading): the fault, or nothing. A change that a
    // program stopped in the middle of writing is first undone, as SQLite undoes it for any
    // connection that may write (the editor's, when it opens the archive): the archive is then
    // as its last complete save left it. Open, for reading only, until `close`.
    std::optional<files::FileFault> openForReading();
    // Makes the archive file whole: its three tables, its header row for `taxpayer` and `data`,
    // and `places` (as `rewritePlaces` stores them), stamped with the type's Mac codes. The file
    // is built under a hidden name in the same folder and takes its own name only once
    // complete, never over a file that appeared there meanwhile: either the whole archive
    // appears or nothing does, also when the program stops halfway. It gets the permissions of
    // any new file the user makes. What creations of the same name that were cut short left
    // beside it goes first, unless a running program still holds it. On success it is open.
    bool create(const platform::FileType& type, const TaxpayerRef& taxpayer, const GeneralData& data,
                const std::vector<IncludedPlace>& places, platform::Database& registry);
    void close() { m_db.close(); }

    // The header row; nothing when the archive has none (one made by an older build that stopped
    // before its first close). A failure when the table cannot be read (a file that is no
    // archive). Only the first row is read: a file that has more is refused by openForReading.
    platform::Result<std::optional<StoredHeader>> readHeader();
    // Writes the header row: inserted when there is none, else the first row rewritten, so the
    // table holds exactly one row also when another program writes the same archive at the same
    // moment. The taxpayer columns are written only when `taxpayer` is given.
    bool writeHeader(const GeneralData& data, const std::optional<TaxpayerRef>& taxpayer);

    // Replaces the archive's places by `places`, in order, each with the exception and
    // ventilation marks the taxpayer registry holds for it now. Both are read afresh at every
    // call; when the archive holds exactly those rows already, nothing is written. A place the
    // registry does not hold gets neither mark, once its integrity check has found it whole;
    // damage it finds is a failure on the registry (`registryFailure`), and nothing is written.
    bool rewritePlaces(const std::vector<IncludedPlace>& places, platform::Database& registry);
    // The places as stored, in order, each included only when its mark is exactly "True".
    platform::Result<std::vector<IncludedPlace>> places();
    // Removes the rows of the places table that repeat an earlier row exactly (see
    // readPlaceCopies), all in one transaction, and no other row; the mend names the places they
    // repeated. When two rows of a place disagree, or a place id is no integer, nothing is removed
    // and the mend's fault says so. A failure when the table cannot be read or written: the
    // removal is then rolled back whole.
    platform::Result<PlacesMend> removeRepeatedPlaces();
    // Every place id that the places or the day rows name, once each, as stored (an empty text
    // for none).
    platform::Result<QStringList> namedPlaces();

    // Replaces the day rows of one place.
    bool rewriteDays(qint64 placeId, const std::vector<DayRow>& days);
    // The stored day rows of one place in date order.
    platform::Result<std::vector<DayRow>> days(qint64 placeId);

private:
    // Keeps the reason `db` gives and returns false.
    bool fail(const platform::Database& db);
    // The same for a read of the taxpayer registry that failed, and the registry's fault kept.
    bool failOnRegistry(const platform::DatabaseFailure& failure);
    // The same for a registry whose integrity check finds it damaged (or fails itself): `fault`.
    bool failOnRegistry(files::FileFault fault);
    // Keeps a reason that is not the database's (it has no code) and returns false.
    bool failBecause(const QString& reason);
    // One row of the places table as a rewrite stores it.
    struct StoredPlace {
        qint64 placeId = 0;
        bool included = true;
        QByteArray exception;    // Eccez as the registry holds it, as text in UTF-8 ("False" for a place it lacks)
        QByteArray ventilation;  // Ventilaz, likewise
    };
    // The writes of `writeHeader` and `rewritePlaces` within a transaction already begun.
    bool putHeader(const GeneralData& data, const std::optional<TaxpayerRef>& taxpayer);
    bool insertPlaces(const std::vector<StoredPlace>& rows);
    // The rows that `places` make with the marks the registry holds for them now. A place the
    // registry does not hold gets neither mark, unless the registry's integrity check finds it
    // damaged (the place may be there under the wrong id): that fails on the registry.
    bool placeRows(const std::vector<IncludedPlace>& places, platform::Database& registry,
                   std::vector<StoredPlace>& rows);
    // Whether the places table holds exactly `rows`, as their rewrite would store them.
    bool holdsPlaces(const std::vector<StoredPlace>& rows, bool& same);
    enum class Building {
        Named,  // built whole and under its own name
        Failed, // the reason kept
        Lost,   // the hidden file was removed before it could be locked
    };
    // The archive built whole in the new hidden file `file` and given its own name, the file held
    // locked all along, from before its first write until it has that name.
    Building build(const QString& file, const platform::FileType& type, const TaxpayerRef& taxpayer,
                   const GeneralData& data, const std::vector<IncludedPlace>& places, platform::Database& registry);

    QString m_path;
    platform::Database m_db;
    int m_errorCode = 0;
    QString m_errorMessage;
    std::optional<files::FileFault> m_registryFailure;
};

} // namespace communication
