#include "communication/NewCommunication.h"

#include "communication/Archive.h"
#include "communication/Checks.h"
#include "communication/Month.h"
#include "platform/Files.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace communication {

namespace {

const QString kNotUsed = u": non viene né aperto né sovrascritto. Scegliere un altro file."_s;

ChosenFileVerdict refused(ChosenFile kind, const QString& why) { return {kind, why + kNotUsed}; }

} // namespace

QString codeOfTaxpayerRow(const QString& row) { return row.section(u' ', 0, 0); }

QString suggestedArchiveName(const QString& code, int month, int year)
{
    return code + u'_' + monthNames().value(month).left(3).toUpper() + QString::number(year).right(2);
}

ChosenFileVerdict judgeChosenFile(const QString& path, const QString& code, int month, int year)
{
    if (!platform::fileExists(path))
        return {ChosenFile::New, QString()};

    const QString file = QDir::toNativeSeparators(path);
    Archive archive(path);
    std::optional<StoredHeader> header;
    if (!archive.open() || !archive.readHeader(header))
        return refused(ChosenFile::NotAnArchive,
                       u"Il file "_s + file + u" esiste già e non è un archivio di comunicazione di Quorvel"_s);
    archive.close();
    if (!header)
        return refused(ChosenFile::ArchiveWithoutHeader,
                       u"Il file "_s + file
                           + u" è un archivio di comunicazione che non contiene ancora i dati generali (si registrano "
                             "alla chiusura della comunicazione), quindi non si sa di quale contribuente e periodo sia"_s);

    const int storedYear = static_cast<int>(leadingNumber(header->data.year));
    if (header->taxpayerCode == code && header->data.month == month && storedYear == year)
        return {ChosenFile::SameCommunication, QString()};
    return refused(ChosenFile::OtherCommunication,
                   u"Il file "_s + file + u" è già l'archivio della comunicazione di "_s + header->taxpayerCode
                       + u" per "_s + monthNames().value(header->data.month) + u' ' + header->data.year);
}

} // namespace communication
