/*
 * Builds the new-communication window's labels, popups and buttons, fills the popups when the
 * window opens, and turns a Salva click into an open communication. The taxpayer popup comes from
 * the registry, and the window closes with a message when the registry cannot be read or yields no
 * taxpayer. The month and year popups come from monthNames and yearsUpTo. Salva reads the code,
 * the month index and the year from the popups and asks for a file. judgeChosenFile then refuses
 * it, asks about it or accepts it, and only an accepted file is written into the application
 * object before the editor is shown.
 */
#include "communication/CreaComunicazione.h"

#include "app/App.h"
#include "app/FileTypes1.h"
#include "communication/ArchiveCheck.h"
#include "communication/Comunicazione.h"
#include "communication/Month.h"
#include "communication/NewCommunication.h"
#include "communication/Registry.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

// The constructor is private: only platform::instanceOf, its friend, builds the window.
CreaComunicazione* CreaComunicazione::instance() { return platform::instanceOf<CreaComunicazione>(); }

CreaComunicazione::CreaComunicazione() : WorkingWindow(u"Crea Nuova Comunicazione"_s, 581, 139)
{
    StaticText1 = platform::newLabel(this, "StaticText1", u"Contribuente"_s);
    StaticText1->setGeometry(20, 14, 184, 20);
    pmContrib1 = platform::newPopupMenu(this, "pmContrib1");
    pmContrib1->setGeometry(216, 14, 345, 20);
    stPeriodo1 = platform::newLabel(this, "stPeriodo1", u"Periodo di riferimento"_s);
    stPeriodo1->setGeometry(20, 46, 184, 20);
    pmMese1 = platform::newPopupMenu(this, "pmMese1");
    pmMese1->setGeometry(216, 46, 108, 20);
    pmAnno1 = platform::newPopupMenu(this, "pmAnno1");
    pmAnno1->setGeometry(342, 46, 80, 20);

    PushButton1 = platform::newPushButton(this, "PushButton1", u"Annulla"_s);
    PushButton1->setGeometry(20, 99, 80, 22);
    setCancelButton(PushButton1);
    PushButton2 = platform::newPushButton(this, "PushButton2", u"Salva"_s);
    PushButton2->setGeometry(481, 99, 80, 22);
    setDefaultButton(PushButton2);

    connect(PushButton1, &QPushButton::clicked, this, &CreaComunicazione::PushButton1_Action);
    connect(PushButton2, &QPushButton::clicked, this, &CreaComunicazione::PushButton2_Action);
}

void CreaComunicazione::openControls()
{
    // The taxpayer list goes first: it may close the window with a message, and the month and year
    // lists are filled after it all the same.
    pmContrib1_Open();
    pmMese1_Open();
    pmAnno1_Open();
}

void CreaComunicazione::pmContrib1_Open()
{
    platform::Database& registry = *App::instance().dbContrib;
    const auto taxpayers = communication::allTaxpayers(registry);
    // A registry that cannot be read is not one without taxpayers.
    if (!taxpayers) {
        platform::Dialogs::message(
            files::readFailureMessage(taxpayers.failure(), files::FileRole::TaxpayerRegistry));
        Close();
        return;
    }
    for (const communication::TaxpayerEntry& taxpayer : *taxpayers)
        pmContrib1->addRow(taxpayer.text);
    // Selects the last taxpayer in code order; when no row was added, the index asked for is -1,
    // which the check below tests.
    pmContrib1->setListIndex(pmContrib1->count() - 1);
    // No taxpayer: nothing to start a communication for. Unless the registry is damaged, which
    // may keep its taxpayers from being read without an error.
    if (pmContrib1->listIndex() < 0) {
        const auto damage = communication::damageBehindMissingRow(registry, files::FileRole::TaxpayerRegistry);
        platform::Dialogs::message(damage ? files::faultMessage(*damage) : u"Non ci sono Contribuenti!"_s);
        Close();
    }
}

void CreaComunicazione::pmMese1_Open()
{
    for (const QString& month : communication::monthNames())
        pmMese1->addRow(month);
    // Index 0 is January, the index PushButton2_Action takes as the month.
    pmMese1->setListIndex(0);
}

void CreaComunicazione::pmAnno1_Open()
{
    for (const QString& year : communication::yearsUpTo(platform::Clock::today().year()))
        pmAnno1->addRow(year);
    // yearsUpTo lists newest first, so index 0 is the clock's year.
    pmAnno1->setListIndex(0);
}

void CreaComunicazione::PushButton1_Action() { Close(); }

void CreaComunicazione::PushButton2_Action()
{
    if (!Comunicazione::noneOpen())
        return;
    const QString code = communication::codeOfTaxpayerRow(pmContrib1->text());
    // The row index is the month counted from 0, as monthNames orders the popup.
    const int month = pmMese1->listIndex();
    // The year rows are decimal texts, so toInt gives the year itself.
    const int year = pmAnno1->text().toInt();

    const QString file = platform::Dialogs::saveFile(FileTypes1::DBase(), u"Crea Archivio Comunicazione"_s,
                                                     communication::suggestedArchiveName(code, month, year));
    if (file.isEmpty())
        return;
    // The editor opens an existing file as the archive it holds, under that archive's own
    // taxpayer and period: only this communication's own archive may be opened so, or one that
    // does not say yet whose it is, once the user agrees that it is this one.
    const communication::ChosenFileVerdict verdict =
        communication::judgeChosenFile(file, code, month, year, *App::instance().dbContrib);
    if (!verdict.usable()) {
        platform::Dialogs::message(verdict.refusal);
        return;
    }
    // judgeChosenFile sets a question only for an archive without its header row; declining it
    // leaves everything as it was.
    if (!verdict.question.isEmpty() && !platform::Dialogs::confirmCaution(verdict.question))
        return;

    // Only here, after every check, does the choice reach the application object; the editor is
    // shown on it, and this window closes last.
    App& app = App::instance();
    app.CodFisc = code;
    app.mese = month;
    app.anno = year;
    app.Archiviocorrente = file;
    Comunicazione::instance()->Show();
    Close();
}
