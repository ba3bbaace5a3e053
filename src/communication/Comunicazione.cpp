/*
 * A window that edits one communication archive, with the general data on one tab and the places
 * with their daily takings on the other. The constructor builds the controls and connects their
 * handlers, openControls fills them from the registries, and Event_Open then creates or opens the
 * archive, removes repeated places and loads the stored header, relying on the failures and
 * selections that openControls leaves. The fields m_gridRow, m_gridPlace, m_gridEdited and
 * m_gridUnread record what the day grid holds. Leaving that place, or closing, first goes through
 * settleUnsavedDays. m_keptKind and m_keptIntermediary hold archive values that no popup row
 * shows, so generalData writes them back unchanged until the user picks a row.
 */
#include "communication/Comunicazione.h"

#include "app/App.h"
#include "app/FileTypes1.h"
#include "common/Module1.h"
#include "common/Quoted.h"
#include "communication/ArchiveCheck.h"
#include "communication/Checks.h"
#include "communication/Month.h"
#include "communication/Registry.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/ListBox.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

#include <unordered_map>

using namespace Qt::StringLiterals;
using communication::DayRow;

namespace {

// Day grid columns: the day, the "AS" mark, then the seven amounts in DayRow's order.
constexpr int kData = 0;
// Column indices also index DayRow::amounts once kFirstAmount is subtracted, so column 5 is amount
// 3.
constexpr int kAS = 1;
constexpr int kFirstAmount = 2;  // ventilation, shown only for a place under ventilation
constexpr int kLastAmount = 8;   // RP
// Width given back to the ventilation column when it is shown; a width of 0 hides it, and the Tab
// handler treats a 0 width as hidden.
constexpr int kAmountWidth = 100;

// Page indices in the order the constructor appends the pages.
constexpr int kGeneralTab = 0;
constexpr int kPlacesTab = 1;

// The first row of the intermediary popup, so row 0 means no intermediary to pmIntermed_Change and
// checkGeneralData.
const QString kInvioDiretto = u"Invio telematico diretto"_s;

} // namespace

Comunicazione* Comunicazione::instance() { return platform::instanceOf<Comunicazione>(); }

// Returns true when no editor is open; otherwise it brings the open one forward, names its archive
// and returns false, so the caller starts nothing.
bool Comunicazione::noneOpen()
{
    Comunicazione* open = platform::openInstanceOf<Comunicazione>();
    if (!open)
        return true;
    open->Show();
    platform::Dialogs::message(u"È aperta la comunicazione "_s + QFileInfo(open->m_archiveFile).fileName()
                               + u": chiuderla prima di crearne o aprirne un'altra."_s);
    return false;
}

