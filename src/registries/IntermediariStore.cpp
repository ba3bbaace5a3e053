/*
 * Reads and writes the Intermediari table one row at a time, keyed by the code in CodFisc. Each
 * write runs under a TransactionGuard, and its outcome rests on the commit as well as on the write
 * itself. A query that fails reads the same as one that finds nothing: an empty list, no record,
 * or false.
 */
#include "registries/IntermediariStore.h"

#include "platform/Database.h"

namespace IntermediariStore {

namespace {
const QString kTabella = QStringLiteral("Intermediari");
} // namespace

std::vector<RegistryRow> righe(platform::Database& db)
{
    std::vector<RegistryRow> result;
    auto rs = db.select(QStringLiteral("SELECT * from Intermediari ORDER BY CodFisc"));
    // A failed select gives the same empty list as an empty table.
    if (!rs)
        return result;
    for (; !rs->eof(); rs->moveNext())
        result.push_back({rs->fieldText(QStringLiteral("CodFisc")), rs->fieldText(QStringLiteral("Numero"))});
    return result;
}

std::optional<Intermediario> carica(platform::Database& db, const QString& codice)
{
    auto rs = db.select(QStringLiteral("SELECT * from Intermediari WHERE CodFisc=?"), {codice});
    // A failed query and a missing code both give nullopt.
    if (!rs || rs->eof())
        return std::nullopt;
    return Intermediario{rs->fieldText(QStringLiteral("CodFisc")), rs->fieldText(QStringLiteral("Numero"))};
}

bool elimina(platform::Database& db, const QString& codice)
{
    auto rs = db.select(QStringLiteral("SELECT ROWID,* from Intermediari WHERE CodFisc=?"), {codice});
    // No row with the code returns false before any transaction is opened.
    if (!rs || rs->eof())
        return false;
    platform::TransactionGuard transaction(db);
    // A refused delete returns false before the commit.
    if (!rs->deleteRecord(kTabella))
        return false;
    return transaction.commit();
}

Esito inserisci(platform::Database& db, const Intermediario& dati)
{
    platform::DatabaseRecord record;
    record.column(QStringLiteral("CodFisc"), dati.CodFisc);
    record.column(QStringLiteral("Numero"), dati.Numero);
    platform::TransactionGuard transaction(db);
    // The insert's return value and the connection's error are both checked; either one gives
    // Rifiutato, for example when the code is already present.
    if (!db.insertRecord(kTabella, record) || db.error())
        return Esito::Rifiutato;
    return transaction.commit() ? Esito::Salvato : Esito::Rifiutato;
}

Esito aggiorna(platform::Database& db, const QString& codice, const Intermediario& dati)
{
    // The row is looked for before the transaction opens; Mancante means nothing was written.
    auto rs = db.select(QStringLiteral("SELECT ROWID,* from Intermediari WHERE CodFisc=?"), {codice});
    if (!rs || rs->eof())
        return Esito::Mancante;
    // The new code is written over the row that was read, so a change of code keeps the same row.
    rs->setField(QStringLiteral("CodFisc"), dati.CodFisc);
    rs->setField(QStringLiteral("Numero"), dati.Numero);
    platform::TransactionGuard transaction(db);
    if (!rs->update(kTabella) || db.error())
        return Esito::Rifiutato;
    return transaction.commit() ? Esito::Salvato : Esito::Rifiutato;
}

} // namespace IntermediariStore
