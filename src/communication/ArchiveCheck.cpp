#include "communication/ArchiveCheck.h"

#include "common/Quoted.h"
#include "communication/Archive.h"
#include "registries/RegistrySchema.h"

#include <QFileInfo>
#include <QLocale>

#include <limits>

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

FileFault databaseFault(const platform::Database& db, FileRole role)
{
    FileFault fault = faultOf(db.changeLeftUnfinished() ? FileFault::Kind::UnfinishedChange
                                                         : FileFault::Kind::CannotOpen,
                              role, db.databaseFile());
    fault.code = db.errorCode();
    fault.message = db.errorMessage();
    return fault;
}

std::optional<FileFault> shapeFault(platform::Database& db, const std::vector<platform::TableShape>& shape,
                                    FileRole role)
{
    std::optional<platform::ShapeFault> missing;
    if (!db.checkShape(shape, missing))
        return databaseFault(db, role);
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
        return databaseFault(db, FileRole::Archive);
    if (!rows->next())
        return rows->failed() ? std::optional(databaseFault(db, FileRole::Archive)) : std::nullopt;
    constexpr qint64 kLowest = std::numeric_limits<int>::min();
    constexpr qint64 kHighest = std::numeric_limits<int>::max();
    for (int column = 0; column < rows->columnCount(); ++column) {
        const std::optional<qint64> value = rows->checkedInteger(column);
        const bool fits = value && (column == 0 || (*value >= kLowest && *value <= kHighest));
        if (!fits) {
            FileFault fault = faultOf(FileFault::Kind::NotAnInteger, FileRole::Archive, db.databaseFile());
            fault.table = u"Record0"_s;
            fault.column = kColumns[column];
            fault.value = rows->text(column);
            return fault;
        }
    }
    if (rows->next())
        return faultOf(FileFault::Kind::HeaderRows, FileRole::Archive, db.databaseFile());
    if (rows->failed())
        return databaseFault(db, FileRole::Archive);
    return std::nullopt;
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

// A file that is not what the program wrote: what it lacks or holds (`what`, after the file's
// name), said of an archive as of a file the program cannot take for one, of a registry as of
// one the program cannot read.
QString notOurs(const FileFault& fault, const QString& what)
{
    if (fault.role == FileRole::Archive)
        return u"%1 %2: non è un archivio di Quorvel o è danneggiato."_s.arg(subject(fault), what);
    QString registry = subject(fault);
    registry[0] = registry[0].toLower();
    return u"Non si riesce a leggere %1: %2, quindi non è quello scritto da Quorvel o è danneggiato."_s.arg(
        registry, what);
}

} // namespace

const std::vector<platform::TableShape>& archiveShape()
{
    static const std::vector<platform::TableShape> shape =
        platform::Database::shapeOf(Archive::tableStatements());
    return shape;
}

std::optional<FileFault> openArchiveForReading(platform::Database& archive, Integrity integrity)
{
    if (!archive.connectReadOnly())
        return databaseFault(archive, FileRole::Archive);
    // A read transaction: from the first read on, no other program changes the file until it
    // ends, so the size read below is that of what SQLite reads.
    if (!archive.execute(u"BEGIN"_s))
        return databaseFault(archive, FileRole::Archive);
    if (auto fault = shapeFault(archive, archiveShape(), FileRole::Archive))
        return fault;
    // A copy broken off leaves a file shorter than its header says: SQLite would read the
    // missing pages as zeros, that is as rows that are not there.
    const QString path = archive.databaseFile();
    if (const std::optional<qint64> declared = platform::declaredDatabaseSize(path)) {
        const qint64 size = QFileInfo(path).size();
        if (size < *declared) {
            FileFault fault = faultOf(FileFault::Kind::CutShort, FileRole::Archive, path);
            fault.size = size;
            fault.declared = *declared;
            return fault;
        }
    }
    if (integrity == Integrity::Check) {
        QString finding;
        if (!archive.quickCheck(finding))
            return databaseFault(archive, FileRole::Archive);
        if (!finding.isEmpty()) {
            FileFault fault = faultOf(FileFault::Kind::Damaged, FileRole::Archive, path);
            fault.finding = finding;
            return fault;
        }
    }
    return headerFault(archive);
}

std::optional<FileFault> checkArchiveIntegrity(const QString& path)
{
    platform::Database archive(path);
    if (!archive.connectReadOnly())
        return databaseFault(archive, FileRole::Archive);
    QString finding;
    if (!archive.quickCheck(finding))
        return databaseFault(archive, FileRole::Archive);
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
        return platform::databaseErrorText(fault.code, fault.message, fault.path);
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
    case FileFault::Kind::HeaderRows:
        return notOurs(fault, u"ha più di una riga di dati generali (tabella «Record0»), quindi non dice di "
                               "quale comunicazione sia"_s);
    case FileFault::Kind::NotAnInteger:
        return notOurs(fault, u"ha nella colonna «%1» della tabella «%2» il valore %3, che non è un numero "
                               "intero che la colonna possa contenere"_s
                                  .arg(fault.column, fault.table, texts::quoted(fault.value)));
    }
    return QString();
}

} // namespace communication
