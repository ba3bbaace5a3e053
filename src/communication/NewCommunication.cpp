#include "communication/NewCommunication.h"

#include "common/Quoted.h"

#include "communication/Archive.h"
#include "communication/Month.h"
#include "communication/Registry.h"
#include "platform/DatabaseFiles.h"
#include "platform/Files.h"

#include <QDir>
#include <QSet>

using namespace Qt::StringLiterals;

namespace communication {

namespace {

const QString kNotUsed = u": non viene né aperto né sovrascritto. Scegliere un altro file."_s;
const QString kNotUsedSentence = u"Il file non viene né aperto né sovrascritto: scegliere un altro file."_s;

ChosenFileVerdict refused(ChosenFile kind, const QString& why) { return {kind, why + kNotUsed, QString()}; }

ChosenFileVerdict notAnArchive(const QString& file)
{
    return refused(ChosenFile::NotAnArchive,
                   u"Il file "_s + file + u" esiste già e non è un archivio di comunicazione di Quorvel"_s);
}

// What shows the file to be no archive of this program at all: it has no byte, or it is no
// database (its first bytes are not SQLite's), or a database without the tables an archive has.
// A file that cannot be read now (another program holds it locked, say), or that SQLite finds
// damaged, may well be an archive, perhaps this very communication's: it is told for what it is,
// as "Apri..." tells it.
bool showsNoArchive(const files::FileFault& fault)
{
    switch (fault.kind) {
    case files::FileFault::Kind::Empty:
    case files::FileFault::Kind::NoTable:
    case files::FileFault::Kind::NotATable:
    case files::FileFault::Kind::NoColumn:
        return true;
    case files::FileFault::Kind::Unreadable:
        return platform::isNoDatabaseError(fault.code);
    case files::FileFault::Kind::CannotOpen:
    case files::FileFault::Kind::NotARegularFile:
    case files::FileFault::Kind::NotAJournal:
    case files::FileFault::Kind::NotALog:
    case files::FileFault::Kind::SymbolicLink:
    case files::FileFault::Kind::UnfinishedChange:
    case files::FileFault::Kind::CutShort:
    case files::FileFault::Kind::Damaged:
    case files::FileFault::Kind::TextColumn:
    case files::FileFault::Kind::HeaderRows:
    case files::FileFault::Kind::NotAnInteger:
    case files::FileFault::Kind::PlaceCopiesDisagree:
        break;
    }
    return false;
}

// An archive that was refused, or that could not be read, named as "Apri..." names it; the
// database's error box (a lock, a failed read) stands apart from the sentence that follows it.
ChosenFileVerdict refusedArchive(const QString& message, bool databaseError)
{
    return {ChosenFile::NotAnArchive, message + (databaseError ? u"\n\n"_s : u" "_s) + kNotUsedSentence, QString()};
}

ChosenFileVerdict unreadArchive(const Archive& archive, const platform::DatabaseFailure& failure)
{
    return refusedArchive(platform::databaseErrorText(failure.code, failure.message, archive.path()), true);
}

// An archive without its header row does not say whose it is; its places do. It is this
// communication's when every place it names (in its places or its days) is a place of this
// taxpayer in the registry, or when it names none.
ChosenFileVerdict judgeArchiveWithoutHeader(Archive& archive, const QString& file, const QString& code, int month,
                                            int year, platform::Database& registry)
{
    const auto named = archive.namedPlaces();
    archive.close();
    // Its tables were checked already: a failed read is no sign of another kind of file.
    if (!named)
        return unreadArchive(archive, named.failure());
    // A registry that cannot be read, or that is damaged, does not say whose the places are.
    const auto unreadRegistry = [&](const files::FileFault& fault) {
        return ChosenFileVerdict{ChosenFile::RegistryUnread,
                                 u"Il file "_s + file
                                     + u" è un archivio di comunicazione che non contiene ancora i dati generali e non "
                                       "viene né aperto né sovrascritto, perché non si può controllare di chi siano i "
                                       "suoi luoghi. "_s
                                     + files::faultMessage(fault),
                                 QString()};
    };
    QSet<QString> own;
    const auto taxpayer = findTaxpayer(registry, code);
    if (!taxpayer)
        return unreadRegistry(files::failureFault(taxpayer.failure(), files::FileRole::TaxpayerRegistry));
    if (*taxpayer) {
        const auto places = placesOf(registry, (*taxpayer)->id);
        if (!places)
            return unreadRegistry(files::failureFault(places.failure(), files::FileRole::TaxpayerRegistry));
        for (const PlaceEntry& place : *places)
            own.insert(QString::number(place.id));
    }
    for (const QString& place : *named) {
        if (own.contains(place))
            continue;
        // A taxpayer or a place that a damaged registry does not find may be there under the wrong key.
        if (const auto damage = damageBehindMissingRow(registry, files::FileRole::TaxpayerRegistry))
            return unreadRegistry(*damage);
        return refused(ChosenFile::OtherPlaces,
                       u"Il file "_s + file + u" è un archivio di comunicazione che non contiene ancora i dati "
                                             "generali e riguarda luoghi che nell'archivio dei Contribuenti non "
                                             "sono di "_s + code);
    }
    const QString period = monthNames().value(month) + u' ' + QString::number(year);
    return {ChosenFile::ArchiveWithoutHeader, QString(),
            u"Il file "_s + file + u" è un archivio di comunicazione che non contiene ancora i dati generali. "
                                  "Riprenderlo come comunicazione di "_s + code + u" per "_s + period
                + u"? I dati generali vi vengono registrati subito; i corrispettivi già salvati restano come sono."_s};
}

} // namespace

QString codeOfTaxpayerRow(const QString& row) { return row.section(u' ', 0, 0); }

QString suggestedArchiveName(const QString& code, int month, int year)
{
    return code + u'_' + monthNames().value(month).left(3).toUpper() + QString::number(year).right(2);
}

ChosenFileVerdict judgeChosenFile(const QString& path, const QString& code, int month, int year,
                                  platform::Database& registry)
{
    if (!platform::fileExists(path)) {
        // The new archive is built aside and then takes this name: SQLite would take what lies
        // beside the name under the names it keeps beside a database (a log, a journal) for the
        // new archive's own, and the archive, made whole, could not be opened.
        if (const auto refusal = platform::refusalBeforeOpening(path, false))
            return refusedArchive(files::faultMessage(files::refusalFault(*refusal, path, files::FileRole::Archive)),
                                  false);
        return {ChosenFile::New, QString(), QString()};
    }

    const QString file = QDir::toNativeSeparators(path);
    Archive archive(path);
    const std::optional<files::FileFault> fault = archive.openForReading();
    if (fault && showsNoArchive(*fault))
        return notAnArchive(file);
    // An archive that is damaged, that another program wrote, or that cannot be read now is named
    // for what is wrong with it.
    if (fault)
        return refusedArchive(files::faultMessage(*fault), fault->kind == files::FileFault::Kind::CannotOpen);
    const platform::Result<std::optional<StoredHeader>> read = archive.readHeader();
    if (!read)
        return unreadArchive(archive, read.failure());
    if (!*read)
        return judgeArchiveWithoutHeader(archive, file, code, month, year, registry);
    archive.close();

    const StoredHeader& header = **read;
    const int storedYear = yearNumber(header.data.year);
    if (header.taxpayerCode == code && header.data.month == month && storedYear == year)
        return {ChosenFile::SameCommunication, QString(), QString()};
    return refused(ChosenFile::OtherCommunication,
                   u"Il file "_s + file + u" è già l'archivio della comunicazione di "_s
                       + texts::quoted(header.taxpayerCode) + u" per "_s + monthNames().value(header.data.month)
                       + u' ' + texts::shortened(header.data.year));
}

} // namespace communication
