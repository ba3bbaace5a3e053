// The menu commands of the application object and their binding to the menu items.

#include "app/App.h"
#include "app/FileTypes1.h"
#include "app/Info.h"
#include "app/MenuBar1.h"
#include "communication/Archive.h"
#include "communication/ArchiveCheck.h"
#include "communication/Comunicazione.h"
#include "communication/CreaComunicazione.h"
#include "communication/Month.h"
#include "export/Esporta.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "registries/Contribuenti.h"
#include "registries/Intermediari.h"

#include <QDir>

void App::AddMenuHandlers()
{
    MenuBar1* bar = MenuBar1::instance();
    bar->bind(QStringLiteral("ArchivioContribuenti"), [this] { return ArchivioContribuenti_Action(); });
    bar->bind(QStringLiteral("ArchivioIntermediari"), [this] { return ArchivioIntermediari_Action(); });
    bar->bind(QStringLiteral("ComunicazioniNuova"), [this] { return ComunicazioniNuova_Action(); });
    bar->bind(QStringLiteral("ComunicazioniApri"), [this] { return ComunicazioniApri_Action(); });
    bar->bind(QStringLiteral("ComunicazioniEsporta"), [this] { return ComunicazioniEsporta_Action(); });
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

bool App::ComunicazioniNuova_Action()
{
    // A window that found no taxpayer has closed itself already: Show leaves it closed.
    CreaComunicazione::instance()->Show();
    return false;
}

bool App::ComunicazioniApri_Action()
{
    if (!Comunicazione::noneOpen())
        return false;
    const QString file = platform::Dialogs::openFile(FileTypes1::DBase());
    if (file.isEmpty())
        return false;
    // The editor takes the taxpayer and the period from the application object: read them from
    // the archive's header row first, through a connection of our own, for reading only. An
    // archive that is damaged, was not written by this program or is no file at all is refused by
    // name, as are registries the editor could not read. A save that was cut short is first taken
    // back to the last save that ended, as any connection that may write takes it back (the
    // editor's would): the archive's file and its journal are then changed, also when the archive
    // is refused afterwards (a journal damaged too leaves a damaged archive). Any other refused
    // archive is left exactly as it was, and so are the files beside it.
    communication::Archive archive(file);
    std::optional<files::FileFault> fault = archive.openForReading();
    if (!fault)
        fault = communication::checkRegistries(*dbContrib, *dbInterm);
    if (fault) {
        platform::Dialogs::message(files::faultMessage(*fault));
        return false;
    }
    const platform::Result<std::optional<communication::StoredHeader>> read = archive.readHeader();
    if (!read) {
        platform::Dialogs::message(platform::databaseErrorText(read.failure().code, read.failure().message, file));
        return false;
    }
    archive.close();
    const std::optional<communication::StoredHeader>& header = *read;
    if (!header) {
        // Without its header the archive does not say whose it is: the editor would work on it
        // under the taxpayer and month of the last communication opened. "Nuova" asks for them.
        platform::Dialogs::message(QStringLiteral("L'archivio ") + QDir::toNativeSeparators(file)
                                   + QStringLiteral(" non contiene ancora i dati generali della comunicazione, "
                                                    "quindi non dice di quale contribuente e periodo sia: non può "
                                                    "essere aperto così. Per riprenderlo con i corrispettivi già "
                                                    "salvati, scegliere «Nuova», il suo contribuente e il suo "
                                                    "periodo, e poi questo file."));
        return false;
    }
    Archiviocorrente = file;
    CodFisc = header->taxpayerCode;
    mese = header->data.month;
    anno = communication::yearNumber(header->data.year);
    Comunicazione::instance()->Show();
    return false;
}

bool App::ComunicazioniEsporta_Action()
{
    Esporta::instance()->Show();
    return false;
}
