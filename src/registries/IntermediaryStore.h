#pragma once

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

// Every intermediary in code order, its number beside it; none when the query fails.
std::vector<RegistryRow> rows(platform::Database& db);

// The intermediary with the code; nothing when the query fails or finds none.
std::optional<IntermediaryRecord> load(platform::Database& db, const QString& code);

// Inserts a new intermediary: Saved, or Refused (a code already present, among others).
SaveOutcome insert(platform::Database& db, const IntermediaryRecord& data);

// Writes the data, the code included, over the intermediary that has `code`; its row stays
// the same. Gone when no intermediary has that code any more: nothing is written.
SaveOutcome update(platform::Database& db, const QString& code, const IntermediaryRecord& data);

// Deletes the intermediary with the code. False when nothing was deleted.
bool remove(platform::Database& db, const QString& code);

} // namespace IntermediaryStore
