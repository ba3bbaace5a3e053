/*
 * Sets up the shared registry list for taxpayers: the constructor gives the base its names, column
 * headings, deletion question, App members and file role, then sends the list box's change and
 * double-click to the base's handlers. The overrides read and remove through TaxpayerStore on
 * App's taxpayer database, handing back any failure as it is, and bring the taxpayer form forward.
 */
#include "registries/Contribuenti.h"

#include "app/App.h"
#include "platform/ListBox.h"
#include "registries/SchedaContribuenti.h"
#include "registries/TaxpayerStore.h"

// The open window of this class, or a new one that is created, opened and shown.
Contribuenti* Contribuenti::instance() { return platform::instanceOf<Contribuenti>(); }

Contribuenti::Contribuenti()
    : RegistryList({QStringLiteral("Contribuenti"), QStringLiteral("lbContrib"),
                    {QStringLiteral("Codice Fiscale"), QStringLiteral("Cognome e nome oppure Denominazione")},
                    QStringLiteral("Sei sicuro di voler eliminare il Contribuente "),
                    &App::ContribuentiModifica, &App::ContribuentiCF, &App::dbContrib,
                    files::FileRole::TaxpayerRegistry})
{
    lbContrib = listBox();
    connect(lbContrib, &platform::ListBox::Change, this, &Contribuenti::lbContrib_Change);
    connect(lbContrib, &platform::ListBox::DoubleClick, this, &Contribuenti::lbContrib_DoubleClick);
}

void Contribuenti::lbContrib_Change() { selectionChanged(); }

void Contribuenti::lbContrib_DoubleClick() { doubleClicked(); }

platform::Result<std::vector<RegistryRow>> Contribuenti::readRows() { return TaxpayerStore::rows(*App::instance().dbContrib); }

platform::Result<RemoveOutcome> Contribuenti::removeRecord(const QString& code)
{
    return TaxpayerStore::remove(*App::instance().dbContrib, code);
}

void Contribuenti::showForm() { SchedaContribuenti::instance()->Show(); }
