/*
 * Greys out the five commands that open working windows, skipping any item the bar does not have.
 */
#include "app/WorkingWindow.h"

#include "app/MenuBar1.h"

#include <QAction>

void WorkingWindow::Event_EnableMenuItems()
{
    for (platform::MenuItem* item : {ArchivioContribuenti(), ArchivioIntermediari(), ComunicazioniNuova(),
                                     ComunicazioniApri(), ComunicazioniEsporta()})
        if (item)
            item->setEnabled(false);
}
