/*
 * The list window shared by the registries. The constructor builds a two-column list and three
 * buttons from a RegistryListDesign. Each activation clears the list and refills it through the
 * subclass's readRows. A selected row enables "Elimina..." and "Apri". "Apri" and "Nuovo" write
 * the edit flag, and for "Apri" the code, into the App members the design points to, then call
 * showForm. "Elimina..." hands over the code, asks for confirmation, calls removeRecord and
 * reloads when the record was removed or was already gone. When the read fails, the window closes
 * and then shows why.
 */
#include "registries/RegistryList.h"

#include "app/App.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/ListBox.h"

#include <QHeaderView>
#include <QPushButton>

namespace {

// The three buttons stand on one line below the list.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, int left)
{
    QPushButton* button = platform::newPushButton(parent, name, caption);
    // Every button sits at top 249, 25 pixels below the list's bottom edge (14 + 210 = 224). The
    // lefts 20, 211 and 402 put "Elimina..." at the list's left edge, "Nuovo" in the middle ((502
    // - 80) / 2 = 211) and "Apri" ending at the list's right edge (402 + 80 = 482 = 20 + 462).
    button->setGeometry(left, 249, 80, 22);
    return button;
}

} // namespace

RegistryList::RegistryList(const RegistryListDesign& design)
    : WorkingWindow(design.title, 502, 289), m_design(design)
{
    m_list = new platform::ListBox(this);
    m_list->setObjectName(design.listName);
    m_list->setGeometry(20, 14, 462, 210);
    m_list->setColumns(design.headings);
    // The code column takes 40% of the width and the text column 60%.
    m_list->setColumnWidths(QStringLiteral("40%,60%"));
    m_list->setShowGrid(false);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    pbElimina = button(this, "pbElimina", QStringLiteral("Elimina..."), 20);
    pbNuovo = button(this, "pbNuovo", QStringLiteral("Nuovo"), 211);
    pbApri = button(this, "pbApri", QStringLiteral("Apri"), 402);
    // Both start disabled because nothing is selected yet; selectionChanged enables them once a
    // row is chosen.
    pbElimina->setEnabled(false);
    pbApri->setEnabled(false);
    // Enter presses "Apri", so it opens the selected record.
    setDefaultButton(pbApri);

    // Tab goes list, "Elimina...", "Apri", "Nuovo", which is not the left-to-right order on
    // screen, where "Nuovo" stands in the middle.
    setTabOrder(m_list, pbElimina);
    setTabOrder(pbElimina, pbApri);
    setTabOrder(pbApri, pbNuovo);

    connect(pbElimina, &QPushButton::clicked, this, &RegistryList::pbElimina_Action);
    connect(pbApri, &QPushButton::clicked, this, &RegistryList::pbApri_Action);
    connect(pbNuovo, &QPushButton::clicked, this, &RegistryList::pbNuovo_Action);
}

// Reloading on every activation makes a save or a deletion done in a form show when the user
// returns to the list.
void RegistryList::Event_Activate() { AggiornaLBox(); }

void RegistryList::AggiornaLBox()
{
    // The list is emptied before the read, so a failed read leaves no rows from an earlier load.
    m_list->deleteAllRows();
    platform::Result<std::vector<RegistryRow>> rows = readRows();
    if (rows) {
        // The strings are moved out of the rows rather than copied, since rows is not read again
        // after the success check; column 0 takes the code and column 1 the text.
        m_list->appendRows(static_cast<int>(rows->size()), [&rows](int row, int column) {
            RegistryRow& shown = (*rows)[static_cast<size_t>(row)];
            return std::move(column == 0 ? shown.code : shown.text);
        });
    }
    // Emptying the list need not announce a change of selection: set the buttons here.
    selectionChanged();
    // On success nothing remains to do; a failed read goes on to the message below.
    if (rows)
        return;
    // Closed before the message: the list would otherwise come back to the front behind it, and
    // every activation would read and tell again.
    const QString message = files::readFailureMessage(rows.failure(), m_design.role)
        + QStringLiteral(" L'elenco non può essere mostrato.");
    Close();
    platform::Dialogs::message(message);
}

// Reaches the App member the design names and dereferences its unique_ptr, so that registry's
// connection must exist whenever this is called.
platform::Database& RegistryList::registry() const { return *(App::instance().*m_design.registry); }

void RegistryList::selectionChanged()
{
    // listIndex is -1 when no row is selected.
    const bool selezionata = m_list->listIndex() > -1;
    pbElimina->setEnabled(selezionata);
    pbApri->setEnabled(selezionata);
}

// A double-click follows the same path as pressing "Apri".
void RegistryList::doubleClicked() { pbApri->click(); }

// Column 0 of the selected row holds the record's code.
QString RegistryList::selectedCode() const { return m_list->cell(m_list->listIndex(), 0); }

void RegistryList::pbApri_Action()
{
    if (m_list->listIndex() < 0)
        return;
    App& app = App::instance();
    // The flag and the code go into App before showForm, because the form reads them from there
    // when it opens.
    app.*m_design.editsExisting = true;
    app.*m_design.code = selectedCode();
    showForm();
}

void RegistryList::pbNuovo_Action()
{
    // The code member is left as it was; the form reads it only when the flag is true.
    App::instance().*m_design.editsExisting = false;
    showForm();
}

void RegistryList::pbElimina_Action()
{
    if (m_list->listIndex() < 0)
        return;
    App& app = App::instance();
    const QString code = selectedCode();
    // The code is handed over before the confirmation, so it changes even when the user then
    // declines.
    app.*m_design.code = code;
    // The prompt is followed directly by the code, so it must supply its own trailing space or
    // punctuation.
    if (!platform::Dialogs::confirmCaution(m_design.deletePrompt + code))
        return;
    const platform::Result<RemoveOutcome> removed = removeRecord(code);
    // The record could not be read: nothing was deleted and the list is left as it is.
    if (!removed) {
        platform::Dialogs::message(files::readFailureMessage(removed.failure(), m_design.role)
                                   + QStringLiteral(" Nulla è stato eliminato."));
        return;
    }
    switch (*removed) {
    // Gone reloads too, because the selected row showed a record that is no longer in the
    // registry.
    case RemoveOutcome::Removed:
    case RemoveOutcome::Gone:
        AggiornaLBox();
        return;
    // The connection holds the error of the refused deletion, so the message is built from the
    // registry itself.
    case RemoveOutcome::Refused:
        platform::Dialogs::message(files::writeFailureMessage(registry(), m_design.role)
                                   + QStringLiteral(" Nulla è stato eliminato."));
        return;
    }
}
