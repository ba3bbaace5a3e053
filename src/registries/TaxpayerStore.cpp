/*
 * Checks a taxpayer record and reads and writes the taxpayer registry's two tables, Contribuenti
 * and Luoghi. Each Luoghi row names its taxpayer in IDContrib, the taxpayer's ROWID written as
 * decimal text. checkTaxpayer validates a record and empties the fields that do not apply before
 * it is saved. The TaxpayerStore functions list, load, insert, update in place and remove
 * taxpayers; each write runs under a TransactionGuard, so the taxpayer row and its places change
 * together or not at all. A code of exactly 16 characters marks a person everywhere here; any
 * other code that passes the registry check is handled as a company.
 */
#include "registries/TaxpayerStore.h"

#include "registries/RegistryRules.h"
#include "platform/Database.h"
#include "platform/Dates.h"

namespace {

// Length of a person's code. Any other accepted length takes the company branch, both in
// checkTaxpayer and in displayName.
constexpr int kPersonCode = 16;

// Place flags are stored as text. load reads them back by comparing with "True", so any other
// stored text, the empty one included, reads as false.
QString boolText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

// The first failing check of one place, n counted from 1; empties the cells that do not
// apply to the way the place is identified before its address is looked at.
QString checkPlace(TaxpayerPlace& place, int n)
{
    // The 1-based row number goes at the end of every message, so the user can find the failing
    // row of the grid.
    const QString row = QString::number(n);
    // A province shorter than two characters counts as missing, so a single letter fails just as
    // an empty cell does.
    if (place.provCCIAA.size() < 2)
        return QStringLiteral("Non è stata indicata la provincia della CCIAA dell'attività al rigo ") + row;
    // A place is identified either by REA number and progressive, or by a provisional CCIAA
    // number. The cells of the other way are emptied only after the chosen way passes, so only one
    // kind of identification is ever saved.
    if (place.assIdREA) {
        if (place.numREA.isEmpty() || place.progrREA.isEmpty())
            return QStringLiteral("Non è stato indicato il numero e/o il progressivo REA dell'attività al rigo ") + row;
        place.numProvCCIAA.clear();
    } else {
        if (place.numProvCCIAA.isEmpty())
            return QStringLiteral("Non è stato indicato il numero provvisorio CCIAA dell'attività al rigo ") + row;
        place.numREA.clear();
        place.progrREA.clear();
    }
    // The address is checked last, so a place that fails here already has its unused
    // identification cells emptied.
    if (place.comune.isEmpty() || place.prov.isEmpty() || place.indirizzo.isEmpty())
        return QStringLiteral("Non sono stati indicati i dati completi dell'indirizzo dell'attività al rigo ") + row;
    return {};
}

// Writes the ten taxpayer columns into a row that was read for update, so the row keeps its ROWID.
// sessoRow has no column: only the sex text is stored.
void setTaxpayerColumns(platform::RecordSet& row, const TaxpayerRecord& r)
{
    row.setField(QStringLiteral("CodFisc"), r.codFisc);
    row.setField(QStringLiteral("Cognome"), r.cognome);
    row.setField(QStringLiteral("Nome"), r.nome);
    row.setField(QStringLiteral("Sesso"), r.sesso);
    row.setField(QStringLiteral("DataNascita"), r.dataNascita);
    row.setField(QStringLiteral("ComunePF"), r.comunePF);
    row.setField(QStringLiteral("ProvPF"), r.provPF);
    row.setField(QStringLiteral("Denominazione"), r.denominazione);
    row.setField(QStringLiteral("ComunePNF"), r.comunePNF);
    row.setField(QStringLiteral("ProvPNF"), r.provPNF);
}

// Builds the same ten columns as setTaxpayerColumns, as a fresh record for insertRecord. The two
// must name the same columns, so that an insert and an update store the same fields.
platform::DatabaseRecord taxpayerRow(const TaxpayerRecord& r)
{
    platform::DatabaseRecord row;
    row.column(QStringLiteral("CodFisc"), r.codFisc);
    row.column(QStringLiteral("Cognome"), r.cognome);
    row.column(QStringLiteral("Nome"), r.nome);
    row.column(QStringLiteral("Sesso"), r.sesso);
    row.column(QStringLiteral("DataNascita"), r.dataNascita);
    row.column(QStringLiteral("ComunePF"), r.comunePF);
    row.column(QStringLiteral("ProvPF"), r.provPF);
    row.column(QStringLiteral("Denominazione"), r.denominazione);
    row.column(QStringLiteral("ComunePNF"), r.comunePNF);
    row.column(QStringLiteral("ProvPNF"), r.provPNF);
    return row;
}

// Inserts one Luoghi row per place in vector order, so the ROWID order that load sorts by follows
// the grid order. It stops at the first refused insert and returns false; the caller then leaves
// its transaction uncommitted.
bool insertPlaces(platform::Database& db, qint64 id, const TaxpayerRecord& r)
{
    const QString owner = QString::number(id);
    for (const TaxpayerPlace& p : r.luoghi) {
        platform::DatabaseRecord row;
        row.column(QStringLiteral("IDContrib"), owner);
        row.column(QStringLiteral("ProvCCIAA"), p.provCCIAA);
        row.column(QStringLiteral("NumREA"), p.numREA);
        row.column(QStringLiteral("ProgrREA"), p.progrREA);
        row.column(QStringLiteral("AssIDREA"), boolText(p.assIdREA));
        row.column(QStringLiteral("NumProvCCIAA"), p.numProvCCIAA);
        row.column(QStringLiteral("Comune"), p.comune);
        row.column(QStringLiteral("Prov"), p.prov);
        row.column(QStringLiteral("Indirizzo"), p.indirizzo);
        row.column(QStringLiteral("Eccez"), boolText(p.eccez));
        row.column(QStringLiteral("Ventilaz"), boolText(p.ventilaz));
        if (!db.insertRecord(QStringLiteral("Luoghi"), row))
            return false;
    }
    return true;
}

} // namespace

