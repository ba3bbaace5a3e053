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

FileFault faultOf(FileFault::Kind kind, FileRole role, const QString& path)
{
    FileFault fault;
    fault.kind = kind;
    fault.role = role;
    fault.path = path;
    return fault;
}

// A copy broken off leaves a file shorter than its header says: SQLite would read the missing
// pages as zeros, that is as rows that are not there (or refuses the file as damaged when whole
// pages are missing).
std::optional<FileFault> cutShortFault(const QString& path, FileRole role)
{
    const std::optional<qint64> declared = platform::declaredDatabaseSize(path);
    if (!declared)
        return std::nullopt;
    const qint64 size = QFileInfo(path).size();
    if (size >= *declared)
        return std::nullopt;
    FileFault fault = faultOf(FileFault::Kind::CutShort, role, path);
    fault.size = size;
    fault.declared = *declared;
    return fault;
}

std::optional<FileFault> shapeFault(platform::Database& db, const std::vector<platform::TableShape>& shape,
                                    FileRole role)
{
    std::optional<platform::ShapeFault> missing;
    if (!db.checkShape(shape, missing))
        return openFault(db, role);
    if (!missing)
        return std::nullopt;
    FileFault fault = faultOf(FileFault::Kind::NoTable, role, db.databaseFile());
    switch (missing->kind) {
    case platform::ShapeFault::Kind::NoTable:
        break;
    case platform::ShapeFault::Kind::NotATable:
        fault.kind = FileFault::Kind::NotATable;
        break;
    case platform::ShapeFault::Kind::NoColumn:
        fault.kind = FileFault::Kind::NoColumn;
        break;
    case platform::ShapeFault::Kind::TextColumn:
        fault.kind = FileFault::Kind::TextColumn;
        break;
    }
    fault.table = missing->table;
    fault.column = missing->column;
    return fault;
}

// The header table: at most one row, its integer columns within the range the editor and the
// export read them into (the kind, month and commitment into an int, the taxpayer id into 64 bits).
std::optional<FileFault> headerFault(platform::Database& db)
{
    static const QString kColumns[] = {u"IdContrib"_s, u"Tipo"_s, u"Periodo"_s, u"Impegno"_s};
    auto rows = db.read(u"SELECT IdContrib, Tipo, Periodo, Impegno FROM Record0 LIMIT 2"_s);
    if (!rows)
        return openFault(db, FileRole::Archive);
    if (!rows->next())
        return rows->failed() ? std::optional(openFault(db, FileRole::Archive)) : std::nullopt;
    constexpr qint64 kLowest = std::numeric_limits<int>::min();
    constexpr qint64 kHighest = std::numeric_limits<int>::max();
    for (int column = 0; column < rows->columnCount(); ++column) {
        const std::optional<qint64> value = rows->checkedInteger(column);
        const bool fits = value && (column == 0 || (*value >= kLowest && *value <= kHighest));
        if (!fits)
            return notAnInteger(db.databaseFile(), u"Record0"_s, kColumns[column], rows->text(column));
    }
    if (rows->next())
        return faultOf(FileFault::Kind::HeaderRows, FileRole::Archive, db.databaseFile());
    if (rows->failed())
        return openFault(db, FileRole::Archive);
    return std::nullopt;
}

// The place ids of the archive's day rows: integers, as the program writes them. A fraction
// would be taken for another place, a text for none. (Those of the places, readPlaceCopies reads.)
std::optional<FileFault> dayPlaceIdFault(platform::Database& db)
{
    // Integers and missing values are what they are; only the others are looked at.
    auto rows = db.read(u"SELECT idLuogo FROM Dettaglio WHERE typeof(idLuogo) NOT IN ('integer', 'null')"_s);
    if (!rows)
        return openFault(db, FileRole::Archive);
    while (rows->next())
        if (!rows->checkedInteger(0))
            return notAnInteger(db.databaseFile(), u"Dettaglio"_s, u"idLuogo"_s, rows->text(0));
    if (rows->failed())
        return openFault(db, FileRole::Archive);
    return std::nullopt;
}

