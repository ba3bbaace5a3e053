/*
 * The taxpayer form. It is placed in window coordinates, with place() shifting each control inside
 * a group box by that group's position. The code's length enables the natural-person group at 16
 * characters and the company group at 11. Event_Open loads the taxpayer when App's edit flag is
 * set and keeps the opened code so that the update targets that taxpayer. showRecord writes a
 * TaxpayerRecord into the controls and readControls reads one back. "OK" checks the record, shows
 * the checked values, then inserts or updates through TaxpayerStore and closes only when the save
 * succeeds. In the places grid, each column gets its own mask on focus, and Tab moves only across
 * the text columns.
 */
#include "registries/SchedaContribuenti.h"

#include "app/App.h"
#include "common/Module1.h"
#include "common/FileFault.h"
#include "common/Quoted.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "registries/RegistryRules.h"
#include "platform/ListBox.h"
#include "registries/TaxpayerStore.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>
#include <map>

namespace {

// Places grid columns.
enum Column {
    // Indexes of the places grid's columns, in the same order as the headings set in the
    // constructor and as the columns readControls and showRecord map to TaxpayerPlace.
    kProvCCIAA = 0,
    kNumREA = 1,
    kProgrREA = 2,
    kAssIdREA = 3,
    kNumProvCCIAA = 4,
    kComune = 5,
    kProv = 6,
    kIndirizzo = 7,
    kEccez = 8,
    kVentilaz = 9,
};

// Geometry is given in window coordinates; a control inside a group box is placed relative to it.
void place(QWidget* control, int left, int top, int width, int height)
{
    // Example: gbPF stands at (10, 40), so efCognome given (238, 62) is placed at (228, 22) inside
    // the group.
    QPoint at(left, top);
    if (auto* group = qobject_cast<QGroupBox*>(control->parentWidget()))
        at -= group->pos();
    control->setGeometry(QRect(at, QSize(width, height)));
}

QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top, int width = 210)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    // A caption that ends with a line end stands on two lines, its first beside the field.
    if (text.endsWith(QLatin1Char('\n'))) {
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        place(l, left, top + 3, width, 34);
    } else {
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        place(l, left, top, width, 22);
    }
    return l;
}

platform::TextField* field(QWidget* parent, const char* name, const QString& mask, int limit, int left, int top,
                           int width)
{
    auto* f = new platform::TextField(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setMask(mask);
    f->setLimitText(limit);
    place(f, left, top, width, 22);
    return f;
}

QGroupBox* group(QWidget* parent, const char* name, const QString& title, int left, int top, int width, int height)
{
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setGeometry(left, top, width, height);
    return g;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                    int height)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Without auto-default, a focused button does not take over Enter from the window's default
    // button "OK".
    b->setAutoDefault(false);
    place(b, left, top, width, height);
    return b;
}

} // namespace

// The form has a single instance, obtained through instanceOf, which the class befriends so that
// it can reach the private constructor.
SchedaContribuenti* SchedaContribuenti::instance() { return platform::instanceOf<SchedaContribuenti>(); }

