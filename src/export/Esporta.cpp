/*
 * Builds the export window's controls at fixed positions and wires each to its handler. The browse
 * buttons store the chosen archive and telematic file in Arch and FileTelem and show them in the
 * read-only fields. Each change of either field re-decides whether "Esporta" may be pressed, and
 * only when both hold a path. Pressing it runs the whole export in one call, feeding the status
 * line and bar through a callback. It then either closes the window or reports why it stopped and
 * resets the progress.
 */
#include "export/Esporta.h"

#include "app/App.h"
#include "app/FileTypes1.h"
#include "export/ExportDriver.h"
#include "export/ExportMessages.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// The user never types into the two paths: only the browse buttons fill them.
platform::TextField* pathField(QWidget* window, const char* name)
{
    platform::TextField* field = platform::newTextField(window, name);
    field->setReadOnly(true);
    return field;
}

} // namespace

// The constructor is private; instanceOf, a friend, is the only way the window is built.
Esporta* Esporta::instance() { return platform::instanceOf<Esporta>(); }

Esporta::Esporta() : WorkingWindow(u"Esporta"_s, 400, 252)
{
    StaticText1 = platform::newLabel(this, "StaticText1", u"Archivio da Esportare:"_s);
    StaticText1->setGeometry(20, 14, 260, 20);

    efArchivio = pathField(this, "efArchivio");
    efArchivio->setGeometry(20, 46, 260, 22);

    pbSfoglia1 = platform::newPushButton(this, "pbSfoglia1", u"Sfoglia..."_s);
    pbSfoglia1->setGeometry(300, 46, 80, 22);

    StaticText2 = platform::newLabel(this, "StaticText2", u"Nome File Telematico:"_s);
    StaticText2->setGeometry(20, 80, 260, 20);

    efFileTel = pathField(this, "efFileTel");
    efFileTel->setGeometry(20, 112, 260, 22);

    pbSfoglia2 = platform::newPushButton(this, "pbSfoglia2", u"Sfoglia..."_s);
    pbSfoglia2->setGeometry(300, 112, 80, 22);

    pbEsporta = platform::newPushButton(this, "pbEsporta", u"Esporta"_s);
    pbEsporta->setGeometry(160, 146, 80, 22);
    // Both fields start empty, so the button starts off; enableEsporta turns it on through the
    // fields' textChanged signals.
    pbEsporta->setEnabled(false);

    stStato = new platform::Label(this);
    stStato->setObjectName(u"stStato"_s);
    stStato->setGeometry(20, 180, 360, 20);

    ProgressBar1 = new platform::ProgressBar(this);
    ProgressBar1->setObjectName(u"ProgressBar1"_s);
    ProgressBar1->setGeometry(20, 212, 360, 20);

    setTabOrder(efArchivio, pbSfoglia1);
    setTabOrder(pbSfoglia1, efFileTel);
    setTabOrder(efFileTel, pbSfoglia2);
    setTabOrder(pbSfoglia2, pbEsporta);

    connect(efArchivio, &QLineEdit::textChanged, this, &Esporta::efArchivio_TextChange);
    connect(pbSfoglia1, &QPushButton::clicked, this, &Esporta::pbSfoglia1_Action);
    connect(efFileTel, &QLineEdit::textChanged, this, &Esporta::efFileTel_TextChange);
    connect(pbSfoglia2, &QPushButton::clicked, this, &Esporta::pbSfoglia2_Action);
    connect(pbEsporta, &QPushButton::clicked, this, &Esporta::pbEsporta_Action);
}

void Esporta::efArchivio_TextChange() { enableEsporta(); }

void Esporta::efFileTel_TextChange() { enableEsporta(); }

void Esporta::enableEsporta()
{
    // Tests the field texts, not Arch and FileTelem; the fields are set only from those two, so
    // both agree.
    pbEsporta->setEnabled(!efArchivio->text().isEmpty() && !efFileTel->text().isEmpty());
}

void Esporta::pbSfoglia1_Action()
{
    const QString chosen = platform::Dialogs::openFile(FileTypes1::DBase());
    // An empty name is a cancelled dialog: the earlier choice and its field stay as they were.
    if (chosen.isEmpty())
        return;
    Arch = chosen;
    // Only the shown text gets native separators; the export is given Arch as the dialog returned
    // it.
    efArchivio->setText(QDir::toNativeSeparators(Arch));
}

void Esporta::pbSfoglia2_Action()
{
    // The dialogs seam gives a name chosen without ".grd00" its extension.
    const QString chosen = platform::Dialogs::saveFile(FileTypes1::DBase2(), QString(), QString());
    if (chosen.isEmpty())
        return;
    FileTelem = chosen;
    efFileTel->setText(QDir::toNativeSeparators(FileTelem));
}

void Esporta::pbEsporta_Action()
{
    App& app = App::instance();
    // The callback runs inside this call as each record starts, so the label and bar change while
    // the window waits for the result.
    const telematic::ExportResult result = telematic::exportArchiveToFile(
        Arch, *app.dbContrib, *app.dbInterm, FileTelem, [this](const QString& status, int value) {
            stStato->setText(status);
            ProgressBar1->setValue(value);
        });
    // The taxpayer code is taken whenever the header was read, even when the export then stops.
    if (result.contrib)
        app.CodFisc = *result.contrib;

    switch (result.outcome) {
    case telematic::ExportResult::Outcome::Written:
        platform::Dialogs::message(telematic::messages::fileCreated());
        Close();
        return;
    case telematic::ExportResult::Outcome::Refused:
        // Reset before the message, so the window is back to its designed state for another try.
        clearProgress();
        platform::Dialogs::message(result.message);
        return;
    case telematic::ExportResult::Outcome::DatabaseError:
        clearProgress();
        // The archive path is passed so the database's error text names the file that failed.
        platform::Dialogs::message(platform::databaseErrorText(
            result.databaseErrorCode, result.databaseErrorMessage, Arch));
        return;
    }
}

void Esporta::clearProgress()
{
    stStato->setText(QString());
    ProgressBar1->setValue(0);
}
