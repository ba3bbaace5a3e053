/*
 * Sets up the shared registry list for intermediaries: the constructor gives the base its names,
 * headings, deletion question, App members and file role, and forwards the list box's signals to
 * the base. The overrides read and remove through IntermediaryStore on App's intermediary
 * database, whose failures come back as Result, and bring the intermediary form forward.
 */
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
                    &App::IntermediariModifica, &App::IntermediariCF, &App::dbInterm,
                    files::FileRole::IntermediaryRegistry})
{
    // The base's list box, kept under this name; its change and double-click are passed back to
    // the base's handlers.
    lbIntermed = listBox();
    connect(lbIntermed, &platform::ListBox::Change, this, &Intermediari::lbIntermed_Change);
    connect(lbIntermed, &platform::ListBox::DoubleClick, this, &Intermediari::lbIntermed_DoubleClick);
}

void Intermediari::lbIntermed_Change() { selectionChanged(); }

void Intermediari::lbIntermed_DoubleClick() { doubleClicked(); }

platform::Result<std::vector<RegistryRow>> Intermediari::readRows() { return IntermediaryStore::rows(*App::instance().dbInterm); }

platform::Result<RemoveOutcome> Intermediari::removeRecord(const QString& code)
{
    // A missing code, a refusal or a read failure all come back in the Result, for the base to
    // tell apart.
    return IntermediaryStore::remove(*App::instance().dbInterm, code);
}

void Intermediari::showForm() { SchedaIntermediari::instance()->Show(); }
