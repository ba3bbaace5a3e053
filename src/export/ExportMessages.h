#pragma once

#include <QString>

#include <vector>

// Every text the export shows: its status line, and the messages by which it refuses to write a
// telematic file. Each message says, in words a shop owner understands, what is wrong, where
// (the archive, the taxpayer, the place...) and, where there is one, what to do about it.
namespace telematic::messages {

// The status line while records of `type` ('0', '1', '2', '3' or '9') are written.
QString writingRecord(char type);

// The archive.
enum class ArchiveSection { Header, Places, Days };
QString archiveMissing(const QString& archivePath);
QString archiveUnreadable(const QString& archivePath, ArchiveSection section);
QString headerRowMissing(const QString& archivePath);
// A value of the header row that the file cannot carry, `value` as stored.
enum class HeaderValue { Tipo, Periodo, Anno };
QString headerValueNotValid(const QString& archivePath, HeaderValue which, const QString& value);

// The registries.
QString taxpayerMissing(const QString& archivePath, const QString& codFisc);
// The archive holds no id of its taxpayer `codFisc` in the registry: the taxpayer was missing
// from it when the communication was last closed.
QString taxpayerIdMissing(const QString& archivePath, const QString& codFisc);
QString intermediaryMissing(const QString& archivePath, const QString& codFisc);
// `number`: the place's position among the archive's included places, from 1.
QString placeMissing(const QString& archivePath, int number, const QString& codFisc);
// The place `idLuogo` (`place` names it, empty when the registry does not hold it) is listed more
// than once among the archive's places, each time alike: "Apri..." keeps one row of it.
QString placeListedTwice(const QString& archivePath, qint64 idLuogo, const QString& place);
// The same when one of the rows has no id, which is read as 0: the rows do not repeat one another
// exactly, and "Apri..." keeps them all.
QString placeListedTwiceWithoutId(const QString& archivePath, qint64 idLuogo, const QString& place);

// A place's days. `place` names the place (see `placeName`).
// A day without a date, or whose date is none the file can carry (`dataText` as stored).
QString dayWithoutDate(const QString& archivePath, const QString& place, const QString& dataText);
// The day `day` (as the grid shows a day) comes twice among the days of the place.
QString dayRepeated(const QString& archivePath, const QString& place, const QString& day);
// The day `day` is not of the communication's month (`month`, e.g. "gennaio 2013").
QString dayOutsidePeriod(const QString& archivePath, const QString& place, const QString& day,
                         const QString& month);
// An amount that is no whole number of at most 13 characters. `field` is its column's caption,
// `owner` the day and place (see `ownerDay`), `amount` as stored.
QString amountNotValid(const QString& field, const QString& owner, const QString& amount);

// A character that cannot stand in the file. `field` is the field's caption, `owner` whose
// field it is (e.g. "del contribuente RSSMRA70C15F205X"), `remedy` where to correct it;
// `character` and `text` as the record stream reports them.
QString badCharacter(const QString& field, const QString& owner, const QString& character,
                     bool control, const QString& text, const QString& remedy);
// The same when the field could not be told.
QString badCharacter(const QString& character, bool control, const QString& text);

// A column that reaches the file, and the caption under which the forms show it.
struct Caption {
    QString column;
    QString caption;
};
const std::vector<Caption>& headerCaptions();        // the archive's Record0
const std::vector<Caption>& taxpayerCaptions();      // the registry's Contribuenti
const std::vector<Caption>& intermediaryCaptions();  // the registry's Intermediari
const std::vector<Caption>& placeCaptions();         // the registry's Luoghi
// An amount column of Dettaglio; `ordinaryRate` names the rate of Imp20 on that day.
QString amountCaption(const QString& column, const QString& ordinaryRate);

// The place as a shop owner knows it: its town and address.
QString placeName(const QString& comune, const QString& indirizzo);

// The owners and remedies of `badCharacter`.
QString ownerTaxpayer(const QString& codFisc);
QString ownerIntermediary(const QString& codFisc);
QString ownerGeneralData(const QString& archivePath);
QString ownerPlace(const QString& place);
QString ownerDay(const QString& day, const QString& place);
QString remedyTaxpayerRegistry();
QString remedyIntermediaryRegistry();
QString remedyCommunication();

// A refusal for what the archives hold: `reason` and that no telematic file was made.
QString refused(const QString& reason);

// The telematic file is complete and in place.
QString fileCreated();
// The telematic file. An empty path: the file being written, without a name.
QString fileNotCreated(const QString& path);
QString fileNotWritten(const QString& path);
// The telematic file chosen is one of the program's own databases, which writing it would destroy.
enum class OwnFile { Archive, TaxpayerRegistry, IntermediaryRegistry };
QString fileIsOwnDatabase(const QString& path, OwnFile which);

} // namespace telematic::messages
