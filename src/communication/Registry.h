#pragma once

#include "common/FileFault.h"
#include "platform/Result.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace platform {
class Database;
}

// What the communication windows read of the two registries. Reads only. A read that fails gives
// its failure, which is never a row or a list that is not there.
namespace communication {

// A taxpayer as the communication windows list it.
struct TaxpayerEntry {
    qint64 id = 0;   // ROWID in Contribuenti
    QString code;    // CodFisc
    QString text;    // the code, " - ", then the surname and name of a person or the company name
};

// A place of business as the editor's places list shows it.
struct PlaceEntry {
    qint64 id = 0;   // ROWID in the registry's Luoghi
    QString text;    // town(province) - address, " (VENTILAZIONE)" for a place under ventilation
};

// The taxpayer with this code; nothing when the registry holds none.
platform::Result<std::optional<TaxpayerEntry>> findTaxpayer(platform::Database& registry, const QString& code);
// Every taxpayer in code order.
platform::Result<std::vector<TaxpayerEntry>> allTaxpayers(platform::Database& registry);
// The places of a taxpayer, in the order the registry gives them.
platform::Result<std::vector<PlaceEntry>> placesOf(platform::Database& registry, qint64 taxpayerId);
// Whether the place is under ventilation; nothing when the registry no longer holds it.
platform::Result<std::optional<bool>> placeHasVentilation(platform::Database& registry, qint64 placeId);
// The codes of every intermediary in code order.
platform::Result<QStringList> intermediaryCodes(platform::Database& intermediaries);

// Asked before a taxpayer, a place or an intermediary that a read of the registry open on
// `registry` (the file of `role`) did not find is told missing. In a damaged file a row, or its
// index entry, may sit under the wrong key: a read by that key then finds nothing, and SQLite
// reports no error. Its integrity check reads the whole file, every index against its table, so
// it is run on this path only. The damage it finds (a Damaged fault), or its own failure (as
// files::failureFault tells it); nothing when the file is whole, and the row really is missing.
std::optional<files::FileFault> damageBehindMissingRow(platform::Database& registry, files::FileRole role);

// Why `lookup`, a read of one row of `registry` (the file of `role`), cannot be trusted: the
// failure of the read, or the damage behind a row it did not find (see damageBehindMissingRow).
// Nothing when it found the row, or when the row really is missing.
template <class T>
std::optional<files::FileFault> lookupFault(const platform::Result<std::optional<T>>& lookup,
                                            platform::Database& registry, files::FileRole role)
{
    if (!lookup)
        return files::failureFault(lookup.failure(), role);
    if (!*lookup)
        return damageBehindMissingRow(registry, role);
    return std::nullopt;
}

} // namespace communication
