#pragma once

#include <QString>

// Every message by which the export refuses to write a telematic file. Each says, in words a
// shop owner understands, what is wrong, where (the archive, the taxpayer, the place...) and,
// where there is one, what to do about it.
namespace telematic::messages {

// The archive.
QString archiveMissing(const QString& archivePath);
// `what`: what could not be read, e.g. "i luoghi".
QString archiveUnreadable(const QString& archivePath, const QString& what);
QString headerRowMissing(const QString& archivePath);

// The registries.
QString taxpayerRegistryUnreadable();
QString taxpayerMissing(const QString& archivePath, const QString& codFisc);
QString intermediaryMissing(const QString& archivePath, const QString& codFisc);
// `number`: the place's position among the archive's included places, from 1.
QString placeMissing(const QString& archivePath, int number, const QString& codFisc);

// A place's days. `place` names the place (see `placeName`).
QString dayWithoutDate(const QString& archivePath, const QString& place, const QString& dataText);

// A character that cannot stand in the file. `field` is the field's caption, `owner` whose
// field it is (e.g. "del contribuente RSSMRA70C15F205X"), `remedy` where to correct it;
// `character` and `text` as the record stream reports them.
QString badCharacter(const QString& field, const QString& owner, const QString& character,
                     bool control, const QString& text, const QString& remedy);
// The same when the field could not be told.
QString badCharacter(const QString& character, bool control, const QString& text);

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

// The telematic file. An empty path: the file being written, without a name.
QString fileNotCreated(const QString& path);
QString fileNotWritten(const QString& path);

} // namespace telematic::messages
