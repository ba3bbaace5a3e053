#include "export/ExportDriver.h"

#include "communication/ArchiveCheck.h"
#include "communication/Month.h"
#include "communication/Registry.h"
#include "export/DaysByPlace.h"
#include "export/ExportChecks.h"
#include "export/ExportMessages.h"
#include "export/RecordStream.h"
#include "export/RecordWriters.h"
#include "platform/Database.h"
#include "platform/Dates.h"
#include "platform/Files.h"

#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <future>
#include <memory>
#include <system_error>
#include <span>
#include <unordered_set>
#include <vector>

using namespace Qt::StringLiterals;
using Module2::Esito;
using platform::Database;
using platform::RecordSet;

namespace telematic {

namespace {

const QString kTrue = u"True"_s;
const QString kFalse = u"False"_s;

// Up to this many places the bar takes 5 per place; more share the same 80.
constexpr int kPlacesAtFivePercent = 16;

// An included place of the archive: its id in the registry and the archive's copy of its
// ventilation mark, which chooses records 2 or 3.
struct IncludedPlace {
    qint64 idLuogo = 0;
    QString Ventilaz;
};

// A field that reaches the file: its caption, as the forms show it, and its stored value.
struct Field {
    QString caption;
    QString value;
};

// Whether the stream received `written` (holding `character`) as the field of `value`: the
// formatters pad a value on either side or keep its leftmost characters.
bool cameFrom(const QString& written, const QString& value, const QString& character)
{
    if (value.isEmpty() || !value.contains(character))
        return false;
    return written.startsWith(value) || written.endsWith(value) || value.startsWith(written);
}

const Field* findField(const std::vector<Field>& fields, const RecordStream& out)
{
    for (const Field& field : fields)
        if (cameFrom(out.badCharacterText(), field.value, out.badCharacter()))
            return &field;
    return nullptr;
}

// The fields of a row (a record set's current row, a place's row) that reach the file.
template <typename Row>
std::vector<Field> fieldsOf(const Row& row, const std::vector<messages::Caption>& captions)
{
    std::vector<Field> fields;
    for (const messages::Caption& caption : captions)
        fields.push_back({caption.caption, row.fieldText(caption.column)});
    return fields;
}

// A read transaction on a registry for as long as the export runs, so that its many look-ups
// share one lock instead of taking one each. Only when the connection has no transaction of its
// own open: one with pending changes is left alone, and nothing of it is ended here.
class RegistryReading {
public:
    explicit RegistryReading(Database& db) : m_db(db), m_began(db.execute(u"BEGIN"_s)) {}
    ~RegistryReading()
    {
        if (m_began)
            m_db.rollback();  // the export only read
    }
    RegistryReading(const RegistryReading&) = delete;
    RegistryReading& operator=(const RegistryReading&) = delete;

private:
    Database& m_db;
    const bool m_began;
};

// Hands on what is written to it in pieces of 64 KiB, the last one when flushed. A file
// written in whole pieces, which fill whole pages of it, is made durable markedly faster than
// one written a few records at a time (36 MB on ext4: 31 against 64 ms to sync).
class WholePieces : public QIODevice {
public:
    explicit WholePieces(QIODevice& target) : m_target(target)
    {
        m_piece.reserve(kPiece);
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    // Hands on what is pending; false when the target refuses it, or refused a piece before.
    bool flushPieces()
    {
        if (!m_failed && !m_piece.isEmpty())
            handOn();
        return !m_failed;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        for (qint64 taken = 0; taken < size && !m_failed;) {
            const qint64 part = std::min(kPiece - m_piece.size(), size - taken);
            m_piece.append(data + taken, part);
            taken += part;
            if (m_piece.size() == kPiece)
                handOn();
        }
        return m_failed ? -1 : size;
    }

private:
    static constexpr qint64 kPiece = 64 * 1024;

    void handOn()
    {
        m_failed = m_target.write(m_piece) != m_piece.size();
        m_piece.resize(0);  // keeps its room for the next piece
    }

    QIODevice& m_target;
    QByteArray m_piece;
    bool m_failed = false;
};

class Export {
public:
    Export(const QString& archivePath, Database& dbContrib, Database& dbInterm,
           const Progress& progress, const QString& telematicPath)
        : m_archivePath(archivePath), m_telematicPath(telematicPath), m_dbContrib(dbContrib),
          m_dbInterm(dbInterm), m_readingContrib(dbContrib), m_readingInterm(dbInterm),
          m_luoghi(dbContrib), m_progress(progress)
    {
    }

