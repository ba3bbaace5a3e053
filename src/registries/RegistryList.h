#pragma once

#include "app/WorkingWindow.h"
#include "common/FileFault.h"
#include "platform/Result.h"
#include "registries/RegistryRow.h"
#include "registries/SaveOutcome.h"

#include <QStringList>

#include <memory>
#include <vector>

class App;
class QPushButton;

namespace platform {
class ListBox;
}

// What tells one registry list from the other: its window, its list and the application
// properties through which it hands the chosen record over to its form.
struct RegistryListDesign {
    QString title;
    QString listName;
    QStringList headings;
    // The confirmation before a deletion; the code follows it directly.
    QString deletePrompt;
    // The form opens the chosen record (true) or a new one (false).
    bool App::*editsExisting;
    // The code of the record chosen by "Apri" or "Elimina...".
    QString App::*code;
    // The registry's open connection, and which registry it is, to tell what it failed to do.
    std::unique_ptr<platform::Database> App::*registry;
    files::FileRole role;
};

// A list of the records of one registry by code, with "Elimina...", "Apri" and "Nuovo".
// It keeps no data of its own: every activation reloads it from the registry, and after a
// reload no row is selected. The form is reached only through its single instance, after the
// chosen record has been handed over through the application object.
//
// A registry that cannot be read is never shown as one without records: the list tells why and
// closes, so that no one starts typing in again records that are there.
class RegistryList : public WorkingWindow {
    Q_OBJECT
public:
    QPushButton* pbElimina;
    QPushButton* pbApri;
    QPushButton* pbNuovo;

    void pbElimina_Action();
    void pbApri_Action();
    void pbNuovo_Action();
    void AggiornaLBox();

protected:
    explicit RegistryList(const RegistryListDesign& design);

    platform::ListBox* listBox() const { return m_list; }
    // The list's selection changed / it was double-clicked.
    void selectionChanged();
    void doubleClicked();

    void Event_Activate() override;

    // The registry's rows in list order; the failure when the registry cannot be read.
    virtual platform::Result<std::vector<RegistryRow>> readRows() = 0;
    // Deletes the record with this code, all of it or nothing; the failure when it cannot be read.
    virtual platform::Result<RemoveOutcome> removeRecord(const QString& code) = 0;
    // Shows the form through its single instance.
    virtual void showForm() = 0;

private:
    QString selectedCode() const;
    platform::Database& registry() const;

    platform::ListBox* m_list;
    RegistryListDesign m_design;
};
