#include "registries/RegistryList.h"

#include "app/App.h"
#include "platform/Dialogs.h"
#include "platform/ListBox.h"

#include <QHeaderView>
#include <QPushButton>

namespace {

QPushButton* pulsante(QWidget* parent, const QString& name, const QString& caption, int left)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(left, 249, 80, 22);
    return button;
}

} // namespace

RegistryList::RegistryList(const RegistryListDesign& design)
    : WorkingWindow(design.title, 502, 289), m_design(design)
{
    m_lista = new platform::ListBox(this);
    m_lista->setObjectName(design.listName);
    m_lista->setGeometry(20, 14, 462, 210);
    m_lista->setColumns(design.headings);
    m_lista->setColumnWidths(QStringLiteral("40%,60%"));
    m_lista->setShowGrid(false);
    m_lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lista->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_lista->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lista->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    pbElimina = pulsante(this, QStringLiteral("pbElimina"), QStringLiteral("Elimina..."), 20);
    pbNuovo = pulsante(this, QStringLiteral("pbNuovo"), QStringLiteral("Nuovo"), 211);
    pbApri = pulsante(this, QStringLiteral("pbApri"), QStringLiteral("Apri"), 402);
    pbElimina->setEnabled(false);
    pbApri->setEnabled(false);
    setDefaultButton(pbApri);

    setTabOrder(m_lista, pbElimina);
    setTabOrder(pbElimina, pbApri);
    setTabOrder(pbApri, pbNuovo);

    connect(pbElimina, &QPushButton::clicked, this, &RegistryList::pbElimina_Action);
    connect(pbApri, &QPushButton::clicked, this, &RegistryList::pbApri_Action);
    connect(pbNuovo, &QPushButton::clicked, this, &RegistryList::pbNuovo_Action);
}

void RegistryList::Event_Activate() { AggiornaLBox(); }

void RegistryList::AggiornaLBox()
{
    m_lista->deleteAllRows();
    for (const RegistryRow& riga : leggiRighe()) {
        m_lista->addRow(riga.codice);
        m_lista->setCell(m_lista->lastIndex(), 1, riga.testo);
    }
    // Emptying the list need not announce a change of selection: set the buttons here.
    selezioneCambiata();
}

void RegistryList::selezioneCambiata()
{
    const bool selezionata = m_lista->listIndex() > -1;
    pbElimina->setEnabled(selezionata);
    pbApri->setEnabled(selezionata);
}

void RegistryList::doppioClic() { pbApri->click(); }

QString RegistryList::codiceSelezionato() const { return m_lista->cell(m_lista->listIndex(), 0); }

void RegistryList::pbApri_Action()
{
    if (m_lista->listIndex() < 0)
        return;
    App& app = App::instance();
    app.*m_design.modifica = true;
    app.*m_design.codice = codiceSelezionato();
    mostraScheda();
}

void RegistryList::pbNuovo_Action()
{
    App::instance().*m_design.modifica = false;
    mostraScheda();
}

void RegistryList::pbElimina_Action()
{
    if (m_lista->listIndex() < 0)
        return;
    App& app = App::instance();
    const QString codice = codiceSelezionato();
    app.*m_design.codice = codice;
    if (!platform::Dialogs::confirmCaution(m_design.deletePrompt + codice))
        return;
    eliminaRecord(codice);
    AggiornaLBox();
}