    // Reads the archive whole, and the taxpayer. False when the export cannot go on.
    bool read();
    // Writes the records to `device`. False when the export cannot go on.
    bool write(QIODevice& device);
    // The file is complete (and in place).
    ExportResult finish()
    {
        report(m_status, 100);
        m_result.outcome = ExportResult::Outcome::Written;
        return m_result;
    }

    ExportResult refuse(const QString& message)
    {
        m_result.outcome = ExportResult::Outcome::Refused;
        m_result.message = message;
        return m_result;
    }
    const ExportResult& result() const { return m_result; }

private:
    bool refused(const QString& reason)
    {
        refuse(messages::refused(reason));
        return false;
    }
    // A file that cannot be read as the program reads it. An archive that cannot be opened at
    // all gives the database's own error, as an archive the editor cannot open does.
    bool refusedFile(const files::FileFault& fault)
    {
        m_cutShort = fault.kind == files::FileFault::Kind::CutShort;
        if (fault.kind != files::FileFault::Kind::CannotOpen || fault.role != files::FileRole::Archive)
            return refused(files::faultMessage(fault));
        m_result.outcome = ExportResult::Outcome::DatabaseError;
        m_result.databaseErrorCode = fault.code;
        m_result.databaseErrorMessage = fault.message;
        return false;
    }
    // A read of a registry that failed: never taken for a taxpayer, an intermediary or a place
    // that is not there.
    bool refusedRegistry(const platform::DatabaseFailure& failure, files::FileRole role)
    {
        return refused(files::readFailureMessage(failure, role));
    }
    bool refusedTaxpayerRegistry(const platform::DatabaseFailure& failure)
    {
        return refusedRegistry(failure, files::FileRole::TaxpayerRegistry);
    }
    bool refusedIntermediaryRegistry(const platform::DatabaseFailure& failure)
    {
        return refusedRegistry(failure, files::FileRole::IntermediaryRegistry);
    }
    // A taxpayer, a place or an intermediary that a read of a registry did not find: told missing
    // (`missing`) only when the registry is whole. In a damaged one it may be there under the wrong
    // key, and the damage is told instead.
    bool refusedMissing(Database& registry, files::FileRole role, const QString& missing)
    {
        if (const auto damage = communication::damageBehindMissingRow(registry, role))
            return refusedFile(*damage);
        return refused(missing);
    }
    bool refusedMissingTaxpayer()
    {
        return refusedMissing(m_dbContrib, files::FileRole::TaxpayerRegistry,
                              messages::taxpayerMissing(m_archivePath, *m_result.contrib));
    }
    // A value read as an integer that no integer column of the program's files holds.
    bool refusedInteger(const QString& table, const QString& column, const QString& value)
    {
        return refusedFile(files::notAnInteger(m_archivePath, table, column, value));
    }
    // A place the archive lists again (`idLuogo` the first found so). Rows that only repeat
    // others send the user to "Apri...", which removes them; rows of a place that disagree are
    // refused as "Apri..." refuses them. Only then are the places read again, as it reads them.
    // Rows of the place that are alike but for a missing id, read as 0, are neither: "Apri..."
    // keeps them, and the user is not sent to it.
    bool refusedRepeat(qint64 idLuogo)
    {
        const platform::Result<communication::PlaceCopies> copies = communication::readPlaceCopies(m_archive);
        if (!copies)
            return refused(messages::archiveUnreadable(m_archivePath, messages::ArchiveSection::Places));
        if (copies->fault)
            return refusedFile(*copies->fault);
        QString name;
        if (!placeName(idLuogo, name))
            return false;
        const bool mended = std::any_of(copies->repeats.begin(), copies->repeats.end(),
                                        [idLuogo](const communication::RepeatedPlaceRow& row) {
                                            return row.placeId == idLuogo;
                                        });
        if (!mended)
            return refused(messages::placeListedTwiceWithoutId(m_archivePath, idLuogo, name));
        return refused(messages::placeListedTwice(m_archivePath, idLuogo, name));
    }
    bool carriesPlaces() const { return m_tipo == 0 || m_tipo == 3; }
    // What `read` does besides the integrity check.
    bool readArchive();
    void report(const QString& status, int value);

