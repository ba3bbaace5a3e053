/*
 * Builds taxpayer fixtures for the registry tests and the helpers that write, list and reload
 * them. seed writes straight into the Contribuenti and Luoghi tables that createRegistryTables
 * makes, so those tables must exist first. dump and placesOf read the same tables back as text,
 * while loadedTaxpayer reads through TaxpayerStore.
 */
#include "TaxpayerTestData.h"

#include "common/Module1.h"
#include "platform/Database.h"
#include "registries/RegistrySchema.h"

#include <gtest/gtest.h>

namespace taxpayertest {

namespace {

// Completes a code with the one last character that the check accepts.
QString completed(const QString& body, const QString& candidates, bool (*check)(const QString&))
{
    // Tries the candidates in their order and keeps the first whose addition makes check accept
    // the code; when none does, the result is an empty QString.
    for (QChar c : candidates)
        if (check(body + c))
            return body + c;
    return {};
}

QString letters() { return QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"); }
QString digits() { return QStringLiteral("0123456789"); }

} // namespace

// Each body lacks only its last character, which Module1's own check picks, so the code is
// accepted by that check.
QString personCode() { return completed(QStringLiteral("RSSMRA85T10A562"), letters(), Module1::ControllaCF); }
QString otherPersonCode() { return completed(QStringLiteral("VRDLGU70A41H501"), letters(), Module1::ControllaCF); }
QString companyCode() { return completed(QStringLiteral("1234567890"), digits(), Module1::ControllaPIVA); }
QString otherCompanyCode() { return completed(QStringLiteral("0761234056"), digits(), Module1::ControllaPIVA); }

void createRegistryTables(platform::Database& db)
{
    for (const QString& statement : RegistrySchema::taxpayerTables())
        db.execute(statement);
}

// Identified by REA number, with numProvCCIAA left at its default; provisionalPlace does the
// reverse, leaving numREA, progrREA and assIdREA unset.
TaxpayerPlace reaPlace(const QString& comune)
{
    TaxpayerPlace p;
    p.provCCIAA = QStringLiteral("RM");
    p.numREA = QStringLiteral("123456");
    p.progrREA = QStringLiteral("1");
    p.assIdREA = true;
    p.comune = comune;
    p.prov = QStringLiteral("RM");
    p.indirizzo = QStringLiteral("VIA ROMA 1");
    p.ventilaz = true;
    return p;
}

TaxpayerPlace provisionalPlace(const QString& comune)
{
    TaxpayerPlace p;
    p.provCCIAA = QStringLiteral("MI");
    p.numProvCCIAA = QStringLiteral("PROV77");
    p.comune = comune;
    p.prov = QStringLiteral("MI");
    p.indirizzo = QStringLiteral("CORSO COMO 2");
    p.eccez = true;
    return p;
}

// Only the person fields are set: denominazione, comunePNF and provPNF stay at their defaults, the
// reverse of validCompany. The places take the header's default comuni, ROMA and MILANO.
TaxpayerRecord validPerson()
{
    TaxpayerRecord r;
    r.codFisc = personCode();
    r.cognome = QStringLiteral("ROSSI");
    r.nome = QStringLiteral("MARIO");
    r.sessoRow = 1;
    r.sesso = QStringLiteral("M");
    r.dataNascita = QStringLiteral("10/12/1985");
    r.comunePF = QStringLiteral("CANTÙ");
    r.provPF = QStringLiteral("CO");
    r.luoghi = {reaPlace(), provisionalPlace()};
    return r;
}

TaxpayerRecord validCompany()
{
    TaxpayerRecord r;
    r.codFisc = companyCode();
    r.denominazione = QStringLiteral("ALFA S.P.A.");
    r.comunePNF = QStringLiteral("TORINO");
    r.provPNF = QStringLiteral("TO");
    r.luoghi = {reaPlace(), provisionalPlace()};
    return r;
}

qint64 seed(platform::Database& db, const TaxpayerRecord& r)
{
    // The values are positional, in the table's column order, so a change to the Contribuenti
    // columns must be mirrored here.
    db.execute(QStringLiteral("INSERT INTO Contribuenti VALUES (?,?,?,?,?,?,?,?,?,?)"),
               {r.codFisc, r.cognome, r.nome, r.sesso, r.dataNascita, r.comunePF, r.provPF, r.denominazione,
                r.comunePNF, r.provPNF});
    // Read before the place inserts, each of which would move lastRowId on to its own row.
    const qint64 id = db.lastRowId();
    // Flags go in as the texts True and False: reaPlace's assIdREA becomes True.
    const auto text = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
    for (const TaxpayerPlace& p : r.luoghi)
        db.execute(QStringLiteral("INSERT INTO Luoghi VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
                   {QString::number(id), p.provCCIAA, p.numREA, p.progrREA, text(p.assIdREA), p.numProvCCIAA,
                    p.comune, p.prov, p.indirizzo, text(p.eccez), text(p.ventilaz)});
    // A single commit after all the inserts, so the taxpayer and its places are committed
    // together.
    db.commit();
    return id;
}

QStringList dump(platform::Database& db)
{
    QStringList lines;
    // Ordering by ROWID keeps insertion order, so equal registries give equal lists.
    auto t = db.select(QStringLiteral("SELECT ROWID AS id, * FROM Contribuenti ORDER BY ROWID"));
    // A failed select gives a null result and adds no line.
    for (; t && !t->eof(); t->moveNext()) {
        QStringList cols{t->fieldText(QStringLiteral("id"))};
        for (const char* c : {"CodFisc", "Cognome", "Nome", "Sesso", "DataNascita", "ComunePF", "ProvPF",
                              "Denominazione", "ComunePNF", "ProvPNF"})
            cols << t->fieldText(QString::fromLatin1(c));
        lines << QStringLiteral("C ") + cols.join(QLatin1Char('|'));
    }
    // A place contributes only its row id and owner: the third place row of taxpayer 1 gives "L
    // 3|1".
    auto p = db.select(QStringLiteral("SELECT ROWID AS id, IDContrib FROM Luoghi ORDER BY ROWID"));
    for (; p && !p->eof(); p->moveNext())
        lines << QStringLiteral("L ") + p->fieldText(QStringLiteral("id")) + QLatin1Char('|')
                     + p->fieldText(QStringLiteral("IDContrib"));
    return lines;
}

QStringList placesOf(platform::Database& db, qint64 id)
{
    QStringList lines;
    auto p = db.select(QStringLiteral("SELECT * FROM Luoghi WHERE IDContrib = ? ORDER BY ROWID"), {QString::number(id)});
    for (; p && !p->eof(); p->moveNext()) {
        QStringList cols;
        for (const char* c : {"IDContrib", "ProvCCIAA", "NumREA", "ProgrREA", "AssIDREA", "NumProvCCIAA", "Comune",
                              "Prov", "Indirizzo", "Eccez", "Ventilaz"})
            cols << p->fieldText(QString::fromLatin1(c));
        lines << cols.join(QLatin1Char('|'));
    }
    return lines;
}

std::optional<StoredTaxpayer> loadedTaxpayer(platform::Database& db, const QString& code)
{
    platform::Result<std::optional<StoredTaxpayer>> read = TaxpayerStore::load(db, code);
    // ADD_FAILURE does not stop the test; the failed read is then treated as not found.
    if (!read) {
        ADD_FAILURE() << "the taxpayer " << code.toStdString() << " could not be read: "
                      << read.failure().message.toStdString();
        return std::nullopt;
    }
    return *std::move(read);
}

} // namespace taxpayertest
