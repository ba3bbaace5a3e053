#include "communication/ArchiveCheck.h"

#include "common/Quoted.h"
#include "communication/Archive.h"
#include "registries/RegistrySchema.h"

#include <QFileInfo>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace communication {

namespace {

std::optional<files::FileFault> shapeFault(platform::Database& db, const std::vector<platform::TableShape>& shape,
                                    files::FileRole role)
{
    const platform::Result<std::optional<platform::ShapeFault>> missing = db.checkShape(shape);
    if (!missing)
        return files::failureFault(missing.failure(), role);
    if (!*missing)
        return std::nullopt;
    files::FileFault fault = files::faultOf(files::FileFault::Kind::NoTable, role, db.databaseFile());
    switch ((*missing)->kind) {
    case platform::ShapeFault::Kind::NoTable:
        break;
    case platform::ShapeFault::Kind::NotATable:
        fault.kind = files::FileFault::Kind::NotATable;
        break;
    case platform::ShapeFault::Kind::NoColumn:
        fault.kind = files::FileFault::Kind::NoColumn;
        break;
    case platform::ShapeFault::Kind::TextColumn:
        fault.kind = files::FileFault::Kind::TextColumn;
        break;
    }
    fault.table = (*missing)->table;
    fault.column = (*missing)->column;
    return fault;
}

// The header table: at most one row, its integer columns within the range the editor and the
// export read them into (the kind, month and commitment into an int, the taxpayer id into 64 bits).
std::optional<files::FileFault> headerFault(platform::Database& db)
{
    static const QString kColumns[] = {u"IdContrib"_s, u"Tipo"_s, u"Periodo"_s, u"Impegno"_s};
    auto rows = db.read(u"SELECT IdContrib, Tipo, Periodo, Impegno FROM Record0 LIMIT 2"_s);
    if (!rows)
        return files::failureFault(db.failure(), files::FileRole::Archive);
    if (!rows->next()) {
        if (rows->failed())
            return files::failureFault(db.failure(), files::FileRole::Archive);
        return std::nullopt;
    }
    constexpr qint64 kLowest = std::numeric_limits<int>::min();
    constexpr qint64 kHighest = std::numeric_limits<int>::max();
    for (int column = 0; column < rows->columnCount(); ++column) {
        const std::optional<qint64> value = rows->checkedInteger(column);
        const bool fits = value && (column == 0 || (*value >= kLowest && *value <= kHighest));
        if (!fits)
            return files::notAnInteger(db.databaseFile(), u"Record0"_s, kColumns[column], rows->text(column));
    }
    if (rows->next())
        return files::faultOf(files::FileFault::Kind::HeaderRows, files::FileRole::Archive, db.databaseFile());
    if (rows->failed())
        return files::failureFault(db.failure(), files::FileRole::Archive);
    return std::nullopt;
}

// The place ids of the archive's day rows: integers, as the program writes them. A fraction
// would be taken for another place, a text for none. (Those of the places, readPlaceCopies reads.)
std::optional<files::FileFault> dayPlaceIdFault(platform::Database& db)
{
    // Integers and missing values are what they are; only the others are looked at.
    auto rows = db.read(u"SELECT idLuogo FROM Dettaglio WHERE typeof(idLuogo) NOT IN ('integer', 'null')"_s);
    if (!rows)
        return files::failureFault(db.failure(), files::FileRole::Archive);
    while (rows->next())
        if (!rows->checkedInteger(0))
            return files::notAnInteger(db.databaseFile(), u"Dettaglio"_s, u"idLuogo"_s, rows->text(0));
    if (rows->failed())
        return files::failureFault(db.failure(), files::FileRole::Archive);
    return std::nullopt;
}

// The value of `column` as it is stored; `type` is SQLite's name of its storage type.
files::StoredValue storedValue(const platform::RowReader& row, int column, QByteArrayView type)
{
    files::StoredValue value;
    if (type == "null")
        return value;
    if (type == "real") {
        value.type = files::StoredValue::Type::Real;
        value.bytes = row.text(column).toUtf8();
        return value;
    }
    value.type = type == "integer" ? files::StoredValue::Type::Integer
        : type == "text"           ? files::StoredValue::Type::Text
                                   : files::StoredValue::Type::Blob;
    value.bytes = row.utf8(column).toByteArray();
    return value;
}

const std::vector<platform::TableShape>& taxpayerRegistryShape()
{
    static const std::vector<platform::TableShape> shape =
        platform::Database::shapeOf(RegistrySchema::taxpayerTables());
    return shape;
}

const std::vector<platform::TableShape>& intermediaryRegistryShape()
{
    static const std::vector<platform::TableShape> shape =
        platform::Database::shapeOf(RegistrySchema::intermediaryTables());
    return shape;
}

} // namespace