    // Whether a writer wrote what it had to: else the export is refused, naming what is wrong.
    bool writtenGeneral(const platform::Result<Esito>& written, const RecordStream& out);
    bool writtenPlace(const platform::Result<Esito>& written, const RecordStream& out, size_t number,
                      std::span<const DayRow> days);
    // Refuses the export for the first day row of the place that fails its check.
    bool refusedDay(const IncludedPlace& place, std::span<const DayRow> days);
    // Whether every day of the place lies in the communication's month, each once: else the
    // export is refused, naming the place and the day.
    bool daysInMonth(const IncludedPlace& place);
    bool badCharacterInGeneralData(const RecordStream& out);
    bool badCharacterInPlace(const RecordStream& out, size_t number);
    // The place's name as the messages give it (empty when the registry does not hold the place).
    // False, the export refused, when the registry cannot be read.
    bool placeName(qint64 idLuogo, QString& name);

    const QString m_archivePath;
    const QString m_telematicPath;
    Database& m_dbContrib;
    Database& m_dbInterm;
    RegistryReading m_readingContrib;
    RegistryReading m_readingInterm;
    PlaceLookup m_luoghi;
    const Progress& m_progress;
    ExportResult m_result;
    // Refused for a file cut short.
    bool m_cutShort = false;
    QString m_status;
    int m_value = 0;