// The archive, taxpayer and period are copied from the application state here; loadHeader later
// replaces them with what the archive stores.
Comunicazione::Comunicazione() : WorkingWindow(u"Comunicazione"_s, 663, 449)
{
    const App& app = App::instance();
    m_archiveFile = app.Archiviocorrente;
    m_taxpayerCode = app.CodFisc;
    m_month = app.mese;
    m_year = app.anno;
    m_yearText = QString::number(m_year);

    TabPanel1 = new platform::TabPanel(this);
    TabPanel1->setObjectName(u"TabPanel1"_s);
    TabPanel1->setGeometry(20, 14, 623, 415);
    TabPanel1->appendPage(u"Impostazioni generali"_s);
    TabPanel1->appendPage(u"Luoghi"_s);
    QWidget* general = TabPanel1->widget(kGeneralTab);
    QWidget* places = TabPanel1->widget(kPlacesTab);
    // Lays a control on a tab page at the given position and size.
    const auto put = [this](QWidget* control, int page, int left, int top, int width, int height) {
        TabPanel1->place(control, page, left, top, width, height);
    };

    StaticText1 = platform::newLabel(general, "StaticText1", u"Contribuente"_s);
    put(StaticText1, kGeneralTab, 49, 61, 184, 20);
    pmContrib = platform::newPopupMenu(general, "pmContrib");
    put(pmContrib, kGeneralTab, 245, 61, 345, 20);
    // The taxpayer is fixed for this editor: pmContrib_Open adds at most the one row it names.
    pmContrib->setEnabled(false);

    StaticText2 = platform::newLabel(general, "StaticText2", u"Tipo di Comunicazione"_s);
    put(StaticText2, kGeneralTab, 49, 93, 184, 20);
    pmTipo = platform::newPopupMenu(general, "pmTipo");
    put(pmTipo, kGeneralTab, 245, 93, 345, 20);
    for (const QString& kind : {u"0 - Invio ordinario"_s, u"1 - Adesione alla trasmissione telematica"_s,
                                u"2 - Revoca alla trasmissione telematica"_s, u"3 - Invio sostitutivo"_s})
        pmTipo->addRow(kind);
    // Each row index equals the kind number its text starts with, which pmTipo_Change and
    // TabPanel1_Change test as 1, 2 and 3.
    pmTipo->setListIndex(0);

    stData = platform::newLabel(general, "stData", u"Data"_s);
    put(stData, kGeneralTab, 49, 125, 184, 20);
    stData->setEnabled(false);
    // A ten-character mask, the length checkGeneralData requires of a date.
    efData = platform::newTextField(general, "efData", u"99/99/9999"_s, 10);
    put(efData, kGeneralTab, 245, 125, 103, 22);
    efData->setEnabled(false);

    stProt = platform::newLabel(general, "stProt", u"Protocollo telematico da sostituire\n"_s);
    put(stProt, kGeneralTab, 49, 159, 190, 33);
    stProt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    stProt->setWordWrap(true);
    stProt->setEnabled(false);
    // Seventeen digits, the exact length checkGeneralData requires of the protocol.
    efProtSost = platform::newTextField(general, "efProtSost", u"99999999999999999"_s, 17);
    put(efProtSost, kGeneralTab, 245, 159, 206, 22);
    efProtSost->setEnabled(false);

    stPeriodo = platform::newLabel(general, "stPeriodo", u"Periodo di riferimento"_s);
    put(stPeriodo, kGeneralTab, 49, 193, 184, 20);
    pmMese = platform::newPopupMenu(general, "pmMese");
    put(pmMese, kGeneralTab, 245, 193, 108, 20);
    // The period cannot be changed here: generalData takes it from m_month and m_yearText, not
    // from these popups.
    pmMese->setEnabled(false);
    pmAnno = platform::newPopupMenu(general, "pmAnno");
    put(pmAnno, kGeneralTab, 371, 193, 80, 20);
    pmAnno->setEnabled(false);

    StaticText3 = platform::newLabel(general, "StaticText3", u"Intermediario"_s);
    put(StaticText3, kGeneralTab, 49, 257, 184, 20);
    pmIntermed = platform::newPopupMenu(general, "pmIntermed");
    put(pmIntermed, kGeneralTab, 245, 257, 345, 20);
    pmIntermed->addRow(kInvioDiretto);
    // pmIntermed_Open appends the registry's codes after this first row.
    pmIntermed->setListIndex(0);

    stImpegno = platform::newLabel(general, "stImpegno", u"Impegno"_s);
    put(stImpegno, kGeneralTab, 49, 289, 184, 20);
    stImpegno->setEnabled(false);
    pmImpegno = platform::newPopupMenu(general, "pmImpegno");
    put(pmImpegno, kGeneralTab, 245, 290, 345, 20);
    // A blank row 0 keeps each row index equal to the commitment number its text shows.
    for (const QString& row : {QString(), u"1 = Comunicazione predisposta dal contribuente"_s,
                               u"2 = Comunicazione predisposta da chi effettua l'invio"_s})
        pmImpegno->addRow(row);
    pmImpegno->setListIndex(0);
    pmImpegno->setEnabled(false);

    stDataImp = platform::newLabel(general, "stDataImp", u"Data dell'impegno"_s);
    put(stDataImp, kGeneralTab, 49, 322, 184, 20);
    stDataImp->setEnabled(false);
    efDataImp = platform::newTextField(general, "efDataImp", u"99/99/9999"_s, 10);
    put(efDataImp, kGeneralTab, 245, 322, 103, 22);
    efDataImp->setEnabled(false);

    lbLuoghi = new platform::ListBox(places);
    lbLuoghi->setObjectName(u"lbLuoghi"_s);
    put(lbLuoghi, kPlacesTab, 34, 65, 582, 80);
    // A single column whose cell tag holds the place id and whose check box holds whether the
    // place is included.
    lbLuoghi->setColumns({QString()});
    lbLuoghi->horizontalHeader()->hide();
    lbLuoghi->horizontalHeader()->setStretchLastSection(true);
    lbLuoghi->setShowGrid(false);
    lbLuoghi->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lbLuoghi->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbLuoghi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    lbDettaglio = new platform::ListBox(places);
    lbDettaglio->setObjectName(u"lbDettaglio"_s);
    put(lbDettaglio, kPlacesTab, 34, 157, 582, 214);
    lbDettaglio->setColumns({u"Data"_s, u"AS"_s, u"Importo VV"_s, u"Importo 4%"_s, u"Importo 10%"_s, u"Importo 20%"_s,
                             u"Importo NI"_s, u"Importo ES"_s, u"Importo RP"_s});
    // The ventilation column starts at width 0; showPlace widens it for a place under ventilation
    // or of unknown state.
    lbDettaglio->setColumnWidths(u"100,30,0,100,100,100,100,100,100"_s);
    lbDettaglio->setShowGrid(true);
    lbDettaglio->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lbDettaglio->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The grid stays hidden until a place is shown and its visibility then follows that place's
    // tick.
    lbDettaglio->setVisible(false);

    PushButton1 = platform::newPushButton(places, "PushButton1", u"Salva"_s);
    put(PushButton1, kPlacesTab, 536, 383, 80, 22);
    PushButton2 = platform::newPushButton(places, "PushButton2", u"Carica"_s);
    put(PushButton2, kPlacesTab, 425, 383, 80, 22);
    // The load button is hidden and disabled, though its handler stays connected.
    PushButton2->setVisible(false);
    PushButton2->setEnabled(false);

    // Handlers come after the designed selections, so that none of these ran a handler.
    connect(TabPanel1, &platform::TabPanel::Change, this, &Comunicazione::TabPanel1_Change);
    connect(pmTipo, &platform::PopupMenu::Change, this, &Comunicazione::pmTipo_Change);
    connect(pmIntermed, &platform::PopupMenu::Change, this, &Comunicazione::pmIntermed_Change);
    connect(lbLuoghi, &platform::ListBox::CellAction, this, &Comunicazione::lbLuoghi_CellAction);
    connect(lbLuoghi, &platform::ListBox::Change, this, &Comunicazione::lbLuoghi_Change);
    connect(lbDettaglio, &platform::ListBox::CellGotFocus, this, &Comunicazione::lbDettaglio_CellGotFocus);
    // The callback's result says whether the key was handled: true for Tab, which moves between
    // cells here, and false for keys the cell should still receive.
    lbDettaglio->cellKeyDown = [this](int row, int column, const QString& key) {
        return lbDettaglio_CellKeyDown(row, column, key);
    };
    connect(lbDettaglio, &platform::ListBox::CellAction, this, &Comunicazione::lbDettaglio_CellAction);
    connect(PushButton1, &QPushButton::clicked, this, &Comunicazione::PushButton1_Action);
    connect(PushButton2, &QPushButton::clicked, this, &Comunicazione::PushButton2_Action);
}

