/*
 * Sorts the reasons a program file cannot be read into FileFault values, then turns those values
 * into Italian sentences for the user. The builders take either a platform database's refusal (a
 * file rejected before SQLite opened it) or its failure (SQLite's code and message) and choose a
 * Kind from it. failureFault first checks whether a file SQLite calls damaged is really just
 * shorter than its header declares. faultMessage picks one sentence per Kind and names the file by
 * its role and base name. For a failed change, only CannotOpen gets a sentence of its own; every
 * other kind is told as it would be on reading.
 */
#include "common/FileFault.h"

#include "common/Quoted.h"

#include <QFileInfo>
#include <QLocale>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace files {

namespace {

// A stored value as a sentence names it after "una ha" or "l'altra".
QString shownValue(const StoredValue& value)
{
    // Null is "nessun valore", numbers are quoted after "il numero", and a blob is shown as hex
    // bytes separated by spaces (bytes 0x01 0xAB give "01 ab"). Text breaks out of the switch and
    // ends up quoted bare below.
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

// The file as the user knows it, at the head of a sentence.
QString subject(const FileFault& fault)
{
    const QString name = QFileInfo(fault.path).fileName();
    // Only the base name is shown, never the folder. The archive breaks out to the generic "Il
    // file" form, while each registry is named as the archive of taxpayers or of intermediaries.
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
    // This is only ever given a string from subject(), which is never empty, so index 0 always
    // exists.
    subject[0] = subject[0].toLower();
    return subject;
}

// A file that is not what the program wrote: what it lacks or holds (`what`, after the file's
// name), said of an archive as of a file the program cannot take for one, of a registry as of
// one the program cannot read.
QString notOurs(const FileFault& fault, const QString& what)
{
    // For an archive the sentence starts with the capitalised subject. For a registry the subject
    // falls after "Non si riesce a leggere", so it is lowered.
    if (fault.role == FileRole::Archive)
        return u"%1 %2: non è un archivio di Quorvel o è danneggiato."_s.arg(subject(fault), what);
    return u"Non si riesce a leggere %1: %2, quindi non è quello scritto da Quorvel o è danneggiato."_s.arg(
        lowerFirst(subject(fault)), what);
}

// What takes the place of a file, as a sentence goes on after "è" or "c'è".
QString kindOfFile(platform::FileKind kind)
{
    // Missing, Regular and Other break out and get the generic phrase below, as does any value
    // outside the listed enumerators.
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
    // beside is set only when the refused path was a companion of the database rather than the
    // database itself. That case is told first, whatever the role, and asks the user to move the
    // companion file.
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
    // The kind of companion is judged by its suffix alone: a name ending in kLogSuffix is the log,
    // and any other name is called the journal.
    const QString what = fault.beside.endsWith(platform::kLogSuffix) ? u"registro delle modifiche (write-ahead log)"_s
                                                                     : u"giornale"_s;
    return u"Accanto a «%1» c'è «%2», che è un collegamento simbolico e non un file: è il nome che SQLite dà al %3 "
           "di «%1», e SQLite non lo legge né lo scrive attraverso un collegamento. Spostare o rinominare «%2»."_s
        .arg(QFileInfo(fault.path).fileName(), QFileInfo(fault.beside).fileName(), what);
}

// A change refused: the file's own fault where SQLite names one, else SQLite's answer.
QString writeFailureText(const FileFault& fault)
{
    // Only CannotOpen is told as a refused change with SQLite's code and message. Refusals,
    // damage, a cut-short file or an unfinished change are worded exactly as a read would word
    // them.
    if (fault.kind != FileFault::Kind::CannotOpen)
        return faultMessage(fault);
    return u"%1 non ha accettato la modifica: SQLite risponde «%2» (errore %3)."_s.arg(
        subject(fault), fault.message, QString::number(fault.code));
}

} // namespace

FileFault faultOf(FileFault::Kind kind, FileRole role, const QString& path)
{
    // The other fields keep their defaults: fileKind Regular, code, size and declared 0, and empty
    // strings.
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
    // If the header declares no size there is no verdict. A file as long as or longer than its
    // header declares passes. For example, a header declaring 8192 bytes on a 4096-byte file gives
    // CutShort with size 4096 and declared 8192.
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

FileFault openFault(const platform::Database& db, FileRole role)
{
    // A refusal takes precedence over the connection's failure, and it is reported against the
    // database file's own path.
    if (const auto& refusal = db.refusal())
        return refusalFault(*refusal, db.databaseFile(), role);
    return failureFault(db.failure(), role);
}

FileFault refusalFault(const platform::FileRefusal& refusal, const QString& path, FileRole role)
{
    // The kind starts as NotARegularFile and the switch replaces it for the other reasons.
    // fileKind records what was actually found at the refused path.
    FileFault fault = faultOf(FileFault::Kind::NotARegularFile, role, path);
    switch (refusal.reason) {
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
    if (refusal.path != path)
        fault.beside = refusal.path;
    fault.fileKind = refusal.kind;
    return fault;
}

FileFault failureFault(const platform::DatabaseFailure& failure, FileRole role)
{
    // A file that SQLite calls damaged or not a database is first measured against its header. A
    // truncated file is reported as CutShort instead, which tells the user more.
    if (failure.damagedOrNoDatabase()) {
        // A copy broken off at the end of a page: SQLite refuses the file as damaged at once.
        if (auto cut = cutShortFault(failure.path, role))
            return *cut;
    }
    // Order matters here: a change left unfinished wins over damage, and anything that is neither
    // becomes CannotOpen. Code and message are kept for all three kinds.
    FileFault fault = faultOf(failure.changeLeftUnfinished()   ? FileFault::Kind::UnfinishedChange
                              : failure.damagedOrNoDatabase() ? FileFault::Kind::Unreadable
                                                              : FileFault::Kind::CannotOpen,
                              role, failure.path);
    fault.code = failure.code;
    fault.message = failure.message;
    return fault;
}

std::optional<FileFault> integrityFault(const platform::Result<std::optional<QString>>& check, FileRole role,
                                        const QString& path)
{
    // There are three outcomes: the check itself failed, so its failure becomes the fault; it
    // found nothing, so there is no fault; or it returned a finding, which becomes Damaged.
    if (!check)
        return failureFault(check.failure(), role);
    if (!*check)
        return std::nullopt;
    FileFault fault = faultOf(FileFault::Kind::Damaged, role, path);
    fault.finding = **check;
    return fault;
}

FileFault notAnInteger(const QString& path, const QString& table, const QString& column, const QString& value)
{
    // This is always an archive fault, since the registries are never reported this way here.
    FileFault fault = faultOf(FileFault::Kind::NotAnInteger, FileRole::Archive, path);
    fault.table = table;
    fault.column = column;
    fault.value = value;
    return fault;
}

QString faultMessage(const FileFault& fault)
{
    const QString file = subject(fault);
    // The Italian locale is used for the byte counts of CutShort, so that 8192 is shown with
    // Italian digit grouping.
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    switch (fault.kind) {
    case FileFault::Kind::CannotOpen:
        // An archive that cannot be opened gets the platform's database error text with its full
        // path. A registry gets an Italian sentence with SQLite's code instead.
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
        // For example, a file of 4096 bytes whose header declares 8192 is reported as 4096 bytes
        // instead of 8192, each formatted by the Italian locale.
        return u"%1 è più corto di quanto dice la sua intestazione (%2 byte invece di %3): è stato "
               "troncato, per esempio da una copia interrotta, e i dati della parte mancante sono "
               "perduti. Usare una copia completa del file."_s
            .arg(file, italian.toString(fault.size), italian.toString(fault.declared));
    case FileFault::Kind::Damaged:
        // SQLite's own words, short and English as the database errors are.
        if (fault.role == FileRole::Archive)
            return u"%1 è danneggiato: il controllo di integrità di SQLite ha trovato «%2». Usare una copia "
                   "integra del file."_s.arg(file, fault.finding);
        return u"%1 è danneggiato: il controllo di integrità di SQLite ha trovato «%2». Rimettere al suo posto, "
               "accanto al programma, una copia integra del file."_s.arg(file, fault.finding);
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
        // Each differing column adds one clause naming what the earlier and the later row hold,
        // through shownValue, and the clauses are joined by "; ".
        for (const MarkDifference& mark : fault.marks)
            differences << u"nella colonna «%1» una ha %2 e l'altra %3"_s.arg(mark.column, shownValue(mark.earlier),
                                                                              shownValue(mark.later));
        return notOurs(fault, u"ha nella tabella «%1» due righe del luogo con codice %2 che non concordano (%3), e non "
                               "si può sapere quale delle due valga"_s
                                  .arg(fault.table, fault.value, differences.join(u"; "_s)));
    }
    }
    // Every listed Kind returns inside the switch, so only a value outside the enum reaches this
    // line, and it gives an empty text.
    return QString();
}

QString readFailureMessage(const platform::DatabaseFailure& failure, FileRole role)
{
    // A read failure is worded by faultMessage, after failureFault has chosen the kind.
    return faultMessage(failureFault(failure, role));
}

QString readFailureMessage(const platform::Database& db, FileRole role)
{
    return faultMessage(openFault(db, role));
}

QString writeFailureMessage(const platform::DatabaseFailure& failure, FileRole role)
{
    // A write failure is worded by writeFailureText instead, so only a CannotOpen fault reads as a
    // refused change.
    return writeFailureText(failureFault(failure, role));
}

QString writeFailureMessage(const platform::Database& db, FileRole role)
{
    // The connection's refusal, if there is one, comes before its failure here as well, through
    // openFault.
    return writeFailureText(openFault(db, role));
}

} // namespace files