// The value of `column` as it is stored; `type` is SQLite's name of its storage type.
StoredValue storedValue(const platform::RowReader& row, int column, QByteArrayView type)
{
    StoredValue value;
    if (type == "null")
        return value;
    if (type == "real") {
        value.type = StoredValue::Type::Real;
        value.bytes = row.text(column).toUtf8();
        return value;
    }
    value.type = type == "integer" ? StoredValue::Type::Integer
        : type == "text"           ? StoredValue::Type::Text
                                   : StoredValue::Type::Blob;
    value.bytes = row.utf8(column).toByteArray();
    return value;
}

// A stored value as a sentence names it after "una ha" or "l'altra".
QString shownValue(const StoredValue& value)
{
    switch (value.type) {
    case StoredValue::Type::Null:
        return u"nessun valore"_s;
    case StoredValue::Type::Integer:
    case StoredValue::Type::Real:
        return u"il numero "_s + texts::quoted(QString::fromUtf8(value.bytes));
    case StoredValue::Type::Text:
        break;
    case StoredValue::Type::Blob:
        return u"i byte "_s + texts::quoted(QString::fromLatin1(value.bytes.toHex(' ')));
    }
    return texts::quoted(QString::fromUtf8(value.bytes));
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

// The file as the user knows it, at the head of a sentence.
QString subject(const FileFault& fault)
{
    const QString name = QFileInfo(fault.path).fileName();
    switch (fault.role) {
    case FileRole::Archive:
        break;
    case FileRole::TaxpayerRegistry:
        return u"L'archivio dei contribuenti «%1»"_s.arg(name);
    case FileRole::IntermediaryRegistry:
        return u"L'archivio degli intermediari «%1»"_s.arg(name);
    }
    return u"Il file «%1»"_s.arg(name);
}

// The subject within a sentence.
QString lowerFirst(QString subject)
{
    subject[0] = subject[0].toLower();
    return subject;
}

// A file that is not what the program wrote: what it lacks or holds (`what`, after the file's
// name), said of an archive as of a file the program cannot take for one, of a registry as of
// one the program cannot read.
QString notOurs(const FileFault& fault, const QString& what)
{
    if (fault.role == FileRole::Archive)
        return u"%1 %2: non è un archivio di Quorvel o è danneggiato."_s.arg(subject(fault), what);
    return u"Non si riesce a leggere %1: %2, quindi non è quello scritto da Quorvel o è danneggiato."_s.arg(
        lowerFirst(subject(fault)), what);
}

// What takes the place of a file, as a sentence goes on after "è" or "c'è".
QString kindOfFile(platform::FileKind kind)
{
    switch (kind) {
    case platform::FileKind::Folder:
        return u"una cartella"_s;
    case platform::FileKind::Pipe:
        return u"una pipe"_s;
    case platform::FileKind::Socket:
        return u"un socket"_s;
    case platform::FileKind::Device:
        return u"un dispositivo"_s;
    case platform::FileKind::Missing:
    case platform::FileKind::Regular:
    case platform::FileKind::Other:
        break;
    }
    return u"un oggetto speciale del sistema"_s;
}

QString notARegularFile(const FileFault& fault)
{
    const QString name = QFileInfo(fault.path).fileName();
    const QString what = kindOfFile(fault.fileKind);
    if (!fault.beside.isEmpty())
        return u"Accanto a «%1» c'è «%2», che non è un file ma %3: SQLite lo leggerebbe come parte di «%1», che "
               "quindi non può essere letto. Spostare o rinominare «%2»."_s.arg(name, QFileInfo(fault.beside).fileName(),
                                                                             what);
    if (fault.role == FileRole::Archive)
        return u"«%1» non è un file ma %2: non è un archivio di Quorvel."_s.arg(name, what);
    return u"Non si riesce a leggere %1: al suo posto c'è %2, non un file."_s.arg(lowerFirst(subject(fault)), what);
}

// A file by the name of the journal that SQLite did not write, beside the file it would roll back.
QString notAJournal(const FileFault& fault)
{
    return u"Accanto a «%1» c'è «%2», che non è un giornale di SQLite: SQLite lo prenderebbe per il giornale di un "
           "salvataggio interrotto di «%1» e lo cancellerebbe, o con esso riporterebbe indietro «%1». Spostare o "
           "rinominare «%2»."_s.arg(QFileInfo(fault.path).fileName(), QFileInfo(fault.beside).fileName());
}

// A file by the name of the write-ahead log beside a file that keeps none.
QString notALog(const FileFault& fault)
{
    return u"Accanto a «%1» c'è «%2», che non è il registro delle modifiche (write-ahead log) di «%1»: «%1» non ne "
           "tiene uno. SQLite lo prenderebbe comunque per il registro di «%1», leggerebbe e scriverebbe le pagine di "
           "«%1» attraverso di esso, e poi lo cancellerebbe. Spostare o rinominare «%2»."_s
        .arg(QFileInfo(fault.path).fileName(), QFileInfo(fault.beside).fileName());
}

// A symbolic link by the name of the journal or of the log.
QString symbolicLinkBeside(const FileFault& fault)
{
    const QString what = fault.beside.endsWith(platform::kLogSuffix) ? u"registro delle modifiche (write-ahead log)"_s
                                                                     : u"giornale"_s;
    return u"Accanto a «%1» c'è «%2», che è un collegamento simbolico e non un file: è il nome che SQLite dà al %3 "
           "di «%1», e SQLite non lo legge né lo scrive attraverso un collegamento. Spostare o rinominare «%2»."_s
        .arg(QFileInfo(fault.path).fileName(), QFileInfo(fault.beside).fileName(), what);
}

} // namespace