// Event_Open reads what this leaves behind: the taxpayer row and m_registryFailure from
// pmContrib_Open, and m_intermediariesFailure from pmIntermed_Open.
void Comunicazione::openControls()
{
    // The lists take their column kinds first: filling the taxpayer's places ticks their boxes
    // and fills the day grid.
    lbLuoghi_Open();
    lbDettaglio_Open();
    // pmContrib_Open fills the places list, so the check-box column type must already be set by
    // lbLuoghi_Open.
    pmContrib_Open();
    pmMese_Open();
    pmAnno_Open();
    // A failure reading the intermediaries is only kept here; it is told once the archive is open.
    pmIntermed_Open();
}

// --- Opening and closing the archive -------------------------------------------------------

void Comunicazione::Event_Open()
{
    // The title names the archive file so that it is clear which communication is being edited.
    setWindowTitle(windowTitle() + u" - "_s + QFileInfo(m_archiveFile).fileName());

    // A registry that could not be read, or that is damaged, has not said that the taxpayer or its
    // places are gone: nothing is shown, or written, as if it had.
    if (m_registryFailure) {
        abandonOpening(files::faultMessage(*m_registryFailure) + u" La comunicazione non può essere aperta."_s);
        return;
    }
    // Without its taxpayer the communication could be neither checked nor closed.
    if (pmContrib->listIndex() < 0) {
        abandonOpening(u"Il contribuente "_s + texts::quoted(m_taxpayerCode)
                       + u" di questa comunicazione non è più nell'archivio dei Contribuenti: la comunicazione non "
                         "può essere aperta."_s);
        return;
    }

    // The archive object exists before the file does, because both creating and opening go through
    // it.
    dbComun = std::make_unique<communication::Archive>(m_archiveFile);
    // A missing file is a new communication: it is created from what the controls show, and
    // nothing is stored to load afterwards.
    if (!platform::fileExists(m_archiveFile)) {
        CreateDatabaseFileComun();
        return;
    }
    // A place listed more than once (not by this program) would be counted and sent as often by
    // the export: rows that only repeat an earlier one go. Rows of a place that disagree were
    // refused before the editor opened; should another program have written them since, the
    // archive is refused now, and nothing is guessed.
    if (!dbComun->open()) {
        DisplayDatabaseErrorComun();
        abandonOpening(QString());
        return;
    }
    // Reports a read failure with its own code and message, then gives up the opening.
    const auto unread = [this](const platform::DatabaseFailure& failure) {
        DisplayDatabaseErrorComun(failure);
        abandonOpening(QString());
    };
    const platform::Result<std::optional<communication::StoredHeader>> header = dbComun->readHeader();
    if (!header)
        return unread(header.failure());
    // The repeated rows are removed in the file itself; the ids that were mended come back for the
    // message below.
    const platform::Result<communication::PlacesMend> mend = dbComun->removeRepeatedPlaces();
    if (!mend)
        return unread(mend.failure());
    if (mend->fault) {
        abandonOpening(files::faultMessage(*mend->fault));
        return;
    }
    // The ticks are read after the mend, so they come from the rows that remain.
    if (!showStoredMarks()) {
        abandonOpening(QString());
        return;
    }
    // Mended ids are named by the text of the places list, or by the id alone when the list does
    // not hold them.
    if (!mend->mended.empty())
        platform::Dialogs::message(communication::mendedPlacesMessage(m_archiveFile, namedPlaces(mend->mended)));
    // An archive that has a header shows it; loadHeader also tells any intermediary failure.
    if (*header) {
        loadHeader(**header);
        return;
    }
    // An archive that an older build left without its header row, which the user has just agreed
    // to take as this communication: from now on it says whose it is.
    if (!dbComun->writeHeader(generalData(), shownTaxpayer())) {
        DisplayDatabaseErrorComun();
        abandonOpening(QString());
        return;
    }
    // With no header to load, any failure reading the intermediaries is told here instead.
    tellUnreadIntermediaries();
}

// Shows the message when there is one, drops the archive so that the store and save methods do
// nothing, and closes the window. m_abandoned lets Event_CancelClose allow the close without
// checks or prompts.
void Comunicazione::abandonOpening(const QString& message)
{
    if (!message.isEmpty())
        platform::Dialogs::message(message);
    dbComun.reset();
    m_abandoned = true;
    Close();
}

// Returns true once the archive exists with its header and places; on failure it tells why and
// abandons the opening.
bool Comunicazione::CreateDatabaseFileComun()
{
    // The archive is made with its header row and every place of the taxpayer, all at once: a
    // communication stopped before its first close still says whose it is.
    if (dbComun->create(FileTypes1::DBase(), shownTaxpayer(), generalData(), listedPlaces(),
                        *App::instance().dbContrib)) {
        tellUnreadIntermediaries();
        return true;
    }
    // A registry fault explains the failure better than the database error, so it is told in its
    // place.
    if (const auto& registryFailure = dbComun->registryFailure())
        platform::Dialogs::message(files::faultMessage(*registryFailure)
                                   + u" L'archivio della comunicazione non è stato creato."_s);
    else
        platform::Dialogs::message(u"Database Error\n\nThere was an error when creating the database.\n\n"_s
                                   + QDir::toNativeSeparators(m_archiveFile));
    abandonOpening(QString());
    return false;
}

