#include "app/App.h"

#include "app/MenuBar1.h"
#include "common/FileFault.h"
#include "platform/Dialogs.h"
#include "platform/Frame.h"
#include "registries/RegistrySchema.h"

using namespace Qt::StringLiterals;

namespace {
App* g_app = nullptr;
} // namespace

App::App(platform::ProgramFolder folder) : m_folder(std::move(folder)) {}

App::~App()
{
    if (g_app == this)
        g_app = nullptr;
}

App& App::instance() { return *g_app; }

bool App::exists() { return g_app != nullptr; }

void App::registerInstance() { g_app = this; }

void App::Event_Open()
{
    MenuBar1::instance()->closeItem(UntitledSeparator());
    platform::Frame::instance()->maximize();

    if (!openRegistry(dbContrib, QStringLiteral("Contribuenti.rsd"), &App::CreateDatabaseFileContrib,
                      &App::DisplayDatabaseErrorContrib))
        return;
    openRegistry(dbInterm, QStringLiteral("Intermediari.rsd"), &App::CreateDatabaseFileIntermed,
                 &App::DisplayDatabaseErrorInterm);
}

bool App::openRegistry(std::unique_ptr<platform::Database>& db, const QString& fileName,
                       bool (App::*create)(), void (App::*displayError)(bool))
{
    db = std::make_unique<platform::Database>();
    db->setDatabaseFile(m_folder.child(fileName));
    if (platform::fileExists(db->databaseFile())) {
        if (!db->connect()) {
            (this->*displayError)(false);
            platform::Frame::instance()->quit();
            return false;
        }
        return true;
    }
    return (this->*create)();
}

void App::Event_Close()
{
    if (dbContrib)
        dbContrib->close();
    if (dbInterm)
        dbInterm->close();
}

bool App::CreateDatabaseFileContrib()
{
    return createDatabaseFile(*dbContrib, RegistrySchema::taxpayerTables(), files::FileRole::TaxpayerRegistry);
}

bool App::CreateDatabaseFileIntermed()
{
    return createDatabaseFile(*dbInterm, RegistrySchema::intermediaryTables(), files::FileRole::IntermediaryRegistry);
}

bool App::createDatabaseFile(platform::Database& db, const QStringList& statements, files::FileRole role)
{
    if (!db.createDatabaseFile()) {
        // What lies beside the new file under a name SQLite keeps for its own (a text by the log's
        // name, say) is named, with what to do about it.
        const QString refused = db.refusal() ? u"\n\n"_s + files::faultMessage(files::openFault(db, role)) : QString();
        platform::Dialogs::message(u"Database Error\n\nThere was an error when creating the database."_s + refused);
        platform::Frame::instance()->quit();
        return false;
    }
    // The outcome of each statement is not looked at: a registry without a table shows up
    // later, in the windows that query it.
    for (const QString& statement : statements)
        db.execute(statement);
    return true;
}

void App::displayDatabaseError(platform::Database* db, files::FileRole role, bool rollback)
{
    if (!db)
        return;
    // A registry that SQLite finds damaged or no database, or that is no file at all, is told in
    // the program's words; any other failure in the database's own.
    const files::FileFault fault = files::openFault(*db, role);
    platform::Dialogs::message(fault.kind == files::FileFault::Kind::CannotOpen
                                   ? platform::databaseErrorText(*db)
                                   : files::faultMessage(fault));
    if (rollback)
        db->rollback();
}

void App::DisplayDatabaseErrorContrib(bool rollback)
{
    displayDatabaseError(dbContrib.get(), files::FileRole::TaxpayerRegistry, rollback);
}

void App::DisplayDatabaseErrorInterm(bool rollback)
{
    displayDatabaseError(dbInterm.get(), files::FileRole::IntermediaryRegistry, rollback);
}