FileFault openFault(const platform::Database& db, FileRole role)
{
    if (const auto& refusal = db.refusal()) {
        FileFault fault = faultOf(FileFault::Kind::NotARegularFile, role, db.databaseFile());
        switch (refusal->reason) {
        case platform::FileRefusal::Reason::NotARegularFile:
            break;
        case platform::FileRefusal::Reason::Empty:
            fault.kind = FileFault::Kind::Empty;
            break;
        case platform::FileRefusal::Reason::NotAJournal:
            fault.kind = FileFault::Kind::NotAJournal;
            break;
        case platform::FileRefusal::Reason::NotALog:
            fault.kind = FileFault::Kind::NotALog;
            break;
        case platform::FileRefusal::Reason::SymbolicLink:
            fault.kind = FileFault::Kind::SymbolicLink;
            break;
        }
        if (refusal->path != db.databaseFile())
            fault.beside = refusal->path;
        fault.fileKind = refusal->kind;
        return fault;
    }
    if (db.damagedOrNoDatabase()) {
        // A copy broken off at the end of a page: SQLite refuses the file as damaged at once.
        if (auto cut = cutShortFault(db.databaseFile(), role))
            return *cut;
    }
    FileFault fault = faultOf(db.changeLeftUnfinished() ? FileFault::Kind::UnfinishedChange
                              : db.damagedOrNoDatabase() ? FileFault::Kind::Unreadable
                                                         : FileFault::Kind::CannotOpen,
                              role, db.databaseFile());
    fault.code = db.errorCode();
    fault.message = db.errorMessage();
    return fault;
}

FileFault notAnInteger(const QString& path, const QString& table, const QString& column, const QString& value)
{
    FileFault fault = faultOf(FileFault::Kind::NotAnInteger, FileRole::Archive, path);
    fault.table = table;
    fault.column = column;
    fault.value = value;
    return fault;
}