// Shows the stored header and makes its taxpayer and period the current ones, in this editor and
// in the application state.
void Comunicazione::loadHeader(const communication::StoredHeader& header)
{
    const communication::GeneralData& d = header.data;
    App& app = App::instance();
    app.CodFisc = header.taxpayerCode;
    m_taxpayerCode = header.taxpayerCode;
    // A value outside a popup's rows (a file not written here) selects no row.
    const auto row = [](platform::PopupMenu* popup, int index) { return index >= 0 && index < popup->count() ? index : -1; };
    pmTipo->setListIndex(row(pmTipo, d.kind));
    // Set after the popup's handler has run for the row shown, which would have dropped it.
    if (pmTipo->listIndex() < 0)
        m_keptKind = d.kind;
    efData->setText(d.optionDate);
    efProtSost->setText(d.replacedProtocol);
    pmMese->setListIndex(row(pmMese, d.month));
    // The stored month is kept even when no popup row shows it, because generalData writes m_month
    // back.
    app.mese = d.month;
    m_month = d.month;
    showYear(d.year);
    app.anno = communication::yearNumber(d.year);
    m_year = app.anno;
    m_yearText = d.year;
    // An intermediary missing from the popup leaves no row selected, which the check below
    // catches.
    pmIntermed->setListIndex(Module1::CercaNome(d.intermediary, *pmIntermed));
    pmImpegno->setListIndex(row(pmImpegno, d.commitment));
    efDataImp->setText(d.commitmentDate);

    // An intermediary with no row to show, because the registry no longer holds it or cannot be
    // read: the communication keeps it, with its commitment, until the user chooses another row.
    if (pmIntermed->listIndex() < 0 && !d.intermediary.isEmpty()) {
        m_keptIntermediary = KeptIntermediary{d.intermediary, d.commitment, d.commitmentDate};
        const QString code = texts::quoted(d.intermediary);
        // A registry that is damaged has not said that the intermediary is gone either.
        if (!m_intermediariesFailure)
            m_intermediariesFailure = communication::damageBehindMissingRow(*App::instance().dbInterm,
                                                                            files::FileRole::IntermediaryRegistry);
        // Only a registry found whole lets the intermediary be called gone.
        if (!m_intermediariesFailure)
            platform::Dialogs::message(u"L'intermediario "_s + code
                                       + u" di questa comunicazione non è più nell'archivio degli Intermediari: la "
                                         "comunicazione lo conserva con il suo impegno, ma non potrà essere esportata "
                                         "finché l'intermediario non sarà di nuovo nell'archivio o non ne sarà scelto "
                                         "un altro."_s);
        else
            tellUnreadIntermediaries(u" La comunicazione conserva l'intermediario "_s + code
                                     + u" con il suo impegno, ma non potrà essere esportata finché l'archivio degli "
                                       "intermediari non sarà di nuovo leggibile."_s);
    }
    // The else branch above has already told and cleared the failure, so it is never told twice.
    tellUnreadIntermediaries();
}

// Tells the kept intermediaries fault once, followed by the given consequence or, when that is
// empty, by the default text.
void Comunicazione::tellUnreadIntermediaries(const QString& consequence)
{
    if (!m_intermediariesFailure)
        return;
    platform::Dialogs::message(files::faultMessage(*m_intermediariesFailure)
                               + (consequence.isEmpty() ? u" L'elenco degli intermediari resta vuoto finché l'archivio "
                                                          "degli intermediari non sarà di nuovo leggibile."_s
                                                        : consequence));
    // Told once.
    m_intermediariesFailure.reset();
}

// The year rows depend on today's year and on the stored year. They are rebuilt only when they
// differ, and a year they do not hold, or an empty one, selects no row.
void Comunicazione::showYear(const QString& year)
{
    const QStringList rows = communication::yearsShowing(platform::Clock::today().year(), year);
    QStringList shown;
    for (int row = 0; row < pmAnno->count(); ++row)
        shown << pmAnno->itemText(row);
    if (shown != rows) {
        pmAnno->clear();
        for (const QString& text : rows)
            pmAnno->addRow(text);
    }
    pmAnno->setListIndex(year.isEmpty() ? -1 : static_cast<int>(rows.indexOf(year)));
}

// Ticks each listed place as the archive stores it; places the archive does not hold keep the tick
// they have. Returns false after telling a read failure.
bool Comunicazione::showStoredMarks()
{
    const auto stored = dbComun->places();
    if (!stored) {
        DisplayDatabaseErrorComun(stored.failure());
        return false;
    }
    // By place id, the first row of a place counting, so that thousands of places are matched in
    // one pass rather than each searched for.
    std::unordered_map<qint64, bool> included;
    // try_emplace keeps the first stored row of an id, so later rows of the same place are
    // ignored.
    included.reserve(stored->size());
    for (const communication::IncludedPlace& place : *stored)
        included.try_emplace(place.placeId, place.included);
    for (int row = 0; row < lbLuoghi->listCount(); ++row)
        if (const auto found = included.find(lbLuoghi->cellTag(row, 0)); found != included.end())
            lbLuoghi->setCellCheck(row, 0, found->second);
    // The grid is visible only while the selected place is ticked.
    const int selected = lbLuoghi->listIndex();
    if (selected >= 0)
        lbDettaglio->setVisible(lbLuoghi->cellCheck(selected, 0));
    return true;
}