SchedaContribuenti::SchedaContribuenti() : WorkingWindow(QStringLiteral("Contribuenti"), 520, 607)
{
    // Column lefts shared by all labels and fields, and the widths of wide fields and of
    // two-letter province fields.
    constexpr int kLabels = 20;
    constexpr int kFields = 238;
    constexpr int kWide = 262;
    constexpr int kProvince = 32;

    StaticText1 = label(this, "StaticText1", QStringLiteral("Codice Fiscale"), kLabels, 10);
    efCodFisc = field(this, "efCodFisc", QStringLiteral(">"), 16, kFields, 10, 158);

    gbPF = group(this, "gbPF", QStringLiteral("Persona Fisica"), 10, 40, 500, 183);
    // Both data groups stay disabled until efCodFisc_TextChange finds a code of 11 or 16
    // characters.
    gbPF->setEnabled(false);
    StaticText3 = label(gbPF, "StaticText3", QStringLiteral("Cognome"), kLabels, 62);
    efCognome = field(gbPF, "efCognome", QStringLiteral(">"), 26, kFields, 62, kWide);
    StaticText4 = label(gbPF, "StaticText4", QStringLiteral("Nome"), kLabels, 90);
    efNome = field(gbPF, "efNome", QStringLiteral(">"), 25, kFields, 90, kWide);
    StaticText5 = label(gbPF, "StaticText5", QStringLiteral("Sesso"), kLabels, 118, 46);
    pmSesso = new platform::PopupMenu(gbPF);
    pmSesso->setObjectName(QStringLiteral("pmSesso"));
    // The empty first row lets the form start with no sex chosen; "M" and "F" are rows 1 and 2.
    pmSesso->addRow(QString());
    pmSesso->addRow(QStringLiteral("M"));
    pmSesso->addRow(QStringLiteral("F"));
    pmSesso->setListIndex(0);
    place(pmSesso, 70, 118, 56, 22);
    StaticText6 = label(gbPF, "StaticText6", QStringLiteral("Data di nascita"), 134, 118, 102);
    efDataNascita = field(gbPF, "efDataNascita", QStringLiteral("99/99/9999"), 10, kFields, 118, 103);
    StaticText7 = label(gbPF, "StaticText7", QStringLiteral("Comune o Stato estero di nascita\n"), kLabels, 146);
    efComunePF = field(gbPF, "efComunePF", QStringLiteral(">"), 40, kFields, 146, kWide);
    StaticText8 = label(gbPF, "StaticText8", QStringLiteral("Provincia di nascita"), kLabels, 188);
    // The province fields take two characters.
    efProvPF = field(gbPF, "efProvPF", QStringLiteral(">??"), 2, kFields, 188, kProvince);

    gbPNF = group(this, "gbPNF", QStringLiteral("Persona Non Fisica"), 10, 236, 500, 117);
    gbPNF->setEnabled(false);
    StaticText2 = label(gbPNF, "StaticText2", QStringLiteral("Denominazione"), kLabels, 258);
    efDenom = field(gbPNF, "efDenom", QStringLiteral(">"), 0, kFields, 258, kWide);
    StaticText9 = label(gbPNF, "StaticText9", QStringLiteral("Comune della sede legale"), kLabels, 286);
    efComunePNF = field(gbPNF, "efComunePNF", QStringLiteral(">"), 40, kFields, 286, kWide);
    StaticText10 = label(gbPNF, "StaticText10", QStringLiteral("Provincia della sede legale\n"), kLabels, 316);
    efProvPNF = field(gbPNF, "efProvPNF", QStringLiteral(">??"), 2, kFields, 316, kProvince);

    gbLuoghi = group(this, "gbLuoghi", QStringLiteral("Luoghi di esercizio delle attività"), 10, 365, 500, 188);
    lbLuoghi = new platform::ListBox(gbLuoghi);
    lbLuoghi->setObjectName(QStringLiteral("lbLuoghi"));
    place(lbLuoghi, 20, 387, 480, 139);
    lbLuoghi->setColumns({QStringLiteral("Prov.CCIAA"), QStringLiteral("Num.REA"), QStringLiteral("Progr.REA"),
                          QStringLiteral("Ass.Id.REA"), QStringLiteral("Num.Provv.CCIAA"), QStringLiteral("Comune"),
                          QStringLiteral("Prov."), QStringLiteral("Indirizzo"), QStringLiteral("Eccez."),
                          QStringLiteral("Ventil.")});
    lbLuoghi->setShowGrid(true);
    lbLuoghi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lbLuoghi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lbLuoghi->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    lbLuoghi->horizontalHeader()->setSectionsMovable(false);
    lbLuoghi->setDragEnabled(false);
    bbPiu = button(gbLuoghi, "bbPiu", QStringLiteral("+"), 20, 528, 28, 22);
    bbPiu->setFocusPolicy(Qt::NoFocus);
    bbMeno = button(gbLuoghi, "bbMeno", QStringLiteral("-"), 48, 528, 28, 22);
    bbMeno->setFocusPolicy(Qt::NoFocus);

    pbAnnulla = button(this, "pbAnnulla", QStringLiteral("Annulla"), 10, 565, 80, 22);
    pbOK = button(this, "pbOK", QStringLiteral("OK"), 420, 565, 80, 22);
    setCancelButton(pbAnnulla);
    setDefaultButton(pbOK);

    QWidget* order[] = {efCodFisc, efCognome, efNome, pmSesso, efDataNascita, efComunePF, efProvPF,
                        efDenom, efComunePNF, efProvPNF, lbLuoghi, pbAnnulla, pbOK};
    // Chains each control to the next, so Tab runs from the code field through the grid to "OK".
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(efCodFisc, &QLineEdit::textChanged, this, &SchedaContribuenti::efCodFisc_TextChange);
    connect(lbLuoghi, &platform::ListBox::CellGotFocus, this, &SchedaContribuenti::lbLuoghi_CellGotFocus);
    connect(lbLuoghi, &platform::ListBox::CellLostFocus, this, &SchedaContribuenti::lbLuoghi_CellLostFocus);
    // The grid calls back for each key typed in a cell; returning true tells it the key was
    // handled here.
    lbLuoghi->cellKeyDown = [this](int row, int column, const QString& key) {
        return lbLuoghi_CellKeyDown(row, column, key);
    };
    connect(bbPiu, &QPushButton::clicked, this, &SchedaContribuenti::bbPiu_Action);
    connect(bbMeno, &QPushButton::clicked, this, &SchedaContribuenti::bbMeno_Action);
    // "+" and "-" take no keyboard focus; from the places grid the keyboard presses them. Insert
    // adds a place, also while a cell is being typed; Delete removes the selected place only
    // while no cell is being typed (in a cell it deletes text).
    auto* insert = new QShortcut(QKeySequence(Qt::Key_Insert), lbLuoghi);
    // With this context, Insert also fires while a cell editor, a child of the grid, has focus;
    // Delete's narrower context fires only when the grid itself has focus.
    insert->setContext(Qt::WidgetWithChildrenShortcut);
    connect(insert, &QShortcut::activated, bbPiu, &QPushButton::click);
    auto* remove = new QShortcut(QKeySequence(Qt::Key_Delete), lbLuoghi);
    remove->setContext(Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, bbMeno, &QPushButton::click);
    connect(pbAnnulla, &QPushButton::clicked, this, &SchedaContribuenti::pbAnnulla_Action);
    connect(pbOK, &QPushButton::clicked, this, &SchedaContribuenti::pbOK_Action);
}