QString checkTaxpayer(TaxpayerRecord& r)
{
    // The code is checked first. With a rejected code, no other field is looked at or emptied.
    if (!isAcceptedRegistryCode(r.codFisc))
        return QStringLiteral("Errore nel Codice Fiscale");

    // Example: a 16-character code takes the person branch. A code of any other length that passed
    // the check above takes the company branch.
    const bool person = r.codFisc.size() == kPersonCode;
    if (person) {
        // A sessoRow below 1 means the blank row (0) or no selection (-1), and both are rejected.
        // A record straight from load has -1 here, so it fails until the form sets the row.
        if (r.cognome.isEmpty() || r.nome.isEmpty() || r.sessoRow < 1 || r.dataNascita.isEmpty()
            || r.comunePF.isEmpty() || r.provPF.isEmpty())
            return QStringLiteral("Errore nei dati anagrafici");
        // The date must both parse and be exactly ten characters long, so a shorter text that
        // parseDate accepts is still refused.
        if (!platform::parseDate(r.dataNascita) || r.dataNascita.size() != 10)
            return QStringLiteral("Errore nella data di nascita");
    } else {
        if (r.denominazione.isEmpty() || r.comunePNF.isEmpty() || r.provPNF.isEmpty())
            return QStringLiteral("Errore nei dati societari");
    }

    // The emptying runs only once the kind's own fields pass. On a failure above, the other kind's
    // fields survive; on a later failure in the places, they stay emptied.
    if (person) {
        r.denominazione.clear();
        r.comunePNF.clear();
        r.provPNF.clear();
    } else {
        r.cognome.clear();
        r.nome.clear();
        r.sessoRow = 0;
        r.sesso.clear();
        r.dataNascita.clear();
        r.comunePF.clear();
        r.provPF.clear();
    }

    // With no place or only one place, the per-place checks are never reached.
    if (r.luoghi.size() < 2)
        return QStringLiteral("Indicare almeno due luoghi di attività");
    // Places are checked in order, and the first failure stops the loop. Rows before the failing
    // row have their unused cells emptied; rows after it are left as they were.
    for (size_t i = 0; i < r.luoghi.size(); ++i) {
        const QString message = checkPlace(r.luoghi[i], static_cast<int>(i) + 1);
        if (!message.isEmpty())
            return message;
    }
    return {};
}