platform::Result<PlaceCopies> readPlaceCopies(platform::Database& archive)
{
    static const std::array<QString, 3> kMarks = {u"Includi"_s, u"Eccez"_s, u"Ventilaz"_s};
    using Marks = std::array<files::StoredValue, kMarks.size()>;
    auto rows = archive.read(u"SELECT ROWID, idLuogo, Includi, Eccez, Ventilaz, typeof(Includi), typeof(Eccez), "
                             "typeof(Ventilaz) FROM Luoghi ORDER BY ROWID"_s);
    if (!rows)
        return archive.failure();
    PlaceCopies copies;
    // Each place's first row, whose marks every later row of the place is compared with: while
    // none has differed, all earlier rows of a place hold its first row's marks.
    struct Place {
        Marks marks;
        bool withId = false;  // whether an earlier row holds the id as a number: one it may repeat
    };
    std::unordered_map<qint64, Place> first;
    while (rows->next()) {
        const std::optional<qint64> id = rows->checkedInteger(1);
        if (!id) {
            copies.fault = files::notAnInteger(archive.databaseFile(), u"Luoghi"_s, u"idLuogo"_s, rows->text(1));
            return copies;
        }
        const bool withId = !rows->isNull(1);
        Marks marks;
        for (size_t i = 0; i < kMarks.size(); ++i)
            marks[i] = storedValue(*rows, 2 + static_cast<int>(i), rows->utf8(5 + static_cast<int>(i)));
        const auto earlier = first.find(*id);
        if (earlier == first.end()) {
            first.emplace(*id, Place{std::move(marks), withId});
            continue;
        }
        if (earlier->second.marks == marks) {
            // A row without an id repeats none, and none repeats it: it stays, as do the others.
            if (withId && earlier->second.withId)
                copies.repeats.push_back({rows->integer(0), *id});
            earlier->second.withId = earlier->second.withId || withId;
            continue;
        }
        files::FileFault fault = files::faultOf(files::FileFault::Kind::PlaceCopiesDisagree, files::FileRole::Archive, archive.databaseFile());
        fault.table = u"Luoghi"_s;
        fault.value = QString::number(*id);
        for (size_t i = 0; i < kMarks.size(); ++i)
            if (earlier->second.marks[i] != marks[i])
                fault.marks.push_back({kMarks[i], earlier->second.marks[i], marks[i]});
        copies.fault = std::move(fault);
        return copies;
    }
    if (rows->failed())
        return archive.failure();
    return copies;
}

const std::vector<platform::TableShape>& archiveShape()
{
    static const std::vector<platform::TableShape> shape =
        platform::Database::shapeOf(Archive::tableStatements());
    return shape;
}

std::optional<files::FileFault> openArchiveForReading(platform::Database& archive, WholeFile wholeFile)
{
    if (!archive.connectReadOnly())
        return files::openFault(archive, files::FileRole::Archive);
    // A read transaction: from the first read on, no other program changes the file until it
    // ends, so the size read below is that of what SQLite reads.
    if (!archive.execute(u"BEGIN"_s))
        return files::openFault(archive, files::FileRole::Archive);
    if (auto fault = shapeFault(archive, archiveShape(), files::FileRole::Archive))
        return fault;
    const QString path = archive.databaseFile();
    if (auto fault = files::cutShortFault(path, files::FileRole::Archive))
        return fault;
    if (wholeFile == WholeFile::Check) {
        if (auto fault = files::integrityFault(archive.quickCheck(), files::FileRole::Archive, path))
            return fault;
    }
    if (auto fault = headerFault(archive))
        return fault;
    if (wholeFile == WholeFile::ReadByCaller)
        return std::nullopt;
    const platform::Result<PlaceCopies> copies = readPlaceCopies(archive);
    if (!copies)
        return files::failureFault(copies.failure(), files::FileRole::Archive);
    if (copies->fault)
        return copies->fault;
    return dayPlaceIdFault(archive);
}

std::optional<files::FileFault> checkArchiveIntegrity(const QString& path)
{
    platform::Database archive(path);
    if (!archive.connectReadOnly())
        return files::openFault(archive, files::FileRole::Archive);
    return files::integrityFault(archive.quickCheck(), files::FileRole::Archive, path);
}

std::optional<files::FileFault> checkRegistries(platform::Database& contrib, platform::Database& interm)
{
    if (auto fault = shapeFault(contrib, taxpayerRegistryShape(), files::FileRole::TaxpayerRegistry))
        return fault;
    return shapeFault(interm, intermediaryRegistryShape(), files::FileRole::IntermediaryRegistry);
}

QString mendedPlacesMessage(const QString& path, const std::vector<std::pair<qint64, QString>>& places)
{
    const QString name = QFileInfo(path).fileName();
    const auto named = [](const std::pair<qint64, QString>& place) {
        return place.second.isEmpty() ? u"il luogo con codice %1"_s.arg(place.first) : texts::quoted(place.second);
    };
    if (places.size() == 1) {
        const QString place = places.front().second.isEmpty() ? named(places.front())
                                                                : u"il luogo "_s + named(places.front());
        return u"Nell'archivio «%1» %2 compariva più di una volta, ogni volta con gli stessi dati: ora vi compare una "
               "volta sola."_s.arg(name, place);
    }
    // A message box that still fits on the screen.
    constexpr size_t kNamed = 10;
    QStringList shown;
    for (size_t i = 0; i < std::min(places.size(), kNamed); ++i)
        shown << named(places[i]);
    QString list = shown.join(u"; "_s);
    if (places.size() > kNamed)
        list += u" e altri %1"_s.arg(places.size() - kNamed);
    return u"Nell'archivio «%1» questi luoghi comparivano più di una volta, ogni volta con gli stessi dati: %2. Ora "
           "ciascuno vi compare una volta sola."_s.arg(name, list);
}

} // namespace communication
