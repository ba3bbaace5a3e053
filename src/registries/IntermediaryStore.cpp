#include "registries/IntermediaryStore.h"

#include "platform/Database.h"

namespace IntermediaryStore {

namespace {
const QString kTable = QStringLiteral("Intermediari");
} // namespace

platform::Result<std::vector<RegistryRow>> rows(platform::Database& db)
{
    std::vector<RegistryRow> result;
    auto rs = db.read(QStringLiteral("SELECT * from Intermediari ORDER BY CodFisc"));
    if (!rs)
        return db.failure();
    const int codFisc = rs->column(u"CodFisc");
    const int numero = rs->column(u"Numero");
    // The query takes every column: a registry whose table lacks Numero lists empty numbers.
    while (rs->next())
        result.push_back({rs->text(codFisc), numero < 0 ? QString() : rs->text(numero)});
    if (rs->failed())
        return db.failure();
    return result;
}

platform::Result<std::optional<IntermediaryRecord>> load(platform::Database& db, const QString& code)
{
    auto rs = db.select(QStringLiteral("SELECT * from Intermediari WHERE CodFisc=?"), {code});
    if (!rs)
        return db.failure();
    if (rs->eof())
        return std::optional<IntermediaryRecord>();
    return std::optional(
        IntermediaryRecord{rs->fieldText(QStringLiteral("CodFisc")), rs->fieldText(QStringLiteral("Numero"))});
}

platform::Result<RemoveOutcome> remove(platform::Database& db, const QString& code)
{
    auto rs = db.select(QStringLiteral("SELECT ROWID,* from Intermediari WHERE CodFisc=?"), {code});
    if (!rs)
        return db.failure();
    if (rs->eof())
        return RemoveOutcome::Gone;
    platform::TransactionGuard transaction(db);
    if (!rs->deleteRecord(kTable) || !transaction.commit())
        return RemoveOutcome::Refused;
    return RemoveOutcome::Removed;
}

SaveOutcome insert(platform::Database& db, const IntermediaryRecord& data)
{
    platform::DatabaseRecord record;
    record.column(QStringLiteral("CodFisc"), data.codFisc);
    record.column(QStringLiteral("Numero"), data.numero);
    platform::TransactionGuard transaction(db);
    if (!db.insertRecord(kTable, record) || db.error())
        return SaveOutcome::Refused;
    return transaction.commit() ? SaveOutcome::Saved : SaveOutcome::Refused;
}

platform::Result<SaveOutcome> update(platform::Database& db, const QString& code, const IntermediaryRecord& data)
{
    // The write lock before the look for the intermediary: no other program can delete it, or put
    // another row in its place, between the look and the write. Without the lock (another program
    // holds the registry) the intermediary cannot be looked at: told as the read it stops.
    if (!db.beginImmediate())
        return db.failure();
    platform::TransactionGuard transaction(db);
    auto rs = db.select(QStringLiteral("SELECT ROWID,* from Intermediari WHERE CodFisc=?"), {code});
    if (!rs)
        return db.failure();
    if (rs->eof())
        return SaveOutcome::Gone;
    rs->setField(QStringLiteral("CodFisc"), data.codFisc);
    rs->setField(QStringLiteral("Numero"), data.numero);
    if (!rs->update(kTable) || db.error())
        return SaveOutcome::Refused;
    return transaction.commit() ? SaveOutcome::Saved : SaveOutcome::Refused;
}

} // namespace IntermediaryStore