// Sets up the places grid's column types and widths.
void SchedaContribuenti::openControls() { lbLuoghi_Open(); }

// --- Editing -------------------------------------------------------------------------------

void SchedaContribuenti::efCodFisc_TextChange()
{
    // Example: 16 characters enable only the natural-person group, 11 only the company group, and
    // any other length disables both; fields in a disabled group keep their text.
    const qsizetype n = efCodFisc->text().size();
    gbPF->setEnabled(n == 16);
    gbPNF->setEnabled(n == 11);
}

void SchedaContribuenti::lbLuoghi_Open()
{
    // Widths in pixels; a column is never narrower than its heading, so every heading reads whole,
    // and the REA number column shows its nine digits whole.
    static const int designed[] = {70, 70, 70, 70, 70, 90, 40, 120, 50, 50};
    QStringList widths;
    for (int column = 0; column < lbLuoghi->columnCount(); ++column) {
        // Columns 3, 8 and 9 hold check boxes; the rest are edited as text.
        lbLuoghi->setColumnType(column, column == kAssIdREA || column == kEccez || column == kVentilaz
                                            ? platform::ListBox::ColumnType::CheckBox
                                            : platform::ListBox::ColumnType::TextField);
        // Each column takes the largest of its designed width, its heading's size hint and, only
        // for the REA number, the width of nine zeros plus a 12-pixel margin. The widths are
        // joined into a list such as "70,80,...".
        const int heading = lbLuoghi->horizontalHeader()->sectionSizeHint(column);
        const int content = column == kNumREA
                                ? lbLuoghi->fontMetrics().horizontalAdvance(QString(9, QLatin1Char('0'))) + 12
                                : 0;
        widths << QString::number(std::max({designed[column], heading, content}));
    }
    lbLuoghi->setColumnWidths(widths.join(QLatin1Char(',')));
}

void SchedaContribuenti::lbLuoghi_CellGotFocus(int row, int column)
{
    struct Constraint {
        const char* mask;
        int limit;
    };
    // Masks and length limits per text column. Check-box columns have no entry, so their editor is
    // left as it is.
    static const std::map<int, Constraint> constraints = {
        {kProvCCIAA, {">??", 2}}, {kNumREA, {">", 9}}, {kProgrREA, {"999", 3}}, {kNumProvCCIAA, {">", 30}},
        {kComune, {">", 40}},     {kProv, {">??", 2}}, {kIndirizzo, {">", 35}},
    };
    platform::TextField* editor = lbLuoghi->activeCell();
    // Nothing to set up when the cell has no text editor.
    if (!editor)
        return;
    if (auto it = constraints.find(column); it != constraints.end()) {
        editor->setMask(QString::fromLatin1(it->second.mask));
        editor->setLimitText(it->second.limit);
    }
    // The cell's whole text is selected, so typing replaces it.
    editor->setSelection(0, static_cast<int>(lbLuoghi->cell(row, column).size()));
}

void SchedaContribuenti::lbLuoghi_CellLostFocus(int, int)
{
    // The mask and limit are cleared so the next cell edited does not inherit this column's
    // constraints.
    if (platform::TextField* editor = lbLuoghi->activeCell()) {
        editor->setMask(QString());
        editor->setLimitText(0);
    }
}