// Pairs each id with the text its first list row shows, or with an empty text when no row holds
// it; mendedPlacesMessage names the place by id in that case.
std::vector<std::pair<qint64, QString>> Comunicazione::namedPlaces(const std::vector<qint64>& ids) const
{
    std::unordered_map<qint64, QString> listed;
    for (int row = 0; row < lbLuoghi->listCount(); ++row)
        listed.try_emplace(lbLuoghi->cellTag(row, 0), lbLuoghi->cell(row, 0));
    std::vector<std::pair<qint64, QString>> named;
    named.reserve(ids.size());
    for (qint64 id : ids) {
        const auto found = listed.find(id);
        named.emplace_back(id, found == listed.end() ? QString() : found->second);
    }
    return named;
}

// Returns true to keep the window open. An abandoned opening closes at once; otherwise the general
// data are checked, then the grid's unsaved days are settled, then the header is stored.
bool Comunicazione::Event_CancelClose()
{
    if (m_abandoned)
        return false;
    if (Controllaerrori())
        return true;
    // A cell still being typed into holds an edit too; closing the editor would drop it.
    lbDettaglio->storeEdit();
    if (m_gridEdited && !settleUnsavedDays())
        return true;
    // storeHeader returns true when the window may close, so its result is negated.
    return !storeHeader();
}

// Writes the general data to the archive's header; returns true when the window may close,
// including when the user agrees to close without saving.
bool Comunicazione::storeHeader()
{
    // With no archive, after an abandoned or failed opening, there is nothing to store.
    if (!dbComun)
        return true;
    const QString unsaved =
        u"I dati generali della comunicazione non sono stati salvati. Chiudere la comunicazione senza salvarli?"_s;
    // A taxpayer removed from the registry meanwhile: the general data are stored all the same,
    // under the taxpayer the archive names already. A registry that cannot be read, or that is
    // damaged, says nothing of the taxpayer: nothing is written from it.
    platform::Database& registry = *App::instance().dbContrib;
    const auto taxpayer = communication::findTaxpayer(registry, m_taxpayerCode);
    if (const auto unread = communication::lookupFault(taxpayer, registry, files::FileRole::TaxpayerRegistry))
        return platform::Dialogs::confirmCaution(files::faultMessage(*unread) + u"\n\n"_s + unsaved);
    std::optional<communication::TaxpayerRef> ref;
    // A taxpayer that is gone leaves ref empty.
    if (*taxpayer)
        ref = communication::TaxpayerRef{(*taxpayer)->code, (*taxpayer)->id};
    if (!dbComun->writeHeader(generalData(), ref)) {
        DisplayDatabaseErrorComun();
        return platform::Dialogs::confirmCaution(unsaved);
    }
    if (!*taxpayer)
        platform::Dialogs::message(u"Il contribuente "_s + texts::quoted(m_taxpayerCode)
                                   + u" non è più nell'archivio dei Contribuenti: i dati generali della comunicazione "
                                     "sono stati salvati, ma la comunicazione non potrà essere esportata finché il "
                                     "contribuente non sarà di nuovo nell'archivio."_s);
    return true;
}

// After an abandoned opening dbComun is already null and nothing is closed.
void Comunicazione::Event_Close()
{
    if (dbComun)
        dbComun->close();
}

// Builds the failure from the connection's last error; dbComun must exist, and each caller reaches
// this right after a failing call on it.
void Comunicazione::DisplayDatabaseErrorComun()
{
    DisplayDatabaseErrorComun({m_archiveFile, dbComun->errorCode(), 0, dbComun->errorMessage()});
}

void Comunicazione::DisplayDatabaseErrorComun(const platform::DatabaseFailure& failure)
{
    platform::Dialogs::message(u"Database Error: "_s + QString::number(failure.code) + u"\n\n"_s + failure.message
                               + u"\n\n"_s + QDir::toNativeSeparators(m_archiveFile));
}

// A kept value wins over the popup: a stored kind of 7 that no row shows is written back as 7
// until the user picks a row.
communication::GeneralData Comunicazione::generalData() const
{
    communication::GeneralData d;
    d.kind = m_keptKind.value_or(pmTipo->listIndex());
    d.optionDate = efData->text();
    d.replacedProtocol = efProtSost->text();
    // The period cannot change in the editor: it is the one the editor was opened on, also when
    // its popups have no row for it.
    d.month = m_month;
    d.year = m_yearText;
    if (m_keptIntermediary) {
        d.intermediary = m_keptIntermediary->code;
        d.commitment = m_keptIntermediary->commitment;
        d.commitmentDate = m_keptIntermediary->commitmentDate;
    } else {
        // The popup's text is the intermediary's code; on row 0 it is the direct-sending text.
        d.intermediary = pmIntermed->text();
        d.commitment = pmImpegno->listIndex();
        d.commitmentDate = efDataImp->text();
    }
    return d;
}

// Both callers run after Event_Open has found a selected taxpayer row, whose tag is the taxpayer's
// id.
communication::TaxpayerRef Comunicazione::shownTaxpayer() const
{
    return {m_taxpayerCode, pmContrib->rowTag(pmContrib->listIndex())};
}

// Every listed place with its tick, in list order, as the archive's places are written.
std::vector<communication::IncludedPlace> Comunicazione::listedPlaces() const
{
    std::vector<communication::IncludedPlace> places;
    for (int row = 0; row < lbLuoghi->listCount(); ++row)
        places.push_back({lbLuoghi->cellTag(row, 0), lbLuoghi->cellCheck(row, 0)});
    return places;
}

// --- General data ----------------------------------------------------------------------------

