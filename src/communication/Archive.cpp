#include "communication/Archive.h"

#include "communication/Registry.h"
#include "platform/Dates.h"
#include "platform/FileType.h"
#include "platform/Files.h"

#include <QHash>
#include <QFile>

#include <algorithm>
#include <unordered_set>

using namespace Qt::StringLiterals;
using platform::DatabaseRecord;
using platform::TransactionGuard;

namespace communication {

namespace {

const QString kTrue = u"True"_s;
const QString kFalse = u"False"_s;
const QByteArray kTrueUtf8 = kTrue.toUtf8();
const QByteArray kFalseUtf8 = kFalse.toUtf8();

QString boolText(bool value) { return value ? kTrue : kFalse; }

// The amount columns of Dettaglio, in the order of DayRow::amounts.
const std::array<QString, DayRow::AmountCount> kAmountColumns = {
    u"ImpVV"_s, u"Imp04"_s, u"Imp10"_s, u"Imp20"_s, u"ImpNI"_s, u"ImpES"_s, u"ImpRP"_s,
};

// The header columns that the general data fill, written to a new row or over the stored one.
template <class Row>
void setGeneralColumns(Row& row, const GeneralData& d)
{
    row.integerColumn(u"Tipo"_s, d.kind);
    row.column(u"DataOpz"_s, d.optionDate);
    row.column(u"Prot"_s, d.replacedProtocol);
    row.integerColumn(u"Periodo"_s, d.month);
    row.column(u"Anno"_s, d.year);
    row.column(u"Intermed"_s, d.intermediary);
    row.integerColumn(u"Impegno"_s, d.commitment);
    row.column(u"DataImp"_s, d.commitmentDate);
}

// Lets a record set's current row take the same column calls as a new record.
struct EditedRow {
    platform::RecordSet& rs;
    void column(const QString& name, const QString& text) { rs.setField(name, text); }
    void integerColumn(const QString& name, qint64 value) { rs.setField(name, value); }
};

} // namespace

Archive::Archive(const QString& path) : m_path(path), m_db(path) {}

const QStringList& Archive::tableStatements()
{
    static const QStringList statements{
        u"CREATE TABLE Record0 (Contrib TEXT, IdContrib INTEGER, Tipo INTEGER, DataOpz TEXT, Prot TEXT, "
        "Periodo INTEGER, Anno TEXT, Intermed TEXT, Impegno INTEGER, DataImp TEXT); "_s,
        u"CREATE TABLE Luoghi (idLuogo INTEGER, Includi TEXT, Eccez TEXT, Ventilaz TEXT);"_s,
        u"CREATE TABLE Dettaglio (idLuogo INTEGER, Data DATE, Assenza TEXT, ImpVV TEXT, Imp04 TEXT, "
        "Imp10 TEXT, Imp20 TEXT, ImpNI TEXT, ImpES TEXT, ImpRP TEXT);"_s,
    };
    return statements;
}

bool Archive::fail(const platform::Database& db)
{
    m_errorCode = db.errorCode();
    m_errorMessage = db.errorMessage();
    m_registryFailure.reset();
    return false;
}

bool Archive::failOnRegistry(const platform::DatabaseFailure& failure)
{
    m_errorCode = failure.code;
    m_errorMessage = failure.message;
    m_registryFailure = files::failureFault(failure, files::FileRole::TaxpayerRegistry);
    return false;
}

bool Archive::failOnRegistry(files::FileFault fault)
{
    m_errorCode = fault.code;
    m_errorMessage = fault.message;
    m_registryFailure = std::move(fault);
    return false;
}

bool Archive::open()
{
    m_db.setDatabaseFile(m_path);
    return m_db.connect() || fail(m_db);
}

std::optional<files::FileFault> Archive::openForReading()
{
    m_db.close();
    m_db.setDatabaseFile(m_path);
    std::optional<files::FileFault> fault = openArchiveForReading(m_db);
    if (!fault || fault->kind != files::FileFault::Kind::UnfinishedChange)
        return fault;
    // A connection that may write rolls the change back as it first reads the file.
    m_db.close();
    if (!m_db.connect())
        return files::openFault(m_db, files::FileRole::Archive);
    m_db.close();
    return openArchiveForReading(m_db);
}

bool Archive::failBecause(const QString& reason)
{
    m_errorCode = 0;
    m_errorMessage = reason;
    m_registryFailure.reset();
    return false;
}

bool Archive::create(const platform::FileType& type, const TaxpayerRef& taxpayer, const GeneralData& data,
                     const std::vector<IncludedPlace>& places, platform::Database& registry)
{
    m_db.close();
    if (platform::fileExists(m_path))
        return failBecause(u"The file already exists."_s);

    // Creations of this name that were cut short (the program killed, the machine stopped) left
    // their hidden files here; one that a running program is building in is locked, and stays.
    platform::removeLeftoverBuildingFiles(m_path);

    // The archive is built in a hidden file beside its own name, so that the finished file only
    // changes its name. Another program making the same name at this very moment may find that
    // file unlocked in the instant after it is made, take it for a leftover and remove it: then
    // another one is made.
    constexpr int kAttempts = 3;
    for (int attempt = 1;; ++attempt) {
        QString reason;
        const QString file = platform::makeHiddenFileBeside(m_path, &reason);
        if (file.isEmpty())
            return failBecause(reason);
        const Building built = build(file, type, taxpayer, data, places, registry);
        m_db.close();
        m_db.setDatabaseFile(m_path);
        switch (built) {
        case Building::Named:
            return open();
        case Building::Failed:
            // One that cannot be removed now is a leftover the next creation of this name removes.
            (void)QFile::remove(file);
            return false;
        case Building::Lost: // the name is no longer this program's to remove
            if (attempt == kAttempts)
                return false;
            break;
        }
    }
}

Archive::Building Archive::build(const QString& file, const platform::FileType& type, const TaxpayerRef& taxpayer,
                                 const GeneralData& data, const std::vector<IncludedPlace>& places,
                                 platform::Database& registry)
{
    const auto failed = [this] {
        fail(m_db);
        return Building::Failed;
    };
    // The write lock from the start. Only before it, in the instant after the file was made,
    // could another program have removed it; then the name no longer leads to it.
    m_db.setDatabaseFile(file);
    const bool locked = m_db.connect() && m_db.beginImmediate();
    if (locked ? m_db.fileMoved() : !platform::fileExists(file)) {
        failBecause(u"Another program removed the file being built."_s);
        return Building::Lost;
    }
    if (!locked)
        return failed();
    TransactionGuard transaction(m_db);
    for (const QString& statement : tableStatements())
        if (!m_db.execute(statement))
            return failed();
    std::vector<StoredPlace> rows;
    if (!putHeader(data, taxpayer) || !placeRows(places, registry, rows) || !insertPlaces(rows))
        return Building::Failed;
    // A read still going on at the commit keeps a read lock on the file past it: SQLite lowers
    // its write lock to that rather than letting go. The read ends with this function, after the
    // rename, which leaves the lock where it is.
    std::optional<platform::RowReader> reading = m_db.read(u"SELECT 1 FROM sqlite_master"_s);
    if (!reading || !reading->next() || !transaction.commit())
        return failed();
    platform::setMacTypeAndCreator(file, type.MacType, type.MacCreator);
    QString reason;
    if (!platform::moveWithoutReplacing(file, m_path, &reason)) {
        failBecause(reason);
        return Building::Failed;
    }
    return Building::Named;
}

platform::Result<std::optional<StoredHeader>> Archive::readHeader()
{
    auto rs = m_db.select(u"SELECT * from Record0 LIMIT 1"_s);
    if (!rs)
        return m_db.failure();
    if (rs->eof())
        return std::optional<StoredHeader>();
    std::optional<StoredHeader> stored{std::in_place};
    stored->taxpayerCode = rs->fieldText(u"Contrib"_s);
    GeneralData& d = stored->data;
    d.kind = static_cast<int>(rs->fieldInteger(u"Tipo"_s));
    d.optionDate = rs->fieldText(u"DataOpz"_s);
    d.replacedProtocol = rs->fieldText(u"Prot"_s);
    d.month = static_cast<int>(rs->fieldInteger(u"Periodo"_s));
    d.year = rs->fieldText(u"Anno"_s);
    d.intermediary = rs->fieldText(u"Intermed"_s);
    d.commitment = static_cast<int>(rs->fieldInteger(u"Impegno"_s));
    d.commitmentDate = rs->fieldText(u"DataImp"_s);
    return stored;
}

bool Archive::writeHeader(const GeneralData& data, const std::optional<TaxpayerRef>& taxpayer)
{
    // The write lock comes before the look for a header row: another program closing the same
    // archive at this moment cannot find none too and insert a second one.
    if (!m_db.beginImmediate())
        return fail(m_db);
    TransactionGuard transaction(m_db);
    if (!putHeader(data, taxpayer))
        return false;
    return transaction.commit() || fail(m_db);
}

bool Archive::putHeader(const GeneralData& data, const std::optional<TaxpayerRef>& taxpayer)
{
    // The row is rewritten by its ROWID, whatever its stored values are: a text that does not
    // read back as it was stored (not UTF-8, a BLOB) would never match the values read.
    auto rs = m_db.select(u"SELECT ROWID,* from Record0 ORDER BY ROWID LIMIT 1"_s);
    if (!rs)
        return fail(m_db);
    if (rs->eof()) {
        DatabaseRecord record;
        if (taxpayer) {
            record.column(u"Contrib"_s, taxpayer->code);
            record.integerColumn(u"IdContrib"_s, taxpayer->id);
        }
        setGeneralColumns(record, data);
        return m_db.insertRecord(u"Record0"_s, record) || fail(m_db);
    }
    EditedRow row{*rs};
    if (taxpayer) {
        row.column(u"Contrib"_s, taxpayer->code);
        row.integerColumn(u"IdContrib"_s, taxpayer->id);
    }
    setGeneralColumns(row, data);
    return rs->update(u"Record0"_s) || fail(m_db);
}

bool Archive::rewritePlaces(const std::vector<IncludedPlace>& places, platform::Database& registry)
{
    std::vector<StoredPlace> rows;
    if (!placeRows(places, registry, rows))
        return false;
    // A selection in the editor stores the same list again and again: when the archive holds it
    // already, the file is left alone (no write, no sync).
    bool same = false;
    if (!holdsPlaces(rows, same))
        return false;
    if (same)
        return true;
    TransactionGuard transaction(m_db);
    if (!m_db.execute(u"DELETE from Luoghi"_s))
        return fail(m_db);
    if (!insertPlaces(rows))
        return false;
    return transaction.commit() || fail(m_db);
}

bool Archive::placeRows(const std::vector<IncludedPlace>& places, platform::Database& registry,
                        std::vector<StoredPlace>& rows)
{
    rows.clear();
    if (places.empty())
        return true;
    // A mark as a rewrite stores it: the registry's value as text, in UTF-8. The two marks the
    // program writes are shared rather than made anew for every place.
    const auto markOf = [](const platform::RowReader& row, int column) {
        const QByteArrayView value = row.utf8(column);
        if (value == kTrueUtf8)
            return kTrueUtf8;
        if (value == kFalseUtf8)
            return kFalseUtf8;
        return row.text(column).toUtf8();
    };

    struct Marks {
        QByteArray exception;
        QByteArray ventilation;
    };
    QHash<qint64, Marks> marks;
    marks.reserve(static_cast<qsizetype>(places.size()));
    const auto collect = [&](std::optional<platform::RowReader> found) {
        if (!found)
            return false;
        while (found->next())
            marks.insert(found->integer(0), Marks{markOf(*found, 1), markOf(*found, 2)});
        return !found->failed();
    };

    // A taxpayer's places are saved together, so their row ids lie close to one another: one
    // query over the span of ids reads them all (and a few rows of others, which go unused).
    // Ids far apart are named instead, a batch per query; a batch stays within the number of
    // parameters that any SQLite build takes in one statement.
    const auto [lowest, highest] = std::minmax_element(
        places.begin(), places.end(), [](const IncludedPlace& a, const IncludedPlace& b) { return a.placeId < b.placeId; });
    const quint64 span = static_cast<quint64>(highest->placeId) - static_cast<quint64>(lowest->placeId);
    if (span < 2 * places.size()) {
        if (!collect(registry.read(u"SELECT ROWID, Eccez, Ventilaz FROM Luoghi WHERE ROWID BETWEEN ? AND ?"_s,
                                   {lowest->placeId, highest->placeId})))
            return failOnRegistry(registry.failure());
    } else {
        constexpr size_t kBatch = 999;
        for (size_t first = 0; first < places.size(); first += kBatch) {
            const size_t count = std::min(kBatch, places.size() - first);
            QString sql = u"SELECT ROWID, Eccez, Ventilaz FROM Luoghi WHERE ROWID IN (?"_s;
            sql.reserve(sql.size() + static_cast<qsizetype>(2 * count));
            platform::SqlValues ids;
            ids.reserve(count);
            for (size_t i = first; i < first + count; ++i) {
                if (i > first)
                    sql += u",?"_s;
                ids.emplace_back(places[i].placeId);
            }
            sql += u')';
            if (!collect(registry.read(sql, ids)))
                return failOnRegistry(registry.failure());
        }
    }
    rows.reserve(places.size());
    bool missing = false;
    for (const IncludedPlace& place : places) {
        const auto mark = marks.constFind(place.placeId);
        // A place the registry no longer holds (re-saved or deleted meanwhile) keeps neither mark.
        if (mark == marks.cend()) {
            missing = true;
            rows.push_back({place.placeId, place.included, kFalseUtf8, kFalseUtf8});
        } else {
            rows.push_back({place.placeId, place.included, mark->exception, mark->ventilation});
        }
    }
    // In a damaged registry a place may sit under the wrong id, where a read by its id does not
    // find it: its marks are not "False", and nothing is written from such a read.
    if (missing) {
        if (auto damage = damageBehindMissingRow(registry, files::FileRole::TaxpayerRegistry)) {
            rows.clear();
            return failOnRegistry(std::move(*damage));
        }
    }
    return true;
}

bool Archive::holdsPlaces(const std::vector<StoredPlace>& rows, bool& same)
{
    same = false;
    // What a rewrite stores: the rows in list order under row ids 1, 2, 3... (a table emptied
    // whole numbers its rows afresh), the place id as an integer and the marks as texts.
    auto stored = m_db.read(u"SELECT ROWID, idLuogo, Includi, Eccez, Ventilaz, typeof(idLuogo) = 'integer' "
                            "AND typeof(Includi) = 'text' AND typeof(Eccez) = 'text' AND typeof(Ventilaz) = 'text' "
                            "FROM Luoghi ORDER BY ROWID"_s);
    if (!stored)
        return fail(m_db);
    size_t row = 0;
    while (stored->next()) {
        if (row == rows.size())
            return true; // more rows than the list
        const StoredPlace& place = rows[row];
        if (stored->integer(0) != static_cast<qint64>(row) + 1 || stored->integer(5) != 1
            || stored->integer(1) != place.placeId || stored->utf8(2) != (place.included ? kTrueUtf8 : kFalseUtf8)
            || stored->utf8(3) != place.exception || stored->utf8(4) != place.ventilation)
            return true;
        ++row;
    }
    if (stored->failed())
        return fail(m_db);
    same = row == rows.size();
    return true;
}

bool Archive::insertPlaces(const std::vector<StoredPlace>& rows)
{
    platform::PreparedQuery insert(m_db, u"INSERT INTO Luoghi (idLuogo,Includi,Eccez,Ventilaz) VALUES (?,?,?,?)"_s);
    for (const StoredPlace& row : rows)
        if (!insert.execute({row.placeId, boolText(row.included), QString::fromUtf8(row.exception),
                             QString::fromUtf8(row.ventilation)}))
            return fail(m_db);
    return true;
}

platform::Result<std::vector<IncludedPlace>> Archive::places()
{
    auto rs = m_db.select(u"SELECT idLuogo, Includi FROM Luoghi ORDER BY ROWID"_s);
    if (!rs)
        return m_db.failure();
    std::vector<IncludedPlace> places;
    for (; !rs->eof(); rs->moveNext())
        places.push_back({rs->fieldInteger(u"idLuogo"_s), rs->fieldText(u"Includi"_s) == kTrue});
    return places;
}

platform::Result<PlacesMend> Archive::removeRepeatedPlaces()
{
    platform::Result<PlaceCopies> copies = readPlaceCopies(m_db);
    if (!copies)
        return copies.failure();
    if (copies->fault || copies->repeats.empty())
        return PlacesMend{{}, std::move(copies->fault)};
    // Read again under the write lock: what is removed is what the table holds at the removal,
    // also when another program wrote to it in between.
    if (!m_db.beginImmediate())
        return m_db.failure();
    TransactionGuard transaction(m_db);
    copies = readPlaceCopies(m_db);
    if (!copies)
        return copies.failure();
    if (copies->fault)
        return PlacesMend{{}, std::move(copies->fault)};
    PlacesMend mend;
    platform::PreparedQuery remove(m_db, u"DELETE FROM Luoghi WHERE ROWID=?"_s);
    std::unordered_set<qint64> named;
    for (const RepeatedPlaceRow& row : copies->repeats) {
        if (!remove.execute({row.rowId}))
            return m_db.failure();
        if (named.insert(row.placeId).second)
            mend.mended.push_back(row.placeId);
    }
    if (!transaction.commit())
        return m_db.failure();
    return mend;
}

platform::Result<QStringList> Archive::namedPlaces()
{
    auto rs = m_db.select(u"SELECT idLuogo FROM Luoghi UNION SELECT idLuogo FROM Dettaglio"_s);
    if (!rs)
        return m_db.failure();
    QStringList ids;
    for (; !rs->eof(); rs->moveNext())
        ids << rs->fieldText(u"idLuogo"_s);
    return ids;
}

bool Archive::rewriteDays(qint64 placeId, const std::vector<DayRow>& days)
{
    TransactionGuard transaction(m_db);
    if (!m_db.execute(u"DELETE from Dettaglio WHERE idLuogo=?"_s, {placeId}))
        return fail(m_db);
    platform::PreparedQuery insert(m_db, u"INSERT INTO Dettaglio (idLuogo,Data,Assenza,ImpVV,Imp04,Imp10,Imp20,ImpNI,"
                                         "ImpES,ImpRP) VALUES (?,?,?,?,?,?,?,?,?,?)"_s);
    platform::SqlValues values(3 + kAmountColumns.size());
    for (const DayRow& day : days) {
        values[0] = placeId;
        // A day that is no date is stored without one.
        values[1] = day.date.isValid() ? platform::SqlValue(day.date) : platform::SqlValue();
        values[2] = boolText(day.absent);
        for (size_t i = 0; i < kAmountColumns.size(); ++i)
            values[3 + i] = day.amounts[i];
        if (!insert.execute(values))
            return fail(m_db);
    }
    return transaction.commit() || fail(m_db);
}

platform::Result<std::vector<DayRow>> Archive::days(qint64 placeId)
{
    auto rows = m_db.read(u"SELECT * from Dettaglio WHERE idLuogo=? ORDER BY Data"_s, {placeId});
    if (!rows)
        return m_db.failure();
    const int date = rows->column(u"Data");
    const int absent = rows->column(u"Assenza");
    std::array<int, DayRow::AmountCount> amounts{};
    for (size_t i = 0; i < kAmountColumns.size(); ++i)
        amounts[i] = rows->column(kAmountColumns[i]);
    const auto text = [&rows](int column) { return column < 0 ? QString() : rows->text(column); };
    std::vector<DayRow> days;
    days.reserve(31);
    while (rows->next()) {
        DayRow day;
        day.date = date < 0 ? QDate() : rows->date(date);
        day.absent = absent >= 0 && rows->utf8(absent) == kTrueUtf8;
        for (size_t i = 0; i < kAmountColumns.size(); ++i)
            day.amounts[i] = text(amounts[i]);
        days.push_back(std::move(day));
    }
    if (rows->failed())
        return m_db.failure();
    return days;
}

} // namespace communication