bool SchedaContribuenti::lbLuoghi_CellKeyDown(int row, int column, const QString& key)
{
    // Only Tab is handled here; returning false lets the grid process every other key.
    if (key != QLatin1String("\t"))
        return false;
    // Along the row over the text columns only, wrapping at either end.
    static const std::map<int, std::pair<int, int>> nextPrevious = {
        {kProvCCIAA, {kNumREA, kIndirizzo}},   {kNumREA, {kProgrREA, kProvCCIAA}},
        {kProgrREA, {kNumProvCCIAA, kNumREA}}, {kNumProvCCIAA, {kComune, kProgrREA}},
        {kComune, {kProv, kNumProvCCIAA}},     {kProv, {kIndirizzo, kComune}},
        {kIndirizzo, {kProvCCIAA, kProv}},
    };
    const auto it = nextPrevious.find(column);
    // Example: Tab in Prov. moves to Indirizzo, and Shift+Tab in Prov.CCIAA wraps to Indirizzo. In
    // a check-box column Tab is still consumed but moves nowhere.
    if (it != nextPrevious.end())
        lbLuoghi->editCell(row, platform::shiftKeyDown() ? it->second.second : it->second.first);
    return true;
}

void SchedaContribuenti::bbPiu_Action()
{
    // A new row opens straight into editing its first column.
    lbLuoghi->addRow(QString());
    lbLuoghi->editCell(lbLuoghi->lastIndex(), kProvCCIAA);
}

void SchedaContribuenti::bbMeno_Action()
{
    const int row = lbLuoghi->listIndex();
    // No row selected (-1) removes nothing.
    if (row >= 0)
        lbLuoghi->removeRow(row);
}

void SchedaContribuenti::pbAnnulla_Action()
{
    // Clears App's edit flag before closing.
    App::instance().ContribuentiModifica = false;
    Close();
}

// --- Loading -------------------------------------------------------------------------------

void SchedaContribuenti::Event_Open()
{
    App& app = App::instance();
    // For a new taxpayer the form stays empty.
    if (!app.ContribuentiModifica)
        return;
    const platform::Result<std::optional<StoredTaxpayer>> stored =
        TaxpayerStore::load(*app.dbContrib, app.ContribuentiCF);
    if (!stored) {
        // Not a taxpayer that is no longer there: opened empty, as for a new one, the form would
        // have the user type in again a taxpayer that the registry holds.
        platform::Dialogs::message(
            files::readFailureMessage(stored.failure(), files::FileRole::TaxpayerRegistry)
            + QStringLiteral(" La scheda del contribuente non può essere aperta."));
        Close();
        return;
    }
    if (!*stored)
        return; // no longer in the registry: the form stays as for a new taxpayer
    const StoredTaxpayer& found = **stored;
    // Updating by the opened code, not by the field, lets the user change the taxpayer's code in
    // the form.
    m_editsExisting = true;
    m_openedCode = app.ContribuentiCF;
    showRecord(found.record);
    // The sex row is looked up from the stored text after showRecord has run, so it replaces
    // whatever row showRecord set.
    pmSesso->setListIndex(Module1::CercaNome(found.record.sesso, *pmSesso));
    // The row id is kept for the Contribuenti row this form now edits.
    idContrib = static_cast<int>(found.id);
}

void SchedaContribuenti::showRecord(const TaxpayerRecord& r)
{
    if (efCodFisc->text() != r.codFisc)
        efCodFisc->setText(r.codFisc);
    efCognome->setText(r.cognome);
    efNome->setText(r.nome);
    // A negative row leaves the popup as it is.
    if (r.sessoRow >= 0)
        pmSesso->setListIndex(r.sessoRow);
    efDataNascita->setText(r.dataNascita);
    efComunePF->setText(r.comunePF);
    efProvPF->setText(r.provPF);
    efDenom->setText(r.denominazione);
    efComunePNF->setText(r.comunePNF);
    efProvPNF->setText(r.provPNF);

    const int rows = static_cast<int>(r.luoghi.size());
    for (int row = 0; row < rows; ++row) {
        const TaxpayerPlace& p = r.luoghi[static_cast<size_t>(row)];
        // Rows already in the grid are reused and only missing ones are added. Called with the
        // record just read from the grid, it therefore rewrites the cells in place.
        if (row >= lbLuoghi->listCount())
            lbLuoghi->addRow(p.provCCIAA);
        lbLuoghi->setCell(row, kProvCCIAA, p.provCCIAA);
        lbLuoghi->setCell(row, kNumREA, p.numREA);
        lbLuoghi->setCell(row, kProgrREA, p.progrREA);
        lbLuoghi->setCellCheck(row, kAssIdREA, p.assIdREA);
        lbLuoghi->setCell(row, kNumProvCCIAA, p.numProvCCIAA);
        lbLuoghi->setCell(row, kComune, p.comune);
        lbLuoghi->setCell(row, kProv, p.prov);
        lbLuoghi->setCell(row, kIndirizzo, p.indirizzo);
        lbLuoghi->setCellCheck(row, kEccez, p.eccez);
        lbLuoghi->setCellCheck(row, kVentilaz, p.ventilaz);
    }
}