void Comunicazione::pmContrib_Open()
{
    platform::Database& registry = *App::instance().dbContrib;
    const files::FileRole role = files::FileRole::TaxpayerRegistry;
    const auto taxpayer = communication::findTaxpayer(registry, m_taxpayerCode);
    if (auto fault = communication::lookupFault(taxpayer, registry, role)) {
        m_registryFailure = std::move(fault);
    } else if (*taxpayer) {
        pmContrib->addRow((*taxpayer)->text);
        pmContrib->setRowTag(pmContrib->count() - 1, (*taxpayer)->id);
    }
    // No row added gives count - 1 == -1, so no taxpayer is selected and Event_Open refuses to
    // open.
    pmContrib->setListIndex(pmContrib->count() - 1);

    lbLuoghi->deleteAllRows();
    if (pmContrib->listIndex() >= 0) {
        const auto places = communication::placesOf(registry, pmContrib->rowTag(pmContrib->listIndex()));
        if (!places) {
            m_registryFailure = files::failureFault(places.failure(), role);
        } else {
            for (const communication::PlaceEntry& place : *places) {
                lbLuoghi->addRow(place.text);
                lbLuoghi->setCellTag(lbLuoghi->lastIndex(), 0, place.id);
                // Every place starts included; showStoredMarks later applies the archive's ticks.
                lbLuoghi->setCellCheck(lbLuoghi->lastIndex(), 0, true);
            }
        }
    }
    // Selects the last place, or none when the list is empty.
    lbLuoghi->setListIndex(lbLuoghi->listCount() - 1);
}

void Comunicazione::pmMese_Open()
{
    for (const QString& month : communication::monthNames())
        pmMese->addRow(month);
    // A month outside the rows, such as -1 or 12 with twelve names, selects no row.
    pmMese->setListIndex(m_month >= 0 && m_month < pmMese->count() ? m_month : -1);
}

void Comunicazione::pmAnno_Open() { showYear(m_yearText); }

// Appends the registry's intermediary codes after the direct-sending row; on a read failure only
// that row stays and the fault is kept to be told later.
void Comunicazione::pmIntermed_Open()
{
    platform::Database& registry = *App::instance().dbInterm;
    const auto codes = communication::intermediaryCodes(registry);
    if (!codes) {
        m_intermediariesFailure = files::failureFault(codes.failure(), files::FileRole::IntermediaryRegistry);
        return;
    }
    for (const QString& code : *codes)
        pmIntermed->addRow(code);
}

// Enables the date for kinds 1 and 2, with a matching label, and the protocol for kind 3. A
// disabled field is cleared, because generalData writes each field's text whether it is enabled or
// not.
void Comunicazione::pmTipo_Change()
{
    // Any row chosen replaces a kind kept from the archive.
    m_keptKind.reset();
    const int kind = pmTipo->listIndex();
    // No row selected (a kept kind) leaves the fields as they were.
    if (kind < 0)
        return;
    const bool dated = kind == 1 || kind == 2;
    if (kind == 1)
        stData->setText(u"Data di adesione"_s);
    else if (kind == 2)
        stData->setText(u"Data di revoca"_s);
    stData->setEnabled(dated);
    efData->setEnabled(dated);
    if (!dated)
        efData->clear();
    const bool substitute = kind == 3;
    stProt->setEnabled(substitute);
    efProtSost->setEnabled(substitute);
    if (!substitute)
        efProtSost->clear();
}

// Enables the commitment for any intermediary row above 0; direct sending clears it, so a
// commitment is never stored without an intermediary.
void Comunicazione::pmIntermed_Change()
{
    // Any row chosen replaces an intermediary kept from the archive.
    m_keptIntermediary.reset();
    const bool intermediary = pmIntermed->listIndex() > 0;
    stImpegno->setEnabled(intermediary);
    pmImpegno->setEnabled(intermediary);
    stDataImp->setEnabled(intermediary);
    efDataImp->setEnabled(intermediary);
    if (!intermediary) {
        pmImpegno->setListIndex(-1);
        efDataImp->clear();
    }
}

// Kinds 1 and 2 have no places, so the list is disabled and the grid hidden for them.
void Comunicazione::TabPanel1_Change()
{
    const int kind = pmTipo->listIndex();
    const bool places = kind != 1 && kind != 2;
    lbLuoghi->setEnabled(places);
    lbDettaglio->setVisible(places);
    // Stored days are shown again, but never over edits the user has not saved yet.
    const int row = lbLuoghi->listIndex();
    if (row > -1 && !m_gridEdited)
        CaricaDettaglio(lbLuoghi->cellTag(row, 0));
}

// Returns true after showing the message of the first check that fails.
bool Comunicazione::Controllaerrori()
{
    communication::GeneralDataForm form;
    form.taxpayerChosen = pmContrib->listIndex() >= 0;
    form.optionDateEnabled = efData->isEnabled();
    form.optionDateLabel = stData->text();
    form.optionDate = efData->text();
    form.protocolEnabled = efProtSost->isEnabled();
    form.protocol = efProtSost->text();
    form.intermediaryRow = pmIntermed->listIndex();
    form.commitmentRow = pmImpegno->listIndex();
    form.commitmentDate = efDataImp->text();
    const QString problem = communication::checkGeneralData(form);
    if (problem.isEmpty())
        return false;
    platform::Dialogs::message(problem);
    return true;
}

// --- Places and days -------------------------------------------------------------------------

void Comunicazione::lbLuoghi_Open() { lbLuoghi->setColumnType(0, platform::ListBox::ColumnType::CheckBox); }

