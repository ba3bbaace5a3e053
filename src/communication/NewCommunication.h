#pragma once

#include <QString>

namespace platform {
class Database;
}

// Starting a new communication: the archive name offered to the user, and what to do with the
// file the user chose for it.
namespace communication {

// The taxpayer code at the start of a taxpayer row ("<code> - <name>"): the text before its
// first blank.
QString codeOfTaxpayerRow(const QString& row);

// The file name offered for a new archive, without extension: the code, "_", the month's first
// three letters in capitals and the year's last two digits ("RSSMRA80A01H501U_MAR13").
// `month` counts from 0 for January.
QString suggestedArchiveName(const QString& code, int month, int year);

// What a file chosen for a new communication is.
enum class ChosenFile {
    New,                // no such file yet: the archive is created in it
    SameCommunication,  // the archive of this very taxpayer, month and year: it is opened as it is
    OtherCommunication, // the archive of another taxpayer or period
    ArchiveWithoutHeader, // an archive that does not say yet whose it is, naming only places of this
                          // taxpayer (or none): once the user agrees, it becomes this communication
    OtherPlaces,        // an archive that does not say whose it is, naming places of another taxpayer
    NotAnArchive,       // any other file, or an archive that is damaged or cannot be read now
    RegistryUnread,     // an archive that does not say whose it is, whose places the taxpayer
                        // registry could not be read to compare with, or is damaged
};

struct ChosenFileVerdict {
    ChosenFile kind = ChosenFile::New;
    // Why the file cannot be used, for the user; empty when it can.
    QString refusal;
    // What the user is asked before the file is used; empty when nothing is asked.
    QString question;

    bool usable() const
    {
        return kind == ChosenFile::New || kind == ChosenFile::SameCommunication
            || kind == ChosenFile::ArchiveWithoutHeader;
    }
};

// Looks at the file chosen for the communication of `code`, `month` (0 = January) and `year`.
// An archive of that same communication, or a file that does not exist, may be used; so may an
// archive without its header row whose places are all places of that taxpayer in `registry`
// (one that an older build left when it stopped before its first close), after the question.
// Any other file would be opened under the wrong taxpayer or period, or lost. Reads only.
ChosenFileVerdict judgeChosenFile(const QString& path, const QString& code, int month, int year,
                                  platform::Database& registry);

} // namespace communication