std::optional<PlaceCopies> readPlaceCopies(platform::Database& archive)
{
    static const std::array<QString, 3> kMarks = {u"Includi"_s, u"Eccez"_s, u"Ventilaz"_s};
    using Marks = std::array<StoredValue, kMarks.size()>;
    auto rows = archive.read(u"SELECT ROWID, idLuogo, Includi, Eccez, Ventilaz, typeof(Includi), typeof(Eccez), "
                             "typeof(Ventilaz) FROM Luoghi ORDER BY ROWID"_s);
    if (!rows)
        return std::nullopt;
    PlaceCopies copies;
    // The marks of each place's first row, which every later row of the place is compared with:
    // while none has differed, all earlier rows of a place are the same as its first.
    std::unordered_map<qint64, Marks> first;
    while (rows->next()) {
        const std::optional<qint64> id = rows->checkedInteger(1);
        if (!id) {
            copies.fault = notAnInteger(archive.databaseFile(), u"Luoghi"_s, u"idLuogo"_s, rows->text(1));
            return copies;
        }
        Marks marks;
        for (size_t i = 0; i < kMarks.size(); ++i)
            marks[i] = storedValue(*rows, 2 + static_cast<int>(i), rows->utf8(5 + static_cast<int>(i)));
        // Taken only for a place not met yet: otherwise `marks` stays as it is.
        const auto [earlier, added] = first.try_emplace(*id, std::move(marks));
        if (added)
            continue;
        if (earlier->second == marks) {
            copies.repeats.push_back({rows->integer(0), *id});
            continue;
        }
        FileFault fault = faultOf(FileFault::Kind::PlaceCopiesDisagree, FileRole::Archive, archive.databaseFile());
        fault.table = u"Luoghi"_s;
        fault.value = QString::number(*id);
        for (size_t i = 0; i < kMarks.size(); ++i)
            if (earlier->second[i] != marks[i])
                fault.marks.push_back({kMarks[i], earlier->second[i], marks[i]});
        copies.fault = std::move(fault);
        return copies;
    }
    if (rows->failed())
        return std::nullopt;
    return copies;
}

const std::vector<platform::TableShape>& archiveShape()
{
    static const std::vector<platform::TableShape> shape =
        platform::Database::shapeOf(Archive::tableStatements());
    return shape;
}

std::optional<FileFault> openArchiveForReading(platform::Database& archive, WholeFile wholeFile)
{
    if (!archive.connectReadOnly())
        return openFault(archive, FileRole::Archive);
    // A read transaction: from the first read on, no other program changes the file until it
    // ends, so the size read below is that of what SQLite reads.
    if (!archive.execute(u"BEGIN"_s))
        return openFault(archive, FileRole::Archive);
    if (auto fault = shapeFault(archive, archiveShape(), FileRole::Archive))
        return fault;
    const QString path = archive.databaseFile();
    if (auto fault = cutShortFault(path, FileRole::Archive))
        return fault;
    if (wholeFile == WholeFile::Check) {
        QString finding;
        if (!archive.quickCheck(finding))
            return openFault(archive, FileRole::Archive);
        if (!finding.isEmpty()) {
            FileFault fault = faultOf(FileFault::Kind::Damaged, FileRole::Archive, path);
            fault.finding = finding;
            return fault;
        }
    }
    if (auto fault = headerFault(archive))
        return fault;
    if (wholeFile == WholeFile::ReadByCaller)
        return std::nullopt;
    const std::optional<PlaceCopies> copies = readPlaceCopies(archive);
    if (!copies)
        return openFault(archive, FileRole::Archive);
    if (copies->fault)
        return copies->fault;
    return dayPlaceIdFault(archive);
}

std::optional<FileFault> checkArchiveIntegrity(const QString& path)
{
    platform::Database archive(path);
    if (!archive.connectReadOnly())
        return openFault(archive, FileRole::Archive);
    QString finding;
    if (!archive.quickCheck(finding))
        return openFault(archive, FileRole::Archive);
    if (finding.isEmpty())
        return std::nullopt;
    FileFault fault = faultOf(FileFault::Kind::Damaged, FileRole::Archive, path);
    fault.finding = finding;
    return fault;
}

std::optional<FileFault> checkRegistries(platform::Database& contrib, platform::Database& interm)
{
    if (auto fault = shapeFault(contrib, taxpayerRegistryShape(), FileRole::TaxpayerRegistry))
        return fault;
    return shapeFault(interm, intermediaryRegistryShape(), FileRole::IntermediaryRegistry);
}