// Selecting a place settles the grid's unsaved days, shows the new place and rewrites the
// archive's places.
void Comunicazione::lbLuoghi_Change()
{
    // Set while the selection is put back below, so that the restoring change does not run this
    // handler again.
    if (m_restoring)
        return;
    const int row = lbLuoghi->listIndex();
    if (row > -1) {
        if (m_gridEdited && !settleUnsavedDays()) {
            // The user stays on the place whose days the grid holds.
            m_restoring = true;
            lbLuoghi->setListIndex(m_gridRow);
            m_restoring = false;
            return;
        }
        showPlace(row);
    }
    // The places with their ticks are rewritten on every change of selection, as they are on every
    // tick.
    AggiornaLuoghi();
}

// A tick on the selected place settles the grid, since the tick decides whether the grid is shown;
// a tick on another place only rewrites the places.
void Comunicazione::lbLuoghi_CellAction(int row, int)
{
    if (row == lbLuoghi->listIndex()) {
        if (m_gridEdited && !settleUnsavedDays()) {
            // Staying means the click did not happen.
            lbLuoghi->setCellCheck(row, 0, !lbLuoghi->cellCheck(row, 0));
            return;
        }
        showPlace(row);
    }
    AggiornaLuoghi();
}

// Fills the grid for the place at this row and records that row, its id, and that the grid is
// unedited and whether it was read.
void Comunicazione::showPlace(int row)
{
    const qint64 place = lbLuoghi->cellTag(row, 0);
    // The grid shows the month's fresh days replaced by the place's stored ones when the archive
    // holds any: it is filled once, with whichever it ends up showing.
    const platform::Result<std::vector<DayRow>> stored = dbComun ? dbComun->days(place) : std::vector<DayRow>();
    if (stored && !stored->empty())
        showDays(*stored);
    else
        riempigiorni();
    // The error is told after the grid is filled, so the grid never keeps the previous place's
    // days.
    if (!stored)
        DisplayDatabaseErrorComun(stored.failure());
    m_gridRow = row;
    m_gridPlace = place;
    m_gridEdited = false;
    // m_gridUnread makes AggiornaDettaglio refuse to save a fresh month over stored days it could
    // not read.
    m_gridUnread = !stored;
    lbDettaglio->setVisible(lbLuoghi->cellCheck(row, 0));
    // A registry that cannot be read does not say that the place is not under ventilation: its
    // ventilation amounts stay in sight.
    platform::Database& registry = *App::instance().dbContrib;
    const auto ventilation = communication::placeHasVentilation(registry, place);
    if (!ventilation)
        platform::Dialogs::message(
            files::readFailureMessage(ventilation.failure(), files::FileRole::TaxpayerRegistry)
            + u" La colonna «Importo VV» resta in vista perché non si può sapere se il luogo sia in ventilazione."_s);
    // The column is hidden only when the registry answers that the place is not under ventilation,
    // or gives no answer for it; a read failure shows it.
    lbDettaglio->setColumnWidthPixels(kFirstAmount, !ventilation || ventilation->value_or(false) ? kAmountWidth : 0);
}

// Asks whether to save the grid's place. Returns true when the user may move on: the days passed
// their checks and were saved, or the user chose not to save. Cancel, a failing day or a failed
// write returns false.
bool Comunicazione::settleUnsavedDays()
{
    const QString place = gridPlaceText();
    switch (platform::Dialogs::askToSave(u"I corrispettivi di "_s + place
                                         + u" sono stati modificati. Salvare le modifiche?"_s)) {
    case platform::SaveAnswer::Save:
        return !ControllaerroriDettaglio() && AggiornaDettaglio(m_gridPlace);
    case platform::SaveAnswer::DontSave:
        m_gridEdited = false;
        return true;
    case platform::SaveAnswer::Cancel:
        break;
    }
    return false;
}

QString Comunicazione::gridPlaceText() const
{
    // Empty when the recorded row is no longer in the list.
    return m_gridRow >= 0 && m_gridRow < lbLuoghi->listCount() ? lbLuoghi->cell(m_gridRow, 0) : QString();
}

// Rewrites every listed place with its tick; returns false after telling whether the registry or
// the archive failed.
bool Comunicazione::AggiornaLuoghi()
{
    if (!dbComun)
        return false;
    if (dbComun->rewritePlaces(listedPlaces(), *App::instance().dbContrib))
        return true;
    if (const auto& registryFailure = dbComun->registryFailure())
        platform::Dialogs::message(files::faultMessage(*registryFailure)
                                   + u" I luoghi della comunicazione non sono stati salvati."_s);
    else
        DisplayDatabaseErrorComun();
    return false;
}

// Replaces the stored days of the place with the grid's days and marks the grid unedited; returns
// false without writing when nothing was written.
bool Comunicazione::AggiornaDettaglio(qint64 idLuogo)
{
    if (!dbComun)
        return false;
    // The grid shows a fresh month in place of stored days it could not read: saved, it would
    // replace them.
    if (m_gridUnread && idLuogo == m_gridPlace) {
        platform::Dialogs::message(u"I corrispettivi già salvati di "_s + gridPlaceText()
                                   + u" non si sono potuti leggere: quelli della griglia non vengono salvati, per non "
                                     "sostituirli. Scegliere di nuovo il luogo per rileggerli."_s);
        return false;
    }
    if (!dbComun->rewriteDays(idLuogo, gridDays())) {
        DisplayDatabaseErrorComun();
        return false;
    }
    m_gridEdited = false;
    return true;
}

