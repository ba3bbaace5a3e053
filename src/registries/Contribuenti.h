#pragma once

#include "registries/RegistryList.h"

namespace platform {
class Database;
}

// The taxpayer list: every taxpayer by code and name.
class Contribuenti : public RegistryList {
    Q_OBJECT
public:
    static Contribuenti* instance();

    platform::ListBox* lbContrib;

    void lbContrib_Change();
    void lbContrib_DoubleClick();

protected:
    std::vector<RegistryRow> leggiRighe() override;
    void eliminaRecord(const QString& codice) override;
    void mostraScheda() override;

private:
    friend Contribuenti* platform::instanceOf<Contribuenti>();
    Contribuenti();
};

// The taxpayer registry as the list sees it.
namespace ContribuentiElenco {

// The name shown beside a code: for a 16-character code the surname, one blank and the first
// name; for any other code the company name.
QString nomeMostrato(const QString& codFisc, const QString& cognome, const QString& nome,
                     const QString& denominazione);

// Every taxpayer in code order; none when the query fails.
std::vector<RegistryRow> righe(platform::Database& db);

// Deletes the taxpayer with the code and all its places in one commit, so that a failure
// leaves both as they were. False when nothing was deleted (no such taxpayer, or a failure).
bool elimina(platform::Database& db, const QString& codice);

} // namespace ContribuentiElenco