namespace TaxpayerStore {

QString displayName(const QString& code, const QString& surname, const QString& name, const QString& company)
{
    // Example: a 16-character code with surname and first name gives the two joined by one blank,
    // even when one of them is empty.
    if (code.size() == kPersonCode)
        return surname + QLatin1Char(' ') + name;
    return company;
}

platform::Result<std::vector<RegistryRow>> rows(platform::Database& db)
{
    std::vector<RegistryRow> result;
    // Reads only the four columns the list needs, already sorted by code.
    auto rs = db.read(QStringLiteral("SELECT CodFisc,Cognome,Nome,Denominazione from Contribuenti ORDER BY CodFisc"));
    // A read that cannot start returns the database's failure, not an empty list.
    if (!rs)
        return db.failure();
    // Column indexes are looked up once, before the loop over the rows.
    const int codFisc = rs->column(u"CodFisc");
    const int cognome = rs->column(u"Cognome");
    const int nome = rs->column(u"Nome");
    const int denominazione = rs->column(u"Denominazione");
    while (rs->next()) {
        QString code = rs->text(codFisc);
        QString name = displayName(code, rs->text(cognome), rs->text(nome), rs->text(denominazione));
        result.push_back({std::move(code), std::move(name)});
    }
    // A failure part-way through the rows also returns the failure, so a partial list is never
    // handed back as complete.
    if (rs->failed())
        return db.failure();
    return result;
}

platform::Result<std::optional<StoredTaxpayer>> load(platform::Database& db, const QString& code)
{
    auto row = db.select(QStringLiteral("SELECT ROWID, * FROM Contribuenti WHERE CodFisc = ?"), {code});
    if (!row)
        return db.failure();
    // A code that no row holds gives an empty optional, not a failure.
    if (row->eof())
        return std::optional<StoredTaxpayer>();
    StoredTaxpayer stored;
    TaxpayerRecord& r = stored.record;
    r.codFisc = row->fieldText(QStringLiteral("CodFisc"));
    r.cognome = row->fieldText(QStringLiteral("Cognome"));
    r.nome = row->fieldText(QStringLiteral("Nome"));
    // -1 leaves it to the caller to find which popup row matches the stored sex text.
    r.sessoRow = -1;
    r.sesso = row->fieldText(QStringLiteral("Sesso"));
    r.dataNascita = row->fieldText(QStringLiteral("DataNascita"));
    r.comunePF = row->fieldText(QStringLiteral("ComunePF"));
    r.provPF = row->fieldText(QStringLiteral("ProvPF"));
    r.denominazione = row->fieldText(QStringLiteral("Denominazione"));
    r.comunePNF = row->fieldText(QStringLiteral("ComunePNF"));
    r.provPNF = row->fieldText(QStringLiteral("ProvPNF"));
    // This ROWID is the value the Luoghi rows hold in IDContrib.
    stored.id = row->fieldInteger(QStringLiteral("ROWID"));

    // Row id order is the order in which the places were saved.
    auto places = db.select(QStringLiteral("SELECT * FROM Luoghi WHERE IDContrib = ? ORDER BY ROWID"),
                            {QString::number(stored.id)});
    // A taxpayer whose places cannot be read is not one without places.
    if (!places)
        return db.failure();
    // isTrue reads the current row of `places`, so it gives the right value only while the loop is
    // on that row.
    const auto isTrue = [&](const char* column) {
        return places->fieldText(QString::fromLatin1(column)) == QLatin1String("True");
    };
    for (; !places->eof(); places->moveNext()) {
        TaxpayerPlace p;
        p.provCCIAA = places->fieldText(QStringLiteral("ProvCCIAA"));
        p.numREA = places->fieldText(QStringLiteral("NumREA"));
        p.progrREA = places->fieldText(QStringLiteral("ProgrREA"));
        p.assIdREA = isTrue("AssIDREA");
        p.numProvCCIAA = places->fieldText(QStringLiteral("NumProvCCIAA"));
        p.comune = places->fieldText(QStringLiteral("Comune"));
        p.prov = places->fieldText(QStringLiteral("Prov"));
        p.indirizzo = places->fieldText(QStringLiteral("Indirizzo"));
        p.eccez = isTrue("Eccez");
        p.ventilaz = isTrue("Ventilaz");
        r.luoghi.push_back(p);
    }
    return std::optional(std::move(stored));
}

platform::Result<SaveResult> insert(platform::Database& db, const TaxpayerRecord& record)
{
    // One transaction: a taxpayer never stands in the registry without its places.
    platform::TransactionGuard transaction(db);
    // The result of insertRecord and db.error() are both checked. A refused insert, such as a code
    // the UNIQUE column already holds, returns the default Refused without committing.
    if (!db.insertRecord(QStringLiteral("Contribuenti"), taxpayerRow(record)) || db.error())
        return SaveResult{};
    // The new row's id is read back by its code, which the UNIQUE column makes a single row.
    auto row = db.select(QStringLiteral("SELECT ROWID FROM Contribuenti WHERE CodFisc = ?"), {record.codFisc});
    if (!row)
        return db.failure();
    // Not finding the row just written is reported as Refused, not as a failure.
    if (row->eof())
        return SaveResult{};
    const qint64 id = row->fieldInteger(QStringLiteral("ROWID"));
    // The commit is the last step. Every earlier return leaves the transaction uncommitted.
    if (!insertPlaces(db, id, record) || !transaction.commit())
        return SaveResult{};
    return SaveResult{SaveOutcome::Saved, id};
}

platform::Result<SaveResult> update(platform::Database& db, const QString& originalCode, const TaxpayerRecord& record)
{
    // One transaction: the old places go only together with the new ones coming in. Its write
    // lock comes before the look for the taxpayer, so that no other program can delete the
    // taxpayer, or put another row in its place, between the look and the write: a taxpayer found
    // gone is gone, and the row found is the row written. Without the lock (another program holds
    // the registry) the taxpayer cannot be looked at: told as the read it stops.
    if (!db.beginImmediate())
        return db.failure();
    // The guard is made only after the immediate begin succeeded, so a failed begin returns before
    // any transaction is held.
    platform::TransactionGuard transaction(db);
    auto row = db.select(QStringLiteral("SELECT ROWID, * FROM Contribuenti WHERE CodFisc = ?"), {originalCode});
    if (!row)
        return db.failure();
    // Gone carries id 0; nothing has been written.
    if (row->eof())
        return SaveResult{SaveOutcome::Gone, 0};
    const qint64 id = row->fieldInteger(QStringLiteral("ROWID"));
    // The new values go into the row just read and are written back through it. This keeps its
    // ROWID, so IDContrib links stay valid even when the code changes.
    setTaxpayerColumns(*row, record);
    if (!row->update(QStringLiteral("Contribuenti")) || db.error())
        return SaveResult{};
    // All the old places are deleted and the record's places are inserted anew, in order; no place
    // is matched up or merged by its content.
    if (!db.execute(QStringLiteral("DELETE FROM Luoghi WHERE IDContrib = ?"), {QString::number(id)}))
        return SaveResult{};
    if (!insertPlaces(db, id, record) || !transaction.commit())
        return SaveResult{};
    return SaveResult{SaveOutcome::Saved, id};
}

platform::Result<RemoveOutcome> remove(platform::Database& db, const QString& code)
{
    // The taxpayer is read before the transaction starts. A code that no row holds gives Gone
    // without opening one.
    auto rs = db.select(QStringLiteral("SELECT ROWID,* from Contribuenti WHERE CodFisc=?"), {code});
    if (!rs)
        return db.failure();
    if (rs->eof())
        return RemoveOutcome::Gone;
    // Places name their taxpayer by its row id written as decimal text.
    const QString idContrib = QString::number(rs->fieldInteger(QStringLiteral("ROWID")));
    // Both deletes and the commit must succeed, or the outcome is Refused.
    platform::TransactionGuard transaction(db);
    // The taxpayer row is deleted through the record set that read it, then its places are deleted
    // by IDContrib.
    if (!rs->deleteRecord(QStringLiteral("Contribuenti"))
        || !db.execute(QStringLiteral("DELETE FROM Luoghi WHERE IDContrib=?"), {idContrib}) || !transaction.commit())
        return RemoveOutcome::Refused;
    return RemoveOutcome::Removed;
}

} // namespace TaxpayerStore
