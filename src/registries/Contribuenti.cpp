#include "registries/Contribuenti.h"

#include "app/App.h"
#include "platform/Database.h"
#include "platform/ListBox.h"
#include "registries/SchedaContribuenti.h"

namespace ContribuentiElenco {

QString nomeMostrato(const QString& codFisc, const QString& cognome, const QString& nome,
                     const QString& denominazione)
{
    if (codFisc.size() == 16)
        return cognome + QLatin1Char(' ') + nome;
    return denominazione;
}

std::vector<RegistryRow> righe(platform::Database& db)
{
    std::vector<RegistryRow> result;
    auto rs = db.select(QStringLiteral("SELECT CodFisc,Cognome,Nome,Denominazione from Contribuenti ORDER BY CodFisc"));
    if (!rs)
        return result;
    for (; !rs->eof(); rs->moveNext()) {
        const QString codFisc = rs->fieldText(QStringLiteral("CodFisc"));
        result.push_back({codFisc, nomeMostrato(codFisc, rs->fieldText(QStringLiteral("Cognome")),
                                                rs->fieldText(QStringLiteral("Nome")),
                                                rs->fieldText(QStringLiteral("Denominazione")))});
    }
    return result;
}

bool elimina(platform::Database& db, const QString& codice)
{
    auto rs = db.select(QStringLiteral("SELECT ROWID,* from Contribuenti WHERE CodFisc=?"), {codice});
    if (!rs || rs->eof())
        return false;
    // Places name their taxpayer by its row id written as decimal text.
    const QString idContrib = QString::number(rs->fieldInteger(QStringLiteral("ROWID")));
    platform::TransactionGuard transaction(db);
    if (!rs->deleteRecord(QStringLiteral("Contribuenti")))
        return false;
    if (!db.execute(QStringLiteral("DELETE FROM Luoghi WHERE IDContrib=?"), {idContrib}))
        return false;
    return transaction.commit();
}

} // namespace ContribuentiElenco

Contribuenti* Contribuenti::instance() { return platform::instanceOf<Contribuenti>(); }

Contribuenti::Contribuenti()
    : RegistryList({QStringLiteral("Contribuenti"), QStringLiteral("lbContrib"),
                    {QStringLiteral("Codice Fiscale"), QStringLiteral("Cognome e nome oppure Denominazione")},
                    QStringLiteral("Sei sicuro di voler eliminare il Contribuente "),
                    &App::ContribuentiModifica, &App::ContribuentiCF})
{
    lbContrib = lista();
    connect(lbContrib, &platform::ListBox::Change, this, &Contribuenti::lbContrib_Change);
    connect(lbContrib, &platform::ListBox::DoubleClick, this, &Contribuenti::lbContrib_DoubleClick);
}

void Contribuenti::lbContrib_Change() { selezioneCambiata(); }

void Contribuenti::lbContrib_DoubleClick() { doppioClic(); }

std::vector<RegistryRow> Contribuenti::leggiRighe() { return ContribuentiElenco::righe(*App::instance().dbContrib); }

void Contribuenti::eliminaRecord(const QString& codice) { ContribuentiElenco::elimina(*App::instance().dbContrib, codice); }

void Contribuenti::mostraScheda() { SchedaContribuenti::instance()->Show(); }
