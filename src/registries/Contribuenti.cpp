#include "registries/Contribuenti.h"

#include "app/App.h"
#include "platform/ListBox.h"
#include "registries/SchedaContribuenti.h"
#include "registries/TaxpayerStore.h"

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

std::vector<RegistryRow> Contribuenti::leggiRighe() { return TaxpayerStore::rows(*App::instance().dbContrib); }

void Contribuenti::eliminaRecord(const QString& codice) { TaxpayerStore::remove(*App::instance().dbContrib, codice); }

void Contribuenti::mostraScheda() { SchedaContribuenti::instance()->Show(); }
