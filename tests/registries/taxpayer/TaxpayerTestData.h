#pragma once

#include "registries/TaxpayerStore.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {
class Database;
}

namespace taxpayertest {

// Valid codes: two natural persons and two companies.
QString personCode();
QString otherPersonCode();
QString companyCode();
QString otherCompanyCode();

// The registry's two tables, as the program creates them.
void createRegistryTables(platform::Database& db);

// A complete place identified by its REA number, and one by a provisional number.
TaxpayerPlace reaPlace(const QString& comune = QStringLiteral("ROMA"));
TaxpayerPlace provisionalPlace(const QString& comune = QStringLiteral("MILANO"));

// A person and a company that pass every check.
TaxpayerRecord validPerson();
TaxpayerRecord validCompany();

// Writes a taxpayer straight into the registry (committed); returns its row id.
qint64 seed(platform::Database& db, const TaxpayerRecord& record);

// The registry as text, for comparing before and after: one line per taxpayer and per place,
// with row ids.
QStringList dump(platform::Database& db);
// The places of one taxpayer id, one line each: the eleven columns joined by "|".
QStringList placesOf(platform::Database& db, qint64 id);

// The taxpayer with the code as the store loads it; nothing when no taxpayer has it. A read that
// fails fails the test, and finds nothing.
std::optional<StoredTaxpayer> loadedTaxpayer(platform::Database& db, const QString& code);

} // namespace taxpayertest
