#pragma once

#include "platform/Database.h"
#include "platform/Files.h"

#include <QString>

#include <memory>

namespace files {
enum class FileRole;
}

// The application object: the state that every window shares, the two registry databases
// and the menu commands. Exactly one exists while the program runs, reached through
// App::instance().
class App {
public:
    explicit App(platform::ProgramFolder folder);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    static App& instance();
    static bool exists();
    // Makes this object the one that App::instance() returns (the last step of its creation).
    void registerInstance();

    // Hand-over between each registry list and its form.
    bool ContribuentiModifica = false;
    QString ContribuentiCF;
    QString IntermediariCF;
    bool IntermediariModifica = false;
    // The communication archive in use (a file path; it may not exist yet).
    QString Archiviocorrente;
    // The registries, opened by Event_Open and kept for the whole run.
    std::unique_ptr<platform::Database> dbContrib;
    std::unique_ptr<platform::Database> dbInterm;
    // Taxpayer, month (0 = January) and year of the archive in use.
    QString CodFisc;
    int mese = 0;
    int anno = 0;

    void Event_Open();
    void Event_Close();

    // Menu commands; the result is not used by anyone.
    bool ArchivioContribuenti_Action();
    bool ArchivioIntermediari_Action();
    bool ComunicazioniNuova_Action();
    bool ComunicazioniApri_Action();
    bool ComunicazioniEsporta_Action();
    bool ArchivioInfosuQuorvel_Action();
    bool HelpQuorvelLeggimi_Action();
    // Binds the commands to their menu items by name.
    void AddMenuHandlers();

    void DisplayDatabaseErrorContrib(bool rollback);
    void DisplayDatabaseErrorInterm(bool rollback);

    const platform::ProgramFolder& programFolder() const { return m_folder; }

private:
    // False when the registry could not be opened or created (the quit is then under way).
    bool openRegistry(std::unique_ptr<platform::Database>& db, const QString& fileName,
                      bool (App::*create)(), void (App::*displayError)(bool));
    bool CreateDatabaseFileContrib();
    bool CreateDatabaseFileIntermed();
    bool createDatabaseFile(platform::Database& db, const QStringList& statements, files::FileRole role);
    void displayDatabaseError(platform::Database* db, files::FileRole role, bool rollback);

    platform::ProgramFolder m_folder;
};
