#include "communication/NewCommunication.h"

#include "common/Quoted.h"

#include "communication/Archive.h"
#include "communication/Month.h"
#include "communication/Registry.h"
#include "platform/Files.h"

#include <QDir>
#include <QSet>

using namespace Qt::StringLiterals;

namespace communication {

namespace {

const QString kNotUsed = u": non viene né aperto né sovrascritto. Scegliere un altro file."_s;

ChosenFileVerdict refused(ChosenFile kind, const QString& why) { return {kind, why + kNotUsed, QString()}; }

// An archive without its header row does not say whose it is; its places do. It is this
// communication's when every place it names (in its places or its days) is a place of this
// taxpayer in the registry, or when it names none.
ChosenFileVerdict judgeArchiveWithoutHeader(Archive& archive, const QString& file, const QString& code, int month,
                                            int year, platform::Database& registry)
{
    const auto named = archive.namedPlaces();
    archive.close();
    if (!named)
        return refused(ChosenFile::NotAnArchive,
                       u"Il file "_s + file + u" esiste già e non è un archivio di comunicazione di Quorvel"_s);
    // A registry that cannot be read, or that is damaged, does not say whose the places are.
    const auto unreadRegistry = [&](const FileFault& fault) {
        return ChosenFileVerdict{ChosenFile::RegistryUnread,
                                 u"Il file "_s + file
                                     + u" è un archivio di comunicazione che non contiene ancora i dati generali e non "
                                       "viene né aperto né sovrascritto, perché non si può controllare di chi siano i "
                                       "suoi luoghi. "_s
                                     + faultMessage(fault),
                                 QString()};
    };
    QSet<QString> own;
    const auto taxpayer = findTaxpayer(registry, code);
    if (taxpayer.failed)
        return unreadRegistry(openFault(registry, FileRole::TaxpayerRegistry));
    if (taxpayer.found) {
        const auto places = placesOf(registry, taxpayer.found->id);
        if (!places)
            return unreadRegistry(openFault(registry, FileRole::TaxpayerRegistry));
        for (const PlaceEntry& place : *places)
            own.insert(QString::number(place.id));
    }
    for (const QString& place : *named) {
        if (own.contains(place))
            continue;
        // A taxpayer or a place that a damaged registry does not find may be there under the wrong key.
        if (const auto damage = damageBehindMissingRow(registry, FileRole::TaxpayerRegistry))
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
    if (!platform::fileExists(path))
        return {ChosenFile::New, QString(), QString()};

    const QString file = QDir::toNativeSeparators(path);
    Archive archive(path);
    std::optional<StoredHeader> header;
    const std::optional<FileFault> fault = archive.openForReading();
    const bool noArchive = fault
        && (fault->kind == FileFault::Kind::CannotOpen || fault->kind == FileFault::Kind::Empty
            || fault->kind == FileFault::Kind::Unreadable || fault->kind == FileFault::Kind::NoTable
            || fault->kind == FileFault::Kind::NotATable || fault->kind == FileFault::Kind::NoColumn);
    if (noArchive || (!fault && !archive.readHeader(header)))
        return refused(ChosenFile::NotAnArchive,
                       u"Il file "_s + file + u" esiste già e non è un archivio di comunicazione di Quorvel"_s);
    // An archive that is damaged, or that another program wrote, is named for what is wrong with it.
    if (fault)
        return {ChosenFile::NotAnArchive,
                faultMessage(*fault) + u" Il file non viene né aperto né sovrascritto: scegliere un altro file."_s,
                QString()};
    if (!header)
        return judgeArchiveWithoutHeader(archive, file, code, month, year, registry);
    archive.close();

    const int storedYear = yearNumber(header->data.year);
    if (header->taxpayerCode == code && header->data.month == month && storedYear == year)
        return {ChosenFile::SameCommunication, QString(), QString()};
    return refused(ChosenFile::OtherCommunication,
                   u"Il file "_s + file + u" è già l'archivio della comunicazione di "_s
                       + texts::quoted(header->taxpayerCode) + u" per "_s + monthNames().value(header->data.month)
                       + u' ' + texts::shortened(header->data.year));
}

} // namespace communication
