// The menu commands of the application object and their binding to the menu items.

#include "app/App.h"
#include "app/Info.h"
#include "app/MenuBar1.h"
#include "platform/Desktop.h"
#include "registries/Contribuenti.h"
#include "registries/Intermediari.h"

void App::AddMenuHandlers()
{
    MenuBar1* bar = MenuBar1::instance();
    bar->bind(QStringLiteral("ArchivioContribuenti"), [this] { return ArchivioContribuenti_Action(); });
    bar->bind(QStringLiteral("ArchivioIntermediari"), [this] { return ArchivioIntermediari_Action(); });
    bar->bind(QStringLiteral("ArchivioInfosuQuorvel"), [this] { return ArchivioInfosuQuorvel_Action(); });
    bar->bind(QStringLiteral("HelpQuorvelLeggimi"), [this] { return HelpQuorvelLeggimi_Action(); });
}

bool App::ArchivioContribuenti_Action()
{
    Contribuenti::instance()->Show();
    return false;
}

bool App::ArchivioIntermediari_Action()
{
    Intermediari::instance()->Show();
    return false;
}

bool App::ArchivioInfosuQuorvel_Action()
{
    Info::instance()->Show();
    return true;
}

bool App::HelpQuorvelLeggimi_Action()
{
    const QString readme = m_folder.child(QStringLiteral("Quorvel Leggimi!.rtf"));
    if (platform::fileExists(readme))
        platform::Desktop::openDocument(readme);
    return false;
}