// Rereads the stored days of a place. A successful read of the grid's place lifts the unread
// guard. A place with no stored days leaves the grid and its edits as they are.
void Comunicazione::CaricaDettaglio(qint64 idLuogo)
{
    if (!dbComun)
        return;
    const auto stored = dbComun->days(idLuogo);
    if (!stored) {
        DisplayDatabaseErrorComun(stored.failure());
        return;
    }
    if (idLuogo == m_gridPlace)
        m_gridUnread = false;
    if (stored->empty())
        return;
    showDays(*stored);
    m_gridEdited = false;
}

// Shows one blank, not-absent row for each day of the editor's month and year.
void Comunicazione::riempigiorni()
{
    std::vector<DayRow> month;
    for (const QDate& day : communication::daysOfMonth(m_month, m_year)) {
        DayRow row;
        row.date = day;
        month.push_back(row);
    }
    showDays(month);
}

std::vector<DayRow> Comunicazione::gridDays() const
{
    std::vector<DayRow> days;
    days.reserve(static_cast<size_t>(lbDettaglio->listCount()));
    for (int row = 0; row < lbDettaglio->listCount(); ++row) {
        DayRow day;
        // A date cell that does not parse gives a null QDate.
        day.date = platform::parseDate(lbDettaglio->cell(row, kData)).value_or(QDate());
        day.absent = lbDettaglio->cellCheck(row, kAS);
        for (int column = kFirstAmount; column <= kLastAmount; ++column)
            day.amounts[static_cast<size_t>(column - kFirstAmount)] = lbDettaglio->cell(row, column);
        days.push_back(day);
    }
    return days;
}

// Replaces the grid's rows; callers set m_gridEdited themselves.
void Comunicazione::showDays(const std::vector<DayRow>& days)
{
    lbDettaglio->deleteAllRows();
    for (const DayRow& day : days) {
        lbDettaglio->addRow(platform::shortDate(day.date));
        const int row = lbDettaglio->lastIndex();
        lbDettaglio->setCellCheck(row, kAS, day.absent);
        for (int column = kFirstAmount; column <= kLastAmount; ++column)
            lbDettaglio->setCell(row, column, day.amounts[static_cast<size_t>(column - kFirstAmount)]);
    }
}

void Comunicazione::lbDettaglio_Open()
{
    lbDettaglio->setColumnType(kAS, platform::ListBox::ColumnType::CheckBox);
    for (int column = kFirstAmount; column <= kLastAmount; ++column) {
        lbDettaglio->setColumnType(column, platform::ListBox::ColumnType::TextField);
        lbDettaglio->setColumnAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Column 5's heading depends on the editor's month and year.
    lbDettaglio->setHeading(5, communication::ordinaryRateHeading(m_month, m_year));
}

// Sets the amount mask on the cell editor and selects all its text, so that typing replaces the
// cell.
void Comunicazione::lbDettaglio_CellGotFocus(int row, int column)
{
    platform::TextField* editor = lbDettaglio->activeCell();
    if (!editor)
        return;
    if (column >= kFirstAmount && column < kLastAmount) {
        editor->setMask(u"C999999999999"_s);
        editor->setLimitText(13);
    }
    editor->setSelection(0, static_cast<int>(lbDettaglio->cell(row, column).size()));
}

// Any key other than Tab clears the day's AS mark before the key reaches the cell. Tab moves to
// the next cell and Shift+Tab to the previous one, wrapping across rows and skipping a hidden
// ventilation column.
bool Comunicazione::lbDettaglio_CellKeyDown(int row, int column, const QString& key)
{
    if (key != u"\t"_s) {
        // Whatever the key, the day now has (or is about to have) takings of its own.
        if (lbDettaglio->cellCheck(row, kAS)) {
            lbDettaglio->setCellCheck(row, kAS, false);
            m_gridEdited = true;
        }
        return false;
    }
    const int last = lbDettaglio->columnCount() - 1;
    // For example, with the ventilation column hidden, Tab on column 8 of row 3 moves to column 3
    // of row 4.
    const int first = lbDettaglio->columnWidthPixels(kFirstAmount) == 0 ? kFirstAmount + 1 : kFirstAmount;
    if (!platform::shiftKeyDown()) {
        if (column < last)
            lbDettaglio->editCell(row, column + 1);
        else if (row < lbDettaglio->listCount() - 1)
            lbDettaglio->editCell(row + 1, first);
    } else {
        if (column > first)
            lbDettaglio->editCell(row, column - 1);
        else if (row > 0)
            lbDettaglio->editCell(row - 1, last);
    }
    return true;
}

void Comunicazione::lbDettaglio_CellAction(int row, int column)
{
    // Any action on a cell counts as an edit.
    m_gridEdited = true;
    if (column != kAS)
        return;
    // An action on the AS cell empties all seven amounts of the day, whether the mark was set or
    // cleared.
    for (int amount = kFirstAmount; amount <= kLastAmount; ++amount)
        lbDettaglio->setCell(row, amount, QString());
}

// Returns true after naming the first failing day by its date as the grid shows it.
bool Comunicazione::ControllaerroriDettaglio()
{
    const int failing = communication::firstFailingDay(gridDays());
    if (failing < 0)
        return false;
    platform::Dialogs::message(communication::dayMessage(lbDettaglio->cell(failing, kData)));
    return true;
}

// Saves the grid under the selected place once every day passes its check.
void Comunicazione::PushButton1_Action()
{
    const int row = lbLuoghi->listIndex();
    if (row < 0 || ControllaerroriDettaglio())
        return;
    AggiornaDettaglio(lbLuoghi->cellTag(row, 0));
}

// Rereads the selected place's stored days into the grid.
void Comunicazione::PushButton2_Action()
{
    const int row = lbLuoghi->listIndex();
    if (row > -1)
        CaricaDettaglio(lbLuoghi->cellTag(row, 0));
}
