/*
 * Reads the taxpayer and intermediary registries into plain entries for the communication windows.
 * Each reader runs one query and hands back the database's failure when the query cannot be run;
 * otherwise it turns the rows into TaxpayerEntry values, PlaceEntry values, a flag or a code list.
 * damageBehindMissingRow is kept apart, to be asked only once a lookup has found nothing.
 */
#include "communication/Registry.h"

#include "platform/Database.h"
#include "registries/TaxpayerStore.h"

using namespace Qt::StringLiterals;

namespace communication {

namespace {

// Ventilaz holds this text for a place under ventilation; any other text, empty included, counts
// as not.
const QString kTrue = u"True"_s;

// Reads the current row only; the caller moves the record set.
TaxpayerEntry entryOf(const platform::RecordSet& row)
{
    TaxpayerEntry entry;
    entry.id = row.fieldInteger(u"ROWID"_s);
    entry.code = row.fieldText(u"CodFisc"_s);
    entry.text = entry.code + u" - "_s
                 + TaxpayerStore::displayName(entry.code, row.fieldText(u"Cognome"_s), row.fieldText(u"Nome"_s),
                                              row.fieldText(u"Denominazione"_s));
    return entry;
}

} // namespace

platform::Result<std::optional<TaxpayerEntry>> findTaxpayer(platform::Database& registry, const QString& code)
{
    // ROWID is asked for by name because * need not return it under that name, and entryOf reads
    // it so.
    auto rs = registry.select(u"SELECT *,ROWID FROM Contribuenti WHERE CodFisc=?"_s, {code});
    if (!rs)
        return registry.failure();
    // When several rows share the code, the first one read is taken.
    if (rs->eof())
        return std::optional<TaxpayerEntry>();
    return std::optional(entryOf(*rs));
}

platform::Result<std::vector<TaxpayerEntry>> allTaxpayers(platform::Database& registry)
{
    auto rs = registry.select(u"SELECT *,ROWID FROM Contribuenti ORDER BY CodFisc"_s);
    if (!rs)
        return registry.failure();
    std::vector<TaxpayerEntry> entries;
    for (; !rs->eof(); rs->moveNext())
        entries.push_back(entryOf(*rs));
    return entries;
}

platform::Result<std::vector<PlaceEntry>> placesOf(platform::Database& registry, qint64 taxpayerId)
{
    // IDContrib holds the taxpayer's row id as decimal text.
    auto rs = registry.select(u"SELECT *,ROWID FROM Luoghi WHERE IDContrib=?"_s, {QString::number(taxpayerId)});
    if (!rs)
        return registry.failure();
    std::vector<PlaceEntry> places;
    for (; !rs->eof(); rs->moveNext()) {
        PlaceEntry place;
        place.id = rs->fieldInteger(u"ROWID"_s);
        place.text = rs->fieldText(u"Comune"_s) + u'(' + rs->fieldText(u"Prov"_s) + u") - "_s
                     + rs->fieldText(u"Indirizzo"_s);
        if (rs->fieldText(u"Ventilaz"_s) == kTrue)
            place.text += u" (VENTILAZIONE)"_s;
        places.push_back(place);
    }
    return places;
}

platform::Result<std::optional<bool>> placeHasVentilation(platform::Database& registry, qint64 placeId)
{
    auto row = registry.read(u"SELECT Ventilaz FROM Luoghi WHERE ROWID=?"_s, {placeId});
    if (!row)
        return registry.failure();
    // next() is false both past the last row and on a failed step; failed() tells the two apart,
    // so a failed read is never taken for a missing place.
    if (!row->next()) {
        if (row->failed())
            return registry.failure();
        return std::optional<bool>();
    }
    return std::optional(row->text(0) == kTrue);
}

platform::Result<QStringList> intermediaryCodes(platform::Database& intermediaries)
{
    auto rs = intermediaries.select(u"SELECT * FROM Intermediari ORDER BY CodFisc"_s);
    if (!rs)
        return intermediaries.failure();
    QStringList codes;
    for (; !rs->eof(); rs->moveNext())
        codes << rs->fieldText(u"CodFisc"_s);
    return codes;
}

std::optional<files::FileFault> damageBehindMissingRow(platform::Database& registry, files::FileRole role)
{
    // The check runs on every call; the fault it gives names the file by its role and path.
    return files::integrityFault(registry.integrityCheck(), role, registry.databaseFile());
}

} // namespace communication
