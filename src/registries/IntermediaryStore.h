#pragma once

#include "platform/Result.h"
#include "registries/RegistryRow.h"
#include "registries/SaveOutcome.h"

#include <optional>
#include <vector>

namespace platform {
class Database;
}

// An intermediary as the intermediary form shows it.
struct IntermediaryRecord {
    QString codFisc;
    QString numero;
};

// The intermediary registry: its table Intermediari.
namespace IntermediaryStore {

// Every intermediary in code order, its number beside it; the failure when the registry cannot
// be read.
platform::Result<std::vector<RegistryRow>> rows(platform::Database& db);

// The intermediary with the code; nothing when the query finds none, the failure when it fails.
platform::Result<std::optional<IntermediaryRecord>> load(platform::Database& db, const QString& code);

// Inserts a new intermediary: Saved, or Refused (a code already present, among others).
SaveOutcome insert(platform::Database& db, const IntermediaryRecord& data);

// Writes the data, the code included, over the intermediary that has `code`; its row stays
// the same. Gone when no intermediary has that code any more, Refused when the registry refuses the
// write (a code already taken...), the failure of the read when it cannot be read (another program
// holding the registry locked, among others): nothing is written.
platform::Result<SaveOutcome> update(platform::Database& db, const QString& code, const IntermediaryRecord& data);

// Deletes the intermediary with the code; the failure when it cannot be read.
platform::Result<RemoveOutcome> remove(platform::Database& db, const QString& code);

} // namespace IntermediaryStore
