#pragma once

#include "registries/RegistryRow.h"

#include <optional>
#include <vector>

namespace platform {
class Database;
}

// The intermediary registry: reading, checking, saving and deleting intermediaries.
namespace IntermediariStore {

struct Intermediario {
    QString CodFisc;
    QString Numero;
};

// Every intermediary in code order, its number beside it; none when the query fails.
std::vector<RegistryRow> righe(platform::Database& db);

// The intermediary with the code; nothing when the query fails or finds none.
std::optional<Intermediario> carica(platform::Database& db, const QString& codice);

// Deletes the intermediary with the code. False when nothing was deleted.
bool elimina(platform::Database& db, const QString& codice);

enum class Esito {
    Salvato,   // written and committed
    Rifiutato, // the database refused the write (a code already present, among others)
    Mancante,  // the intermediary to update is no longer there: nothing was written
};

// Inserts a new intermediary.
Esito inserisci(platform::Database& db, const Intermediario& dati);
// Writes the data, the code included, over the intermediary that has `codice`; its row stays
// the same.
Esito aggiorna(platform::Database& db, const QString& codice, const Intermediario& dati);

} // namespace IntermediariStore
