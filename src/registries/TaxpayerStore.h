#pragma once

#include "platform/Result.h"
#include "registries/RegistryRow.h"
#include "registries/SaveOutcome.h"

#include <QString>

#include <optional>
#include <vector>

namespace platform {
class Database;
}

// A taxpayer as the taxpayer form shows it, with the checks and the registry reads and writes
// behind the list and the form. No widgets here: the windows copy their controls in and out.

// One place of business: one row of the form's places grid.
struct TaxpayerPlace {
    QString provCCIAA;
    QString numREA;
    QString progrREA;
    bool assIdREA = false;
    QString numProvCCIAA;
    QString comune;
    QString prov;
    QString indirizzo;
    bool eccez = false;
    bool ventilaz = false;
};

struct TaxpayerRecord {
    QString codFisc;
    QString cognome;
    QString nome;
    // The sex popup: its selected row (0 the blank row, -1 none) and that row's text.
    int sessoRow = 0;
    QString sesso;
    QString dataNascita;
    QString comunePF;
    QString provPF;
    QString denominazione;
    QString comunePNF;
    QString provPNF;
    std::vector<TaxpayerPlace> luoghi;
};

// Runs the checks in their fixed order and returns the message of the first one that fails,
// or an empty text when all pass. On the way it empties the other kind's fields and, row by
// row, the REA or provisional-number cells that do not apply; what it emptied before a
// failure stays emptied.
QString checkTaxpayer(TaxpayerRecord& record);

// A taxpayer read from the registry, with the row id of its Contribuenti row.
struct StoredTaxpayer {
    qint64 id = 0;
    TaxpayerRecord record; // sessoRow is not known here: `sesso` holds the stored text
};

// The taxpayer registry: its tables Contribuenti and Luoghi.
namespace TaxpayerStore {

// The name shown beside a code: for a 16-character code the surname, one blank and the first
// name; for any other code the company name.
QString displayName(const QString& code, const QString& surname, const QString& name, const QString& company);

// Every taxpayer in code order, its name beside it; the failure when the registry cannot be read.
platform::Result<std::vector<RegistryRow>> rows(platform::Database& db);

// The taxpayer whose code is `code` with its places in stored order; nothing when no row has
// that code, the failure when it or its places cannot be read. Reads only.
platform::Result<std::optional<StoredTaxpayer>> load(platform::Database& db, const QString& code);

struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Refused;
    qint64 id = 0; // the taxpayer's row id once saved
};

// Writes a new taxpayer and its places. All or nothing; the failure when the taxpayer written
// cannot be read back.
platform::Result<SaveResult> insert(platform::Database& db, const TaxpayerRecord& record);

// Rewrites the taxpayer whose code was `originalCode` in place (same row id, also when its
// code changes) and replaces all its places. All or nothing: Gone when no taxpayer has that code
// any more, Refused when the registry refuses the write (a code already taken...), the failure of
// the read when it cannot be read (another program holding the registry locked, among others);
// nothing is written then, no place either.
platform::Result<SaveResult> update(platform::Database& db, const QString& originalCode, const TaxpayerRecord& record);

// Deletes the taxpayer with the code and all its places in one commit, so that a failure
// leaves both as they were; the failure when the taxpayer cannot be read.
platform::Result<RemoveOutcome> remove(platform::Database& db, const QString& code);

} // namespace TaxpayerStore
