#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace platform {
class Database;
}

// A taxpayer as the taxpayer form shows it, with the checks and the registry reads and writes
// behind the form. No widgets here: the form copies its controls in and out.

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

// The taxpayer whose code is `code` with its places in stored order; nothing when no row has
// that code. Reads only.
std::optional<StoredTaxpayer> loadTaxpayer(platform::Database& db, const QString& code);

enum class TaxpayerSave {
    Saved,   // the taxpayer and all its places are written
    Refused, // nothing is written: the code is taken or the registry refused a write
    Gone,    // nothing is written: the taxpayer to change is no longer in the registry
};

struct TaxpayerSaveResult {
    TaxpayerSave outcome = TaxpayerSave::Refused;
    qint64 id = 0; // the taxpayer's row id once saved
};

// Writes a new taxpayer and its places. All or nothing.
TaxpayerSaveResult insertTaxpayer(platform::Database& db, const TaxpayerRecord& record);

// Rewrites the taxpayer whose code was `originalCode` in place (same row id, also when its
// code changes) and replaces all its places. All or nothing.
TaxpayerSaveResult updateTaxpayer(platform::Database& db, const QString& originalCode, const TaxpayerRecord& record);