    Database m_archive;
    std::unique_ptr<RecordSet> m_header;
    std::unique_ptr<RecordSet> m_taxpayer;
    qint64 m_tipo = 0;
    qint64 m_idContrib = 0;
    // The month the communication covers.
    Period m_period;
    std::vector<IncludedPlace> m_places;
    int m_withException = 0;
    // The day rows of the included places, by place and date.
    DaysByPlace m_days;
};

bool Export::read()
{
    if (!QFileInfo::exists(m_archivePath))
        return refused(messages::archiveMissing(m_archivePath));
    // SQLite's integrity check reads the whole file, as the export's own reading does: it runs
    // beside it, on a connection of its own, and the export goes on to write only once the check
    // has found the file whole.
    std::future<std::optional<files::FileFault>> integrity;
    try {
        integrity = std::async(std::launch::async, communication::checkArchiveIntegrity, m_archivePath);
    } catch (const std::system_error&) {
        // No thread to be had: the check runs after the reading instead.
        integrity = std::async(std::launch::deferred, communication::checkArchiveIntegrity, m_archivePath);
    }
    const bool readWhole = readArchive();
    // A file cut short is told so (the check finds it damaged, for the same reason); any other is
    // told damaged when the check finds it so, whatever its reading met.
    if (!readWhole && m_cutShort)
        return false;
    if (const auto fault = integrity.get())
        return refusedFile(*fault);
    return readWhole;
}

bool Export::readArchive()
{
    // For reading only, in one read transaction: the archive is read as one state, each table
    // once, and nothing of it changes (no index is added to the user's file: the day rows are put
    // in order as read).
    m_archive.setDatabaseFile(m_archivePath);
    if (const auto fault = communication::openArchiveForReading(m_archive, communication::WholeFile::ReadByCaller))
        return refusedFile(*fault);
    platform::TransactionGuard reading(m_archive);
    // Each table is read once, front to back: a few pages of cache serve, where SQLite's default
    // 2 MB would only take memory (and the time to map it). A setting of this connection alone,
    // not stored in the archive; should it not take, the export reads the same.
    m_archive.execute(u"PRAGMA cache_size = -256"_s);
    if (const auto fault = communication::checkRegistries(m_dbContrib, m_dbInterm))
        return refusedFile(*fault);

    // The check of the archive found one header row at most.
    m_header = m_archive.select(u"SELECT * from Record0 LIMIT 1"_s);
    if (!m_header)
        return refused(messages::archiveUnreadable(m_archivePath, messages::ArchiveSection::Header));
    if (m_header->eof())
        return refused(messages::headerRowMissing(m_archivePath));
    m_result.contrib = m_header->fieldText(u"Contrib"_s);
    // The kind, the month and the year as stored: a text in an integer column is no number.
    if (const auto fault = checkHeader(m_header->fieldText(u"Tipo"_s),
                                       m_header->fieldText(u"Periodo"_s),
                                       m_header->fieldText(u"Anno"_s)))
        return refused(messages::headerValueNotValid(m_archivePath, fault->value, fault->stored));
    // Integers within their range, as the check of the archive found them.
    m_tipo = m_header->fieldInteger(u"Tipo"_s);
    m_idContrib = m_header->fieldInteger(u"IdContrib"_s);
    m_period = periodOf(*m_header);

    m_taxpayer = m_dbContrib.select(u"SELECT * FROM Contribuenti WHERE CodFisc=?"_s,
                                    {*m_result.contrib});
    if (!m_taxpayer)
        return refusedTaxpayerRegistry(m_dbContrib.failure());
    if (m_taxpayer->eof())
        return refusedMissingTaxpayer();
    // The editor stores no taxpayer id when it closes the communication while its taxpayer is
    // missing from the registry: the places, known by the taxpayer's id, cannot be told.
    if (m_header->fieldIsNull(u"IdContrib"_s))
        return refused(messages::taxpayerIdMissing(m_archivePath, *m_result.contrib));

    // The included places in the table's row order, counted with those of them that have the
    // exception mark, in one reading of every place: a place listed twice, included or not, would
    // be counted twice, or sent twice.
    {
        auto luoghi = m_archive.read(
            u"SELECT idLuogo, Ventilaz, Includi='True', Includi='True' AND Eccez='True' FROM Luoghi ORDER BY ROWID"_s);
        if (!luoghi)
            return refused(messages::archiveUnreadable(m_archivePath, messages::ArchiveSection::Places));
        std::unordered_set<qint64> listed;
        while (luoghi->next()) {
            const std::optional<qint64> id = luoghi->checkedInteger(0);
            if (!id)
                return refusedInteger(u"Luoghi"_s, u"idLuogo"_s, luoghi->text(0));
            if (!listed.insert(*id).second)
                return refusedRepeat(*id);
            if (luoghi->integer(2) == 0)
                continue;
            m_places.push_back({*id, luoghi->text(1)});
            if (luoghi->integer(3) != 0)
                ++m_withException;
        }
        if (luoghi->failed())
            return refused(messages::archiveUnreadable(m_archivePath, messages::ArchiveSection::Places));
    }

    // The day rows of the included places, each place's in date order (rows of the same day in
    // the order they were saved).
    if (carriesPlaces()) {
        std::vector<qint64> ids;
        ids.reserve(m_places.size());
        for (const IncludedPlace& place : m_places)
            ids.push_back(place.idLuogo);
        if (!m_days.read(m_archive, ids)) {
            if (const std::optional<QString>& bad = m_days.badPlaceId())
                return refusedInteger(u"Dettaglio"_s, u"idLuogo"_s, *bad);
            return refused(messages::archiveUnreadable(m_archivePath, messages::ArchiveSection::Days));
        }
    }
    return true;
}

bool Export::write(QIODevice& device)
{
    RecordStream out(device);
    const int included = static_cast<int>(m_places.size());

    report(messages::writingRecord('0'), 0);
    if (!writtenGeneral(Module2::scriviRecord0(*m_header, *m_taxpayer, included, m_withException,
                                               m_dbInterm, out),
                        out))
        return false;
    report(m_status, 20);

    if (carriesPlaces()) {
        const int share = std::max(included, kPlacesAtFivePercent);
        for (size_t k = 0; k < m_places.size(); ++k) {
            const IncludedPlace& place = m_places[k];
            report(messages::writingRecord('1'), m_value);
            if (!writtenPlace(Module2::scriviRecord1(place.idLuogo, m_idContrib, m_luoghi, out),
                              out, k, {})
                || !daysInMonth(place))
                return false;
            const std::span<const DayRow> days = m_days.of(place.idLuogo);
            const bool ventilation = place.Ventilaz != kFalse;
            report(messages::writingRecord(ventilation ? '3' : '2'), m_value);
            const platform::Result<Esito> written =
                ventilation ? Module2::scriviRecord3(days, place.idLuogo, m_idContrib, m_luoghi, out)
                            : Module2::scriviRecord2(days, place.idLuogo, m_idContrib, m_luoghi, out);
            if (!writtenPlace(written, out, k, days))
                return false;
            report(m_status, 20 + static_cast<int>(k + 1) * 80 / share);
        }
    }

    report(messages::writingRecord('9'), m_value);
    if (!writtenGeneral(Module2::scriviRecord9(*m_header, *m_taxpayer, included, m_withException,
                                               m_dbInterm, out),
                        out))
        return false;
    out.flush();
    if (out.writeFailed()) {
        refuse(messages::fileNotWritten(m_telematicPath));
        return false;
    }
    return true;
}

void Export::report(const QString& status, int value)
{
    m_status = status;
    m_value = value;
    if (m_progress)
        m_progress(m_status, m_value);
}

bool Export::writtenGeneral(const platform::Result<Esito>& written, const RecordStream& out)
{
    if (!written)
        return refusedIntermediaryRegistry(written.failure());
    switch (*written) {
    case Esito::Scritto:
        break;
    case Esito::MancaIntestazione:
        return refused(messages::headerRowMissing(m_archivePath));
    case Esito::MancaContribuente:
        return refusedMissingTaxpayer();
    case Esito::MancaIntermediario:
        return refusedMissing(m_dbInterm, files::FileRole::IntermediaryRegistry,
                              messages::intermediaryMissing(m_archivePath, m_header->fieldText(u"Intermed"_s)));
    case Esito::MancaLuogo:
    case Esito::DataNonValida:
    case Esito::ImportoNonValido:
        break;  // not reported by records 0 and 9
    }
    if (out.hasBadCharacter())
        return badCharacterInGeneralData(out);
    if (out.writeFailed()) {
        refuse(messages::fileNotWritten(m_telematicPath));
        return false;
    }
    return true;
}

bool Export::writtenPlace(const platform::Result<Esito>& written, const RecordStream& out, size_t number,
                          std::span<const DayRow> days)
{
    if (!written)
        return refusedTaxpayerRegistry(written.failure());
    switch (*written) {
    case Esito::Scritto:
        break;
    case Esito::MancaLuogo:
        return refusedMissing(m_dbContrib, files::FileRole::TaxpayerRegistry,
                              messages::placeMissing(m_archivePath, static_cast<int>(number) + 1, *m_result.contrib));
    case Esito::DataNonValida:
    case Esito::ImportoNonValido:
        return refusedDay(m_places[number], days);
    case Esito::MancaIntestazione:
    case Esito::MancaContribuente:
    case Esito::MancaIntermediario:
        break;  // not reported by records 1, 2 and 3
    }
    if (out.hasBadCharacter())
        return badCharacterInPlace(out, number);
    if (out.writeFailed()) {
        refuse(messages::fileNotWritten(m_telematicPath));
        return false;
    }
    return true;
}

bool Export::refusedDay(const IncludedPlace& place, std::span<const DayRow> days)
{
    const bool ventilation = place.Ventilaz != kFalse;
    QString name;
    if (!placeName(place.idLuogo, name))
        return false;
    for (const DayRow& day : days) {
        const std::optional<DayFault> fault = checkDay(day, ventilation);
        if (!fault)
            continue;
        if (fault->kind == DayFault::Kind::Date)
            return refused(messages::dayWithoutDate(m_archivePath, name, fault->stored));
        const QString caption = messages::amountCaption(fault->column, ordinaryRate(day.Data));
        return refused(messages::amountNotValid(
            caption, messages::ownerDay(platform::shortDate(day.Data), name), fault->stored));
    }
    // Not reached: the writer stopped at a day row that fails this same check.
    return refused(messages::dayWithoutDate(m_archivePath, name, QString()));
}

bool Export::daysInMonth(const IncludedPlace& place)
{
    const auto misplaced = m_days.misplacedDay(place.idLuogo, m_period.first, m_period.last);
    if (!misplaced)
        return true;
    const QString day = platform::shortDate(misplaced->Data);
    QString name;
    if (!placeName(place.idLuogo, name))
        return false;
    if (misplaced->repeated)
        return refused(messages::dayRepeated(m_archivePath, name, day));
    const QString month = communication::monthNames().value(m_period.first.month() - 1).toLower() + u' '
        + QString::number(m_period.first.year());
    return refused(messages::dayOutsidePeriod(m_archivePath, name, day, month));
}

bool Export::placeName(qint64 idLuogo, QString& name)
{
    name.clear();
    const platform::Result<const PlaceRow*> luogo = m_luoghi.find(idLuogo, m_idContrib);
    if (!luogo)
        return refusedTaxpayerRegistry(luogo.failure());
    if (*luogo)
        name = messages::placeName((*luogo)->Comune, (*luogo)->Indirizzo);
    return true;
}

// Records 0 and 9: the communication's own data, the taxpayer's and the intermediary's.
bool Export::badCharacterInGeneralData(const RecordStream& out)
{
    const QString character = out.badCharacter();
    const bool control = out.badCharacterIsControl();
    const QString text = out.badCharacterText();
    const auto refuseField = [&](const Field& field, const QString& owner, const QString& remedy) {
        return refused(messages::badCharacter(field.caption, owner, character, control,
                                              field.value, remedy));
    };

    const std::vector<Field> header = fieldsOf(*m_header, messages::headerCaptions());
    if (const Field* field = findField(header, out))
        return refuseField(*field, messages::ownerGeneralData(m_archivePath),
                           messages::remedyCommunication());

    const std::vector<Field> taxpayer = fieldsOf(*m_taxpayer, messages::taxpayerCaptions());
    if (const Field* field = findField(taxpayer, out))
        return refuseField(*field, messages::ownerTaxpayer(*m_result.contrib),
                           messages::remedyTaxpayerRegistry());

    const QString intermed = m_header->fieldText(u"Intermed"_s);
    const auto intermediario = m_dbInterm.select(u"SELECT * FROM Intermediari WHERE CodFisc=?"_s, {intermed});
    if (!intermediario)
        return refusedIntermediaryRegistry(m_dbInterm.failure());
    if (!intermediario->eof()) {
        const std::vector<Field> fields =
            fieldsOf(*intermediario, messages::intermediaryCaptions());
        if (const Field* field = findField(fields, out))
            return refuseField(*field, messages::ownerIntermediary(intermed),
                               messages::remedyIntermediaryRegistry());
    }
    return refused(messages::badCharacter(character, control, text));
}

// Records 1, 2 and 3: the place's registry data.
bool Export::badCharacterInPlace(const RecordStream& out, size_t number)
{
    const QString character = out.badCharacter();
    const bool control = out.badCharacterIsControl();
    const auto refuseField = [&](const Field& field, const QString& owner, const QString& remedy) {
        return refused(messages::badCharacter(field.caption, owner, character, control,
                                              field.value, remedy));
    };
    const IncludedPlace& place = m_places[number];
    QString name;
    if (!placeName(place.idLuogo, name))
        return false;

    // The place's row, read just now for its name.
    const platform::Result<const PlaceRow*> luogo = m_luoghi.find(place.idLuogo, m_idContrib);
    if (!luogo)
        return refusedTaxpayerRegistry(luogo.failure());
    if (*luogo) {
        const std::vector<Field> fields = fieldsOf(**luogo, messages::placeCaptions());
        if (const Field* field = findField(fields, out))
            return refuseField(*field, messages::ownerPlace(name),
                               messages::remedyTaxpayerRegistry());
    }
    // The days' amounts cannot hold one: they are checked as whole numbers before they are
    // written, and refused as amounts (refusedDay).
    return refused(messages::badCharacter(character, control, out.badCharacterText()));
}

} // namespace

ExportResult exportArchive(const QString& archivePath, Database& dbContrib, Database& dbInterm,
                           QIODevice& out, const Progress& progress)
{
    Export run(archivePath, dbContrib, dbInterm, progress, QString());
    if (!run.read() || !run.write(out))
        return run.result();
    return run.finish();
}

ExportResult exportArchiveToFile(const QString& archivePath, Database& dbContrib,
                                 Database& dbInterm, const QString& telematicPath,
                                 const Progress& progress)
{
    Export run(archivePath, dbContrib, dbInterm, progress, telematicPath);
    // The file would be put in place by a rename over whatever that name holds: never over the
    // archive being read or a registry, by any path that reaches the same file.
    const std::pair<QString, messages::OwnFile> ownDatabases[] = {
        {archivePath, messages::OwnFile::Archive},
        {dbContrib.databaseFile(), messages::OwnFile::TaxpayerRegistry},
        {dbInterm.databaseFile(), messages::OwnFile::IntermediaryRegistry}};
    for (const auto& [database, which] : ownDatabases)
        if (platform::sameFile(telematicPath, database))
            return run.refuse(messages::fileIsOwnDatabase(telematicPath, which));
    if (!run.read())
        return run.result();
    // Written beside the chosen file and put in its place only when complete: until then a
    // file of that name stays as it was, and an unfinished file is discarded with `file`.
    QSaveFile file(telematicPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return run.refuse(messages::fileNotCreated(telematicPath));
    WholePieces pieces(file);
    if (!run.write(pieces))
        return run.result();
    // A full disk may show only when the last pieces go out. The flush comes first and on its
    // own: commit() would put the file in place even when its own final flush fails.
    if (!pieces.flushPieces() || !file.flush() || !file.commit())
        return run.refuse(messages::fileNotWritten(telematicPath));
    // The rename is on disk only once the folder that holds the file is: until then a power cut
    // may take the new file back. The folder is the real one (a chosen name that is a link is
    // replaced at its target). A file that cannot be made durable is no file to send: it goes.
    QString placed = QFileInfo(telematicPath).canonicalFilePath();
    if (placed.isEmpty())
        placed = telematicPath;
    if (!platform::syncFolder(QFileInfo(placed).absolutePath())) {
        QFile::remove(placed);
        return run.refuse(messages::fileNotWritten(telematicPath));
    }
    return run.finish();
}

} // namespace telematic