// --- Checking and saving -------------------------------------------------------------------

TaxpayerRecord SchedaContribuenti::readControls() const
{
    TaxpayerRecord r;
    r.codFisc = efCodFisc->text();
    r.cognome = efCognome->text();
    r.nome = efNome->text();
    r.sessoRow = pmSesso->listIndex();
    // Row 0 gives the empty text, meaning no sex chosen.
    r.sesso = r.sessoRow >= 0 ? pmSesso->itemText(r.sessoRow) : QString();
    r.dataNascita = efDataNascita->text();
    r.comunePF = efComunePF->text();
    r.provPF = efProvPF->text();
    r.denominazione = efDenom->text();
    r.comunePNF = efComunePNF->text();
    r.provPNF = efProvPNF->text();
    for (int row = 0; row < lbLuoghi->listCount(); ++row) {
        TaxpayerPlace p;
        p.provCCIAA = lbLuoghi->cell(row, kProvCCIAA);
        p.numREA = lbLuoghi->cell(row, kNumREA);
        p.progrREA = lbLuoghi->cell(row, kProgrREA);
        p.assIdREA = lbLuoghi->cellCheck(row, kAssIdREA);
        p.numProvCCIAA = lbLuoghi->cell(row, kNumProvCCIAA);
        p.comune = lbLuoghi->cell(row, kComune);
        p.prov = lbLuoghi->cell(row, kProv);
        p.indirizzo = lbLuoghi->cell(row, kIndirizzo);
        p.eccez = lbLuoghi->cellCheck(row, kEccez);
        p.ventilaz = lbLuoghi->cellCheck(row, kVentilaz);
        r.luoghi.push_back(p);
    }
    return r;
}

void SchedaContribuenti::pbOK_Action()
{
    TaxpayerRecord record = readControls();
    // checkTaxpayer receives the record and may change it; an empty result means every check
    // passed.
    const QString problem = checkTaxpayer(record);
    // What the checks emptied shows at once, also when a later check fails.
    showRecord(record);
    if (!problem.isEmpty()) {
        platform::Dialogs::message(problem);
        return;
    }

    platform::Database& db = *App::instance().dbContrib;
    const platform::Result<TaxpayerStore::SaveResult> result =
        m_editsExisting ? TaxpayerStore::update(db, m_openedCode, record) : TaxpayerStore::insert(db, record);
    const QString unsaved = QStringLiteral(" Il contribuente non è stato salvato.");
    // The registry could not be read, so nothing was written and the form stays open.
    if (!result) {
        platform::Dialogs::message(files::readFailureMessage(result.failure(), files::FileRole::TaxpayerRegistry)
                                   + unsaved);
        return;
    }
    switch (result->outcome) {
    case SaveOutcome::Refused:
        // A registry that SQLite finds damaged is told as such, not as a code already taken.
        platform::Dialogs::message(db.damagedOrNoDatabase()
                                       ? files::readFailureMessage(db.failure(), files::FileRole::TaxpayerRegistry)
                                           + unsaved
                                       : registrySaveErrorMessage());
        return;
    case SaveOutcome::Gone:
        // Deleted while the form was open, through the list or by another program. Closed now, the
        // form would look saved and take what was typed with it: it stays open, as after any save
        // that fails.
        platform::Dialogs::message(QStringLiteral("Il contribuente con codice fiscale ") + texts::quoted(m_openedCode)
                                   + QStringLiteral(" non è più nell'archivio dei contribuenti (forse è stato "
                                                    "eliminato mentre la scheda era aperta): nulla è stato salvato."));
        return;
    case SaveOutcome::Saved:
        // The saved row's id replaces the one kept from loading; for a new taxpayer it is the
        // inserted row's id.
        idContrib = static_cast<int>(result->id);
        break;
    }
    // Reached only after Saved, because every other outcome has already returned with the form
    // open.
    Close();
}