QString faultMessage(const FileFault& fault)
{
    const QString file = subject(fault);
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    switch (fault.kind) {
    case FileFault::Kind::CannotOpen:
        if (fault.role == FileRole::Archive)
            return platform::databaseErrorText(fault.code, fault.message, fault.path);
        return u"Non si riesce a leggere %1: SQLite risponde «%2» (errore %3)."_s.arg(
            lowerFirst(file), fault.message, QString::number(fault.code));
    case FileFault::Kind::NotARegularFile:
        return notARegularFile(fault);
    case FileFault::Kind::NotAJournal:
        return notAJournal(fault);
    case FileFault::Kind::NotALog:
        return notALog(fault);
    case FileFault::Kind::SymbolicLink:
        return symbolicLinkBeside(fault);
    case FileFault::Kind::Empty:
        return notOurs(fault, u"è vuoto (0 byte)"_s);
    case FileFault::Kind::Unreadable:
        if (fault.role == FileRole::Archive)
            return u"%1 è danneggiato o non è un archivio di Quorvel: SQLite non riesce a leggerlo («%2»). Usare "
                   "una copia integra dell'archivio."_s.arg(file, fault.message);
        return u"%1 è danneggiato o non è quello scritto da Quorvel: SQLite non riesce a leggerlo («%2»). "
               "Rimettere al suo posto, accanto al programma, una copia integra del file."_s.arg(file, fault.message);
    case FileFault::Kind::UnfinishedChange:
        return u"%1 è rimasto a metà di un salvataggio interrotto: accanto c'è ancora il file con cui "
               "SQLite può riportarlo all'ultimo salvataggio completo. Aprire la comunicazione con "
               "«Apri...» lo riporta a quel salvataggio; poi la si può esportare."_s.arg(file);
    case FileFault::Kind::CutShort:
        return u"%1 è più corto di quanto dice la sua intestazione (%2 byte invece di %3): è stato "
               "troncato, per esempio da una copia interrotta, e i dati della parte mancante sono "
               "perduti. Usare una copia completa del file."_s
            .arg(file, italian.toString(fault.size), italian.toString(fault.declared));
    case FileFault::Kind::Damaged:
        // SQLite's own words, short and English as the database errors are.
        return u"%1 è danneggiato: il controllo di integrità di SQLite ha trovato «%2». Usare una copia "
               "integra del file."_s.arg(file, fault.finding);
    case FileFault::Kind::NoTable:
        return notOurs(fault, u"non ha la tabella «%1»"_s.arg(fault.table));
    case FileFault::Kind::NotATable:
        return notOurs(fault, u"ha sotto il nome «%1» qualcosa che non è una tabella"_s.arg(fault.table));
    case FileFault::Kind::NoColumn:
        return notOurs(fault, u"non ha la colonna «%1» nella tabella «%2»"_s.arg(fault.column, fault.table));
    case FileFault::Kind::TextColumn:
        return notOurs(fault, u"ha la colonna «%1» della tabella «%2» dichiarata per testi, mentre Quorvel vi "
                               "registra numeri interi"_s.arg(fault.column, fault.table));
    case FileFault::Kind::HeaderRows:
        return notOurs(fault, u"ha più di una riga di dati generali (tabella «Record0»), quindi non dice di "
                               "quale comunicazione sia"_s);
    case FileFault::Kind::NotAnInteger:
        return notOurs(fault, u"ha nella colonna «%1» della tabella «%2» il valore %3, che non è un numero "
                               "intero che la colonna possa contenere"_s
                                  .arg(fault.column, fault.table, texts::quoted(fault.value)));
    case FileFault::Kind::PlaceCopiesDisagree: {
        QStringList differences;
        for (const MarkDifference& mark : fault.marks)
            differences << u"nella colonna «%1» una ha %2 e l'altra %3"_s.arg(mark.column, shownValue(mark.earlier),
                                                                              shownValue(mark.later));
        return notOurs(fault, u"ha nella tabella «%1» due righe del luogo con codice %2 che non concordano (%3), e non "
                               "si può sapere quale delle due valga"_s
                                  .arg(fault.table, fault.value, differences.join(u"; "_s)));
    }
    }
    return QString();
}

QString readFailureMessage(const platform::Database& db, FileRole role)
{
    return faultMessage(openFault(db, role));
}

QString writeFailureMessage(const platform::Database& db, FileRole role)
{
    const FileFault fault = openFault(db, role);
    if (fault.kind != FileFault::Kind::CannotOpen)
        return faultMessage(fault);
    return u"%1 non ha accettato la modifica: SQLite risponde «%2» (errore %3)."_s.arg(
        subject(fault), fault.message, QString::number(fault.code));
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
