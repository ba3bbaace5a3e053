#include "registries/SchedaIntermediari.h"

#include "app/App.h"
#include "common/FileFault.h"
#include "common/Quoted.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "registries/IntermediaryStore.h"
#include "registries/RegistryRules.h"

#include <QLabel>
#include <QPushButton>

SchedaIntermediari* SchedaIntermediari::instance() { return platform::instanceOf<SchedaIntermediari>(); }

SchedaIntermediari::SchedaIntermediari() : WorkingWindow(QStringLiteral("Intermediari"), 375, 165)
{
    StaticText1 = new QLabel(QStringLiteral("Codice Fiscale"), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    // Narrower than the other label, so that the code field can grow to the left: at 117 pixels
    // a 16-character code does not fit in the system font.
    StaticText1->setGeometry(20, 14, 175, 20);

    StaticText2 = new QLabel(QStringLiteral("Numero di iscrizione all'albo del C.A.F.\n"), this);
    StaticText2->setObjectName(QStringLiteral("StaticText2"));
    StaticText2->setGeometry(20, 72, 206, 39);
    StaticText2->setWordWrap(true);
    StaticText2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    efCodFisc = new platform::TextField(this);
    efCodFisc->setObjectName(QStringLiteral("efCodFisc"));
    efCodFisc->setGeometry(205, 13, 150, 22);
    efCodFisc->setMask(QStringLiteral(">"));
    efCodFisc->setLimitText(16);

    efNum = new platform::TextField(this);
    efNum->setObjectName(QStringLiteral("efNum"));
    efNum->setGeometry(238, 70, 45, 22);
    efNum->setMask(QStringLiteral("99999"));
    efNum->setLimitText(5);

    pbAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    pbAnnulla->setObjectName(QStringLiteral("pbAnnulla"));
    pbAnnulla->setGeometry(20, 123, 80, 22);
    setCancelButton(pbAnnulla);

    pbOK = new QPushButton(QStringLiteral("OK"), this);
    pbOK->setObjectName(QStringLiteral("pbOK"));
    pbOK->setGeometry(275, 123, 80, 22);
    setDefaultButton(pbOK);

    setTabOrder(efCodFisc, efNum);
    setTabOrder(efNum, pbAnnulla);
    setTabOrder(pbAnnulla, pbOK);

    connect(pbAnnulla, &QPushButton::clicked, this, &SchedaIntermediari::pbAnnulla_Action);
    connect(pbOK, &QPushButton::clicked, this, &SchedaIntermediari::pbOK_Action);
}

void SchedaIntermediari::Event_Open()
{
    const App& app = App::instance();
    if (!app.IntermediariModifica)
        return;
    // A code that is no longer there leaves the form empty, as for a new intermediary.
    const platform::Result<std::optional<IntermediaryRecord>> record =
        IntermediaryStore::load(*app.dbInterm, app.IntermediariCF);
    if (!record) {
        // Opened empty, the form would have the user type in again an intermediary that is there.
        platform::Dialogs::message(
            files::readFailureMessage(record.failure(), files::FileRole::IntermediaryRegistry)
            + QStringLiteral(" La scheda dell'intermediario non può essere aperta."));
        Close();
        return;
    }
    if (!*record)
        return;
    m_editsExisting = true;
    m_openedCode = app.IntermediariCF;
    efCodFisc->setText((*record)->codFisc);
    efNum->setText((*record)->numero);
}

void SchedaIntermediari::pbOK_Action()
{
    const IntermediaryRecord record{efCodFisc->text(), efNum->text()};
    if (!isAcceptedRegistryCode(record.codFisc)) {
        platform::Dialogs::message(QStringLiteral("Errore nel Codice Fiscale"));
        return;
    }
    platform::Database& db = *App::instance().dbInterm;
    const platform::Result<SaveOutcome> outcome = m_editsExisting
        ? IntermediaryStore::update(db, m_openedCode, record)
        : platform::Result<SaveOutcome>(IntermediaryStore::insert(db, record));
    const QString unsaved = QStringLiteral(" L'intermediario non è stato salvato.");
    if (!outcome) {
        platform::Dialogs::message(files::readFailureMessage(outcome.failure(), files::FileRole::IntermediaryRegistry)
                                   + unsaved);
        return;
    }
    if (*outcome == SaveOutcome::Refused) {
        // A registry that SQLite finds damaged is told as such, not as a code already taken.
        platform::Dialogs::message(db.damagedOrNoDatabase()
                                       ? files::readFailureMessage(db.failure(), files::FileRole::IntermediaryRegistry)
                                           + unsaved
                                       : registrySaveErrorMessage());
        return;
    }
    if (*outcome == SaveOutcome::Gone) {
        // Deleted while the form was open, through the list or by another program. Closed now, the
        // form would look saved and take what was typed with it: it stays open, as after any save
        // that fails.
        platform::Dialogs::message(QStringLiteral("L'intermediario con codice fiscale ") + texts::quoted(m_openedCode)
                                   + QStringLiteral(" non è più nell'archivio degli intermediari (forse è stato "
                                                    "eliminato mentre la scheda era aperta): nulla è stato salvato."));
        return;
    }
    Close();
}

void SchedaIntermediari::pbAnnulla_Action()
{
    App::instance().IntermediariModifica = false;
    Close();
}
