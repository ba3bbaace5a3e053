#include "registries/Intermediari.h"

#include "app/App.h"
#include "platform/ListBox.h"
#include "registries/IntermediaryStore.h"
#include "registries/SchedaIntermediari.h"

Intermediari* Intermediari::instance() { return platform::instanceOf<Intermediari>(); }

Intermediari::Intermediari()
    : RegistryList({QStringLiteral("Intermediari"), QStringLiteral("lbIntermed"),
                    {QStringLiteral("Codice Fiscale"), QStringLiteral("Numero di iscrizione all'albo del C.A.F.")},
                    QStringLiteral("Sei sicuro di voler eliminare l'intermediario "),
                    &App::IntermediariModifica, &App::IntermediariCF})
{
    lbIntermed = lista();
    connect(lbIntermed, &platform::ListBox::Change, this, &Intermediari::lbIntermed_Change);
    connect(lbIntermed, &platform::ListBox::DoubleClick, this, &Intermediari::lbIntermed_DoubleClick);
}

void Intermediari::lbIntermed_Change() { selezioneCambiata(); }

void Intermediari::lbIntermed_DoubleClick() { doppioClic(); }

std::vector<RegistryRow> Intermediari::leggiRighe() { return IntermediaryStore::rows(*App::instance().dbInterm); }

void Intermediari::eliminaRecord(const QString& codice) { IntermediaryStore::remove(*App::instance().dbInterm, codice); }

void Intermediari::mostraScheda() { SchedaIntermediari::instance()->Show(); }
