#include "app/App.h"
#include "app/FileTypes1.h"
#include "app/Info.h"
#include "app/MenuBar1.h"
#include "communication/Archive.h"
#include "communication/Comunicazione.h"
#include "communication/CreaComunicazione.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "platform/Dates.h"
#include "platform/Frame.h"
#include "platform/ListBox.h"

#include "support/AppFixture.h"
#include "support/DatabaseRows.h"
#include "support/Input.h"
#include "support/Menus.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using platform::PopupMenu;

namespace {

const QString kRossi = u"RSSMRA80A01H501U"_s;
const QString kAlfa = u"01234567890"_s;
const QString kVerdi = u"VRDLGU75C12F205X"_s;

// The open window of class T, without creating one.
template <class T>
T* openWindow()
{
    for (platform::Window* window : platform::Window::openWindows())
        if (auto* found = qobject_cast<T*>(window))
            return found;
    return nullptr;
}

QStringList rowsOf(const PopupMenu* popup)
{
    QStringList rows;
    for (int row = 0; row < popup->count(); ++row)
        rows << popup->itemText(row);
    return rows;
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Picks a row as a user does: a click opens the popup, a click on the row chooses it.
void pick(PopupMenu* popup, int row)
{
    QTest::mouseClick(popup, Qt::LeftButton);
    QAbstractItemView* view = popup->view();
    ASSERT_TRUE(testsupport::waitFor([view] { return view->isVisible(); })) << "the popup opens";
    // The popup takes no release until a double click would be over (it would be the opening one):
    // until a timer of its own, started by the opening press, has gone off. No event outside it
    // tells when: the wait lets that time pass, a lower bound that a busy machine only draws out,
    // and then lets the timer be handled, which the wait itself may not have done if it ended on a
    // sleep drawn out past its time.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QCoreApplication::processEvents();
    const QRect cell = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    ASSERT_TRUE(testsupport::waitFor([view] { return !view->isVisible(); })) << "the popup closes";
    ASSERT_EQ(popup->listIndex(), row);
}

class NewCommunicationTest : public testsupport::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        platform::Clock::setToday(QDate(2013, 3, 15));
        startProgram();
        Info::instance()->Close();
    }

    void TearDown() override
    {
        AppFixture::TearDown();
        platform::Clock::setToday(QDate());
    }

    static platform::Database& contrib() { return *App::instance().dbContrib; }

    static qint64 exec(const QString& sql, const QVariantList& values = {}) { return testsupport::exec(contrib(), sql, values); }

    // A taxpayer with every name column filled: which of them the window shows is its choice.
    static qint64 addTaxpayer(const QString& code, const QString& surname, const QString& name, const QString& company)
    {
        return exec(u"INSERT INTO Contribuenti (CodFisc, Cognome, Nome, Sesso, DataNascita, ComunePF, ProvPF, "
                    "Denominazione, ComunePNF, ProvPNF) VALUES (?, ?, ?, '', '', '', '', ?, '', '')"_s,
                    {code, surname, name, company});
    }

    static qint64 addPlace(qint64 taxpayer, const QString& town, const QString& address)
    {
        return exec(u"INSERT INTO Luoghi (IDContrib, ProvCCIAA, NumREA, ProgrREA, AssIDREA, NumProvCCIAA, Comune, "
                    "Prov, Indirizzo, Eccez, Ventilaz) VALUES (?, 'RM', '123456', '1', 'True', '', ?, 'RM', ?, "
                    "'False', 'False')"_s,
                    {QString::number(taxpayer), town, address});
    }

    // Three taxpayers, inserted out of code order; Verdi, the greatest code, has two places.
    void addThreeTaxpayers()
    {
        rossi = addTaxpayer(kRossi, u"ROSSI"_s, u"MARIO"_s, QString());
        verdi = addTaxpayer(kVerdi, u"VERDI"_s, u"LUIGI"_s, u"NON MOSTRATA"_s);
        addTaxpayer(kAlfa, u"NON"_s, u"MOSTRATO"_s, u"ALFA SPA"_s);
        verdiPlaces = {addPlace(verdi, u"ROMA"_s, u"VIA ROMA 1"_s), addPlace(verdi, u"TIVOLI"_s, u"PIAZZA GARIBALDI 2"_s)};
    }

    // "Nuova" chosen from the menu bar; the window it left open, if any.
    static CreaComunicazione* chooseNuova()
    {
        EXPECT_TRUE(testsupport::chooseMenuItem(*MenuBar1::instance(), u"ComunicazioniNuova"_s));
        return openWindow<CreaComunicazione>();
    }

    static void press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Marks the hand-over properties, so that a test sees whether anything wrote them.
    static void markApp()
    {
        App& app = App::instance();
        app.CodFisc = u"INTATTO"_s;
        app.mese = 7;
        app.anno = 1999;
        app.Archiviocorrente = u"/intatto.arcqv"_s;
    }

    static void expectAppMarked()
    {
        const App& app = App::instance();
        EXPECT_EQ(app.CodFisc, u"INTATTO"_s);
        EXPECT_EQ(app.mese, 7);
        EXPECT_EQ(app.anno, 1999);
        EXPECT_EQ(app.Archiviocorrente, u"/intatto.arcqv"_s);
    }

    static QString saveDialog(const QString& suggested)
    {
        return u"save|Crea Archivio Comunicazione|Archivio di Quorvel (*.arcqv)|"_s + suggested;
    }

    qint64 rossi = 0;
    qint64 verdi = 0;
    std::vector<qint64> verdiPlaces;
};

TEST_F(NewCommunicationTest, OpensAsDesignedWithEveryTaxpayerMonthAndYear)
{
    addThreeTaxpayers();
    CreaComunicazione* w = chooseNuova();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(platform::Frame::instance()->frontWindow(), w);
    EXPECT_EQ(w->windowTitle(), u"Crea Nuova Comunicazione"_s);
    EXPECT_EQ(w->size(), QSize(581, 139));
    EXPECT_TRUE(dialogs.messages.isEmpty());

    const struct {
        QWidget* control;
        const char* name;
        QRect geometry;
        const char* text;
    } controls[] = {
        {w->StaticText1, "StaticText1", {20, 14, 184, 20}, "Contribuente"},
        {w->pmContrib1, "pmContrib1", {216, 14, 345, 20}, nullptr},
        {w->stPeriodo1, "stPeriodo1", {20, 46, 184, 20}, "Periodo di riferimento"},
        {w->pmMese1, "pmMese1", {216, 46, 108, 20}, nullptr},
        {w->pmAnno1, "pmAnno1", {342, 46, 80, 20}, nullptr},
        {w->PushButton1, "PushButton1", {20, 99, 80, 22}, "Annulla"},
        {w->PushButton2, "PushButton2", {481, 99, 80, 22}, "Salva"},
    };
    for (const auto& c : controls) {
        EXPECT_EQ(c.control->objectName(), QString::fromLatin1(c.name));
        EXPECT_EQ(c.control->geometry(), c.geometry) << c.name;
        EXPECT_TRUE(c.control->isVisible() && c.control->isEnabled()) << c.name;
        if (auto* label = qobject_cast<QLabel*>(c.control)) {
            EXPECT_EQ(label->text(), QString::fromUtf8(c.text));
        } else if (auto* button = qobject_cast<QPushButton*>(c.control)) {
            EXPECT_EQ(button->text(), QString::fromUtf8(c.text));
        } else {
            EXPECT_NE(qobject_cast<PopupMenu*>(c.control), nullptr) << c.name;
        }
    }
    EXPECT_TRUE(w->PushButton2->isDefault());

    // Code order (digits before letters); the code's length alone picks the name columns.
    EXPECT_EQ(rowsOf(w->pmContrib1), (QStringList{u"01234567890 - ALFA SPA"_s, u"RSSMRA80A01H501U - ROSSI MARIO"_s,
                                                   u"VRDLGU75C12F205X - VERDI LUIGI"_s}));
    EXPECT_EQ(w->pmContrib1->listIndex(), 2);
    EXPECT_EQ(rowsOf(w->pmMese1),
              (QStringList{u"Gennaio"_s, u"Febbraio"_s, u"Marzo"_s, u"Aprile"_s, u"Maggio"_s, u"Giugno"_s, u"Luglio"_s,
                           u"Agosto"_s, u"Settembre"_s, u"Ottobre"_s, u"Novembre"_s, u"Dicembre"_s}));
    EXPECT_EQ(w->pmMese1->listIndex(), 0);
    EXPECT_EQ(rowsOf(w->pmAnno1), (QStringList{u"2013"_s, u"2012"_s, u"2011"_s, u"2010"_s, u"2009"_s}));
    EXPECT_EQ(w->pmAnno1->listIndex(), 0);
}

TEST_F(NewCommunicationTest, TheYearsRunFromTheClocksYearDownTo2009)
{
    addTaxpayer(kAlfa, QString(), QString(), u"ALFA SPA"_s);
    const struct {
        QDate today;
        QStringList years;
    } cases[] = {
        {QDate(2009, 12, 31), {u"2009"_s}},
        {QDate(2011, 1, 1), {u"2011"_s, u"2010"_s, u"2009"_s}},
    };
    for (const auto& c : cases) {
        platform::Clock::setToday(c.today);
        CreaComunicazione* w = chooseNuova();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(rowsOf(w->pmAnno1), c.years) << c.today.toString().toStdString();
        EXPECT_EQ(w->pmAnno1->listIndex(), 0);
        press(w->PushButton1);
        ASSERT_TRUE(w->isClosed());
    }
}

// A registry that cannot be read is not one without taxpayers: it is told as what it is.
TEST_F(NewCommunicationTest, WithoutTaxpayersOrWithAnUnreadableRegistryItSaysWhichAndNoWindowStays)
{
    const struct {
        const char* name;
        std::function<void()> registryChange; // none: the registry is simply empty
        QString message;
    } cases[] = {
        {"empty registry", {}, u"Non ci sono Contribuenti!"_s},
        {"registry without its table", [this] { exec(u"ALTER TABLE Contribuenti RENAME TO Altro"_s); },
         u"Non si riesce a leggere l'archivio dei contribuenti «Contribuenti.rsd»: SQLite risponde «no such table: "
         "Contribuenti» (errore 1)."_s},
        {"damaged registry",
         [this] {
             exec(u"ALTER TABLE Altro RENAME TO Contribuenti"_s);
             // The list is read in code order, through the index of the codes.
             testsupport::damageRootPage(programFile(u"Contribuenti.rsd"_s), u"sqlite_autoindex_Contribuenti_1"_s);
         },
         u"L'archivio dei contribuenti «Contribuenti.rsd» è danneggiato o non è quello scritto da Quorvel: SQLite non "
         "riesce a leggerlo («database disk image is malformed»). Rimettere al suo posto, accanto al programma, una "
         "copia integra del file."_s},
    };
    for (const auto& c : cases) {
        if (c.registryChange)
            c.registryChange();
        dialogs.messages.clear();
        EXPECT_EQ(chooseNuova(), nullptr) << c.name;
        EXPECT_EQ(dialogs.messages, QStringList{c.message}) << c.name;
        EXPECT_TRUE(dialogs.fileDialogs.isEmpty()) << c.name;
        QApplication::processEvents();
        EXPECT_EQ(platform::Frame::instance()->frontWindow(), nullptr) << c.name;
        // Nothing stands in front: the command stays available and says it again.
        MenuBar1::instance()->update();
        EXPECT_TRUE(ComunicazioniNuova()->isEnabled()) << c.name;
    }
}

// A registry damaged so that its taxpayers are not read, without an error, is not one without
// taxpayers either: its integrity check finds the damage, which is told.
TEST_F(NewCommunicationTest, TaxpayersThatADamagedRegistryDoesNotReadAreNotTakenForNone)
{
    addTaxpayer(kAlfa, QString(), QString(), u"ALFA SPA"_s);
    for (const QString& name : {u"Contribuenti"_s, u"sqlite_autoindex_Contribuenti_1"_s})
        testsupport::hideRows(programFile(u"Contribuenti.rsd"_s), name);
    ASSERT_EQ(testsupport::rows(contrib(), u"SELECT CodFisc AS c0 FROM Contribuenti ORDER BY CodFisc"_s), QStringList())
        << "no taxpayer read, and no error";

    EXPECT_EQ(chooseNuova(), nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith(u"L'archivio dei contribuenti «Contribuenti.rsd» è danneggiato: il "
                                               "controllo di integrità di SQLite ha trovato «Fragmentation of "_s))
        << dialogs.messages[0].toStdString();
    EXPECT_TRUE(dialogs.messages[0].endsWith(u"». Rimettere al suo posto, accanto al programma, una copia integra del "
                                             "file."_s))
        << dialogs.messages[0].toStdString();
    EXPECT_TRUE(dialogs.fileDialogs.isEmpty());
    EXPECT_EQ(openWindow<Comunicazione>(), nullptr);
}

TEST_F(NewCommunicationTest, SalvaOffersTheSuggestedNameAndACancelledDialogChangesNothing)
{
    addThreeTaxpayers();
    markApp();
    CreaComunicazione* w = chooseNuova();
    ASSERT_NE(w, nullptr);

    // The defaults: the last taxpayer, January, the current year. Return presses "Salva".
    dialogs.answerFile(QString());
    QTest::keyClick(w->pmAnno1, Qt::Key_Return);
    EXPECT_EQ(dialogs.fileDialogs, QStringList{saveDialog(u"VRDLGU75C12F205X_GEN13"_s)});
    EXPECT_FALSE(w->isClosed());
    EXPECT_EQ(openWindow<CreaComunicazione>(), w);
    expectAppMarked();
    EXPECT_EQ(openWindow<Comunicazione>(), nullptr);

    // Other picks, and the dialog is offered again with their name.
    const struct {
        int taxpayer, month, year;
        const char* suggested;
    } picks[] = {{0, 11, 3, "01234567890_DIC10"}, {1, 2, 0, "RSSMRA80A01H501U_MAR13"}};
    for (const auto& p : picks) {
        pick(w->pmContrib1, p.taxpayer);
        pick(w->pmMese1, p.month);
        pick(w->pmAnno1, p.year);
        dialogs.fileDialogs.clear();
        dialogs.answerFile(QString());
        press(w->PushButton2);
        EXPECT_EQ(dialogs.fileDialogs, QStringList{saveDialog(QString::fromLatin1(p.suggested))});
        EXPECT_FALSE(w->isClosed());
    }
    EXPECT_EQ(w->pmContrib1->listIndex(), 1) << "the selections stay as they were";
    EXPECT_EQ(w->pmMese1->listIndex(), 2);
    expectAppMarked();
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(NewCommunicationTest, AUserStartsACommunicationAndTheEditorOpensOnTheNewArchive)
{
    addThreeTaxpayers();
    CreaComunicazione* w = chooseNuova();
    ASSERT_NE(w, nullptr);
    pick(w->pmContrib1, 2);
    pick(w->pmMese1, 2);
    pick(w->pmAnno1, 1);
    // A name typed without its extension gets it.
    const QString chosen = folder.file(u"verdi marzo"_s);
    dialogs.answerFile(chosen);
    press(w->PushButton2);

    const QString archive = chosen + u".arcqv"_s;
    const App& app = App::instance();
    EXPECT_EQ(app.CodFisc, kVerdi);
    EXPECT_EQ(app.mese, 2);
    EXPECT_EQ(app.anno, 2012);
    EXPECT_EQ(app.Archiviocorrente, archive);
    EXPECT_TRUE(w->isClosed());
    EXPECT_EQ(openWindow<CreaComunicazione>(), nullptr);
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // The editor read the four properties as it was made: its taxpayer, period and places.
    Comunicazione* editor = openWindow<Comunicazione>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(platform::Frame::instance()->frontWindow(), editor);
    EXPECT_EQ(editor->windowTitle(), u"Comunicazione - verdi marzo.arcqv"_s);
    EXPECT_EQ(editor->pmContrib->text(), u"VRDLGU75C12F205X - VERDI LUIGI"_s);
    EXPECT_EQ(editor->pmMese->text(), u"Marzo"_s);
    EXPECT_EQ(editor->pmAnno->text(), u"2012"_s);
    ASSERT_EQ(editor->lbLuoghi->listCount(), 2);
    EXPECT_EQ(editor->lbLuoghi->cell(0, 0), u"ROMA(RM) - VIA ROMA 1"_s);
    EXPECT_EQ(editor->lbLuoghi->cell(1, 0), u"TIVOLI(RM) - PIAZZA GARIBALDI 2"_s);

    // The archive exists with the taxpayer's places, all included.
    EXPECT_FALSE(QFile::exists(chosen));
    platform::Database stored(archive);
    ASSERT_TRUE(stored.connect());
    auto rs = stored.select(u"SELECT count(*) AS n FROM Luoghi WHERE Includi='True'"_s);
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->fieldInteger(u"n"_s), 2);
}

TEST_F(NewCommunicationTest, InFrontItDisablesTheWindowCommandsAndAnnullaOrEscapeCloseIt)
{
    addThreeTaxpayers();
    markApp();
    const QList<QAction*> commands{ArchivioContribuenti(), ArchivioIntermediari(), ComunicazioniNuova(),
                                   ComunicazioniApri(), ComunicazioniEsporta()};
    const auto enabledCommands = [&commands] {
        MenuBar1::instance()->update();
        int enabled = 0;
        for (QAction* item : commands)
            enabled += item->isEnabled() ? 1 : 0;
        return enabled;
    };

    const struct {
        const char* how;
        void (*close)(CreaComunicazione*);
    } closings[] = {
        {"Annulla", [](CreaComunicazione* w) { press(w->PushButton1); }},
        {"Escape", [](CreaComunicazione* w) { QTest::keyClick(w->pmMese1, Qt::Key_Escape); }},
    };
    for (const auto& c : closings) {
        CreaComunicazione* w = chooseNuova();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(enabledCommands(), 0) << c.how;
        EXPECT_FALSE(testsupport::chooseMenuItem(*MenuBar1::instance(), u"ComunicazioniNuova"_s)) << c.how;
        c.close(w);
        EXPECT_TRUE(w->isClosed()) << c.how;
        EXPECT_EQ(enabledCommands(), 5) << c.how;
    }
    EXPECT_TRUE(dialogs.fileDialogs.isEmpty());
    expectAppMarked();
}

TEST_F(NewCommunicationTest, AskedForAgainBehindTheAboutWindowItIsTheSameWindowAsItWas)
{
    addThreeTaxpayers();
    CreaComunicazione* w = chooseNuova();
    ASSERT_NE(w, nullptr);
    pick(w->pmMese1, 4);
    ASSERT_TRUE(testsupport::chooseMenuItem(*MenuBar1::instance(), u"ArchivioInfosuQuorvel"_s));
    ASSERT_EQ(platform::Frame::instance()->frontWindow(), Info::instance());

    EXPECT_EQ(chooseNuova(), w);
    EXPECT_EQ(w->pmContrib1->count(), 3) << "nothing is filled again";
    EXPECT_EQ(w->pmMese1->count(), 12);
    EXPECT_EQ(w->pmMese1->listIndex(), 4);
}

// The user names a file that already holds something.
class ExistingFileTest : public NewCommunicationTest {
protected:
    // An archive of a taxpayer and period, with the given places and one day of takings for the
    // first, as an older build left it (without a header row when `code` is empty).
    static void writeArchive(const QString& path, const QString& code, int month, const QString& year,
                             const std::vector<qint64>& places)
    {
        testsupport::makeDatabase(path, communication::Archive::tableStatements());
        communication::Archive archive(path);
        ASSERT_TRUE(archive.open());
        std::vector<communication::IncludedPlace> included;
        for (qint64 place : places)
            included.push_back({place, true});
        ASSERT_TRUE(archive.rewritePlaces(included, contrib()));
        communication::DayRow day;
        day.date = QDate(2013, month + 1, 4);
        day.absent = false;
        day.amounts[communication::DayRow::R10] = u"150,00"_s;
        ASSERT_TRUE(archive.rewriteDays(places.front(), {day}));
        if (code.isEmpty())
            return;
        communication::GeneralData data;
        data.month = month;
        data.year = year;
        data.intermediary = u"Invio telematico diretto"_s;
        ASSERT_TRUE(archive.writeHeader(data, communication::TaxpayerRef{code, 1}));
    }
};

TEST_F(ExistingFileTest, ThisCommunicationsOwnArchiveIsOpenedWithEverythingItHolds)
{
    addThreeTaxpayers();
    const qint64 roma = verdiPlaces.front();
    const QString path = folder.file(u"verdi gennaio.arcqv"_s);
    writeArchive(path, kVerdi, 0, u"2013"_s, {roma});
    const QByteArray before = bytesOf(path);

    CreaComunicazione* w = chooseNuova();
    ASSERT_NE(w, nullptr);
    dialogs.answerFile(path);
    press(w->PushButton2); // the defaults: Verdi, January 2013

    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(w->isClosed());
    Comunicazione* editor = openWindow<Comunicazione>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), u"Comunicazione - verdi gennaio.arcqv"_s);
    EXPECT_EQ(App::instance().Archiviocorrente, path);
    // Opened, not made again: the archive keeps its one place (of Verdi's two) and its day.
    EXPECT_EQ(bytesOf(path), before);
    EXPECT_EQ(editor->lbLuoghi->listCount(), 2) << "the list shows every place of the taxpayer";
    ASSERT_TRUE(editor->dbComun);
    const auto days = editor->dbComun->days(roma);
    ASSERT_TRUE(days);
    ASSERT_EQ(days->size(), 1u);
    EXPECT_EQ(days->front().amounts[communication::DayRow::R10], u"150,00"_s);
}

// A dotted name comes back from the save dialog without the extension; the archive it then
// names is asked about before anything opens it.
TEST_F(ExistingFileTest, AnArchiveChosenByADottedNameWithoutItsExtensionIsAskedAboutFirst)
{
    addThreeTaxpayers();
    const qint64 roma = verdiPlaces.front();
    const QString path = folder.file(u"verdi gennaio.2013.arcqv"_s);
    const QString typed = folder.file(u"verdi gennaio.2013"_s);
    writeArchive(path, kVerdi, 0, u"2013"_s, {roma});
    const QByteArray before = bytesOf(path);
    const QString question = u"Il file «verdi gennaio.2013.arcqv» esiste già. Sostituirlo?"_s;
    markApp();

    // "No" offers the dialog again on the name just typed; cancelled there, nothing happened.
    CreaComunicazione* w = chooseNuova();
    ASSERT_NE(w, nullptr);
    dialogs.answerFile(typed);
    dialogs.answerConfirm(false);
    dialogs.answerFile(QString());
    press(w->PushButton2); // the defaults: Verdi, January 2013

    EXPECT_EQ(dialogs.confirmations, QStringList{question});
    EXPECT_EQ(dialogs.fileDialogs, (QStringList{saveDialog(u"VRDLGU75C12F205X_GEN13"_s), saveDialog(typed)}));
    EXPECT_FALSE(w->isClosed());
    EXPECT_EQ(openWindow<Comunicazione>(), nullptr);
    expectAppMarked();
    EXPECT_EQ(bytesOf(path), before);
    EXPECT_FALSE(QFile::exists(typed));

    // "Si": this communication's own archive opens with what it holds.
    dialogs.answerFile(typed);
    dialogs.answerConfirm(true);
    press(w->PushButton2);

    EXPECT_EQ(dialogs.confirmations, (QStringList{question, question}));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(dialogs.unexpected, 0);
    EXPECT_TRUE(w->isClosed());
    Comunicazione* editor = openWindow<Comunicazione>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), u"Comunicazione - verdi gennaio.2013.arcqv"_s);
    EXPECT_EQ(App::instance().Archiviocorrente, path);
    EXPECT_EQ(bytesOf(path), before);
    EXPECT_FALSE(QFile::exists(typed));
    ASSERT_TRUE(editor->dbComun);
    const auto days = editor->dbComun->days(roma);
    ASSERT_TRUE(days);
    ASSERT_EQ(days->size(), 1u);
    EXPECT_EQ(days->front().amounts[communication::DayRow::R10], u"150,00"_s);
}


TEST_F(ExistingFileTest, AnArchiveWithoutHeaderIsTakenAsThisCommunicationOnlyIfTheUserSaysSo)
{
    addThreeTaxpayers();
    const qint64 roma = verdiPlaces.front();
    const QString path = folder.file(u"senza dati.arcqv"_s);
    writeArchive(path, QString(), 0, QString(), {roma});
    const auto placesAndDays = [&path] {
        return testsupport::fileRows(path, u"SELECT idLuogo AS c0, Includi AS c1, Eccez AS c2, Ventilaz AS c3 "
                                           "FROM Luoghi ORDER BY ROWID"_s)
               + testsupport::fileRows(path, u"SELECT idLuogo AS c0, Data AS c1, Assenza AS c2, ImpVV AS c3, "
                                             "Imp04 AS c4, Imp10 AS c5, Imp20 AS c6, ImpNI AS c7, ImpES AS c8, "
                                             "ImpRP AS c9 FROM Dettaglio ORDER BY ROWID"_s);
    };
    const QStringList stored = placesAndDays();
    ASSERT_EQ(stored.size(), 2);
    const QString question = u"Il file "_s + QDir::toNativeSeparators(path)
                             + u" è un archivio di comunicazione che non contiene ancora i dati generali. Riprenderlo "
                               "come comunicazione di VRDLGU75C12F205X per Gennaio 2013? I dati generali vi vengono "
                               "registrati subito; i corrispettivi già salvati restano come sono."_s;

    // "No": nothing is written and the window stays for another choice.
    const QByteArray before = bytesOf(path);
    markApp();
    CreaComunicazione* w = chooseNuova();
    ASSERT_NE(w, nullptr);
    dialogs.answerFile(path);
    dialogs.answerConfirm(false);
    press(w->PushButton2); // Verdi, January 2013
    EXPECT_EQ(dialogs.confirmations, QStringList{question});
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(bytesOf(path), before);
    EXPECT_FALSE(w->isClosed());
    EXPECT_EQ(openWindow<Comunicazione>(), nullptr);
    expectAppMarked();

    // "Si": the editor opens on it and it says at once whose it is; its places and days stay.
    dialogs.answerFile(path);
    dialogs.answerConfirm(true);
    press(w->PushButton2);
    EXPECT_EQ(dialogs.confirmations, (QStringList{question, question}));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
    EXPECT_TRUE(w->isClosed());
    Comunicazione* editor = openWindow<Comunicazione>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(App::instance().Archiviocorrente, path);
    EXPECT_EQ(testsupport::fileRows(path, u"SELECT Contrib AS c0, IdContrib AS c1, Tipo AS c2, DataOpz AS c3, Prot AS c4, "
                                          "Periodo AS c5, Anno AS c6, Intermed AS c7, Impegno AS c8, DataImp AS c9 "
                                          "FROM Record0"_s),
              QStringList{u"VRDLGU75C12F205X|%1|0|||0|2013|Invio telematico diretto|0|"_s.arg(verdi)});
    EXPECT_EQ(placesAndDays(), stored);
    EXPECT_EQ(dialogs.unexpected, 0);
}

enum class Held { OtherTaxpayer, OtherMonth, OtherYear, NoHeaderOfOtherPlaces, NotAnArchive };

struct Refusal {
    const char* name;
    Held held;
    bool typedWithoutExtension;
    const char* because; // part of the message
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class RefusedFileTest : public ExistingFileTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedFileTest, IsNeitherOpenedNorOverwrittenAndTheWindowStaysForAnotherChoice)
{
    const Refusal& r = GetParam();
    addThreeTaxpayers();
    const QString path = folder.file(u"esistente.arcqv"_s);
    switch (r.held) {
    case Held::OtherTaxpayer: writeArchive(path, kRossi, 0, u"2013"_s, {verdiPlaces.front()}); break;
    case Held::OtherMonth: writeArchive(path, kVerdi, 1, u"2013"_s, {verdiPlaces.front()}); break;
    case Held::OtherYear: writeArchive(path, kVerdi, 0, u"2012"_s, {verdiPlaces.front()}); break;
    case Held::NoHeaderOfOtherPlaces: writeArchive(path, QString(), 0, QString(), {addPlace(rossi, u"ROMA"_s, u"VIA ROMA 1"_s)}); break;
    case Held::NotAnArchive: {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Appunti di marzo, da non perdere.\n");
        break;
    }
    }
    const QByteArray before = bytesOf(path);
    markApp();

    CreaComunicazione* w = chooseNuova();
    ASSERT_NE(w, nullptr);
    dialogs.answerFile(r.typedWithoutExtension ? folder.file(u"esistente"_s) : path);
    // Reached by its extension, the existing file is asked about first; "Si" still refuses it.
    if (r.typedWithoutExtension)
        dialogs.answerConfirm(true);
    press(w->PushButton2); // Verdi, January 2013

    EXPECT_EQ(dialogs.confirmations,
              r.typedWithoutExtension ? QStringList{u"Il file «esistente.arcqv» esiste già. Sostituirlo?"_s} : QStringList());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.front().startsWith(u"Il file "_s + QDir::toNativeSeparators(path) + u' '))
        << dialogs.messages.front().toStdString();
    EXPECT_TRUE(dialogs.messages.front().contains(QString::fromUtf8(r.because))) << dialogs.messages.front().toStdString();
    EXPECT_TRUE(dialogs.messages.front().contains(u"non viene né aperto né sovrascritto"_s));
    EXPECT_EQ(bytesOf(path), before);
    EXPECT_EQ(openWindow<Comunicazione>(), nullptr);
    expectAppMarked();
    EXPECT_FALSE(w->isClosed());
    EXPECT_EQ(platform::Frame::instance()->frontWindow(), w);

    // Another name, and the communication starts.
    dialogs.answerFile(folder.file(u"nuovo.arcqv"_s));
    press(w->PushButton2);
    EXPECT_EQ(dialogs.fileDialogs.size(), 2);
    EXPECT_TRUE(w->isClosed());
    ASSERT_NE(openWindow<Comunicazione>(), nullptr);
    EXPECT_EQ(App::instance().Archiviocorrente, folder.file(u"nuovo.arcqv"_s));
    EXPECT_EQ(App::instance().CodFisc, kVerdi);
    EXPECT_EQ(bytesOf(path), before);
}

// An archive that does not say whose it is is taken up only when its places are the taxpayer's:
// a registry whose places cannot be read does not say so, and is not taken for one without any.
TEST_F(ExistingFileTest, AnArchiveWithoutHeaderIsRefusedWhenThePlacesOfTheRegistryCannotBeRead)
{
    addThreeTaxpayers();
    const QString path = folder.file(u"senza dati.arcqv"_s);
    writeArchive(path, QString(), 0, QString(), {verdiPlaces.front()});
    const QByteArray before = bytesOf(path);
    CreaComunicazione* w = chooseNuova();
    ASSERT_NE(w, nullptr);
    testsupport::damageRootPage(programFile(u"Contribuenti.rsd"_s), u"Luoghi"_s);

    dialogs.answerFile(path);
    press(w->PushButton2); // Verdi, January 2013
    EXPECT_EQ(dialogs.messages,
              QStringList{u"Il file "_s + QDir::toNativeSeparators(path)
                          + u" è un archivio di comunicazione che non contiene ancora i dati generali e non viene né "
                            "aperto né sovrascritto, perché non si può controllare di chi siano i suoi luoghi. "
                            "L'archivio dei contribuenti «Contribuenti.rsd» è danneggiato o non è quello scritto da "
                            "Quorvel: SQLite non riesce a leggerlo («database disk image is malformed»). Rimettere al "
                            "suo posto, accanto al programma, una copia integra del file."_s});
    EXPECT_TRUE(dialogs.confirmations.isEmpty()) << "nothing is asked about a file that cannot be judged";
    EXPECT_EQ(bytesOf(path), before);
    EXPECT_EQ(openWindow<Comunicazione>(), nullptr);
    EXPECT_FALSE(w->isClosed());
}

// This communication's own archive, which another program holds locked or whose first page is
// damaged, may well be an archive: "Nuova" tells it as "Apri..." does, the lock by SQLite's answer,
// and writes nothing, to it or beside it. The window stays for another choice; once the lock goes,
// the same file opens.
TEST_F(ExistingFileTest, AnArchiveHeldLockedOrDamagedIsToldAsApriTellsItAndNothingIsWritten)
{
    addThreeTaxpayers();
    const QString notUsed = u"Il file non viene né aperto né sovrascritto: scegliere un altro file."_s;
    const QString damaged = folder.file(u"danneggiato.arcqv"_s);
    const QString locked = folder.file(u"bloccato.arcqv"_s);
    const struct {
        QString path;
        QString message;
    } cases[] = {
        {damaged, u"Il file «danneggiato.arcqv» è danneggiato o non è un archivio di Quorvel: SQLite non riesce a "
                  "leggerlo («database disk image is malformed»). Usare una copia integra dell'archivio. "_s + notUsed},
        {locked, u"Database Error: 5\n\ndatabase is locked\n\n"_s + QDir::toNativeSeparators(locked) + u"\n\n"_s + notUsed},
    };
    markApp();
    CreaComunicazione* w = chooseNuova();
    ASSERT_NE(w, nullptr);
    // Held until the check has returned: the check waits for it as long as a connection waits for
    // a lock, and then gives up.
    platform::Database other(locked);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        writeArchive(c.path, kVerdi, 0, u"2013"_s, {verdiPlaces.front()});
        if (c.path == locked) {
            ASSERT_TRUE(other.connect());
            ASSERT_TRUE(other.execute(u"BEGIN EXCLUSIVE"_s));
        } else {
            testsupport::damageFirstPage(c.path);
        }
        const std::map<QString, QByteArray> before = testsupport::regularFilesIn(folder.path());
        dialogs.messages.clear();
        dialogs.answerFile(c.path);

        press(w->PushButton2);  // Verdi, January 2013

        EXPECT_EQ(dialogs.messages, QStringList{c.message});
        EXPECT_TRUE(dialogs.confirmations.isEmpty());
        EXPECT_TRUE(testsupport::regularFilesIn(folder.path()) == before) << "neither the file nor any beside it changes";
        EXPECT_EQ(openWindow<Comunicazione>(), nullptr);
        EXPECT_FALSE(w->isClosed());
        expectAppMarked();
    }

    const QByteArray whole = bytesOf(locked);
    ASSERT_TRUE(other.rollback());
    other.close();
    dialogs.messages.clear();
    dialogs.answerFile(locked);
    press(w->PushButton2);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
    EXPECT_TRUE(w->isClosed());
    ASSERT_NE(openWindow<Comunicazione>(), nullptr);
    EXPECT_EQ(App::instance().Archiviocorrente, locked);
    EXPECT_EQ(bytesOf(locked), whole);
}

// Chosen in the save dialog, a pipe would keep the program waiting for a writer for ever, a
// folder holds no archive: refused at once, by name, and the window stays for another choice.
TEST_F(ExistingFileTest, WhatIsNoRegularFileIsRefusedAtOnceByNameAndTheWindowStays)
{
    addThreeTaxpayers();
    const QString fifo = folder.file(u"pipe.arcqv"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString sub = folder.file(u"cartella.arcqv"_s);
    ASSERT_TRUE(QDir(folder.path()).mkdir(u"cartella.arcqv"_s));
    const QString journalPipe = folder.file(u"giornale.arcqv"_s);
    writeArchive(journalPipe, kVerdi, 0, u"2013"_s, {verdiPlaces.front()});
    ASSERT_EQ(::mkfifo(QFile::encodeName(journalPipe + u"-journal"_s).constData(), 0600), 0);
    const QString refused = u" Il file non viene né aperto né sovrascritto: scegliere un altro file."_s;
    const struct {
        QString path;
        QString message;
    } cases[] = {
        {fifo, u"«pipe.arcqv» non è un file ma una pipe: non è un archivio di Quorvel."_s + refused},
        {sub, u"«cartella.arcqv» non è un file ma una cartella: non è un archivio di Quorvel."_s + refused},
        // This communication's own archive, but SQLite would open the pipe as its journal.
        {journalPipe, u"Accanto a «giornale.arcqv» c'è «giornale.arcqv-journal», che non è un file ma una pipe: SQLite "
                      "lo leggerebbe come parte di «giornale.arcqv», che quindi non può essere letto. Spostare o "
                      "rinominare «giornale.arcqv-journal»."_s + refused},
    };
    const QByteArray archiveBefore = bytesOf(journalPipe);
    CreaComunicazione* w = chooseNuova();
    ASSERT_NE(w, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        dialogs.messages.clear();
        dialogs.answerFile(c.path);
        press(w->PushButton2);  // Verdi, January 2013
        EXPECT_EQ(dialogs.messages, QStringList{c.message});
        EXPECT_EQ(openWindow<Comunicazione>(), nullptr);
        EXPECT_FALSE(w->isClosed());
    }
    EXPECT_EQ(platform::fileKind(fifo), platform::FileKind::Pipe);
    EXPECT_TRUE(QFileInfo(sub).isDir());
    EXPECT_EQ(bytesOf(journalPipe), archiveBefore);
}

// SQLite takes any file by the archive's journal's name for the journal of a save cut short: one
// it did not write, a user's text, it would delete, or roll the archive back with it. Chosen in
// "Nuova", this communication's own archive is refused by that name, the archive and the file keep
// every byte, and the window stays for another choice. An empty one, or one beginning with zeros,
// is no journal to SQLite: the editor opens on the archive. A journal SQLite wrote takes the
// archive back to its last complete save, as "Apri..." does, and the editor opens on it.
TEST_F(ExistingFileTest, AFileByTheJournalsNameThatSQLiteDidNotWriteIsRefusedByNameAndKept)
{
    addThreeTaxpayers();
    const auto choose = [this](const QString& path) {
        CreaComunicazione* w = openWindow<CreaComunicazione>();
        if (!w)
            w = chooseNuova();
        EXPECT_NE(w, nullptr);
        if (!w)
            return false;
        dialogs.messages.clear();
        dialogs.answerFile(path);
        press(w->PushButton2);  // Verdi, January 2013
        return w->isClosed();
    };
    const auto editorOn = [this](const QString& path) {
        Comunicazione* editor = openWindow<Comunicazione>();
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
        EXPECT_EQ(App::instance().Archiviocorrente, path);
        return editor && testsupport::clickCloseBox(editor);
    };
    for (const testsupport::JournalLookalike& lookalike : testsupport::journalLookalikes()) {
        SCOPED_TRACE(lookalike.name);
        const QString name = QString::fromLatin1(lookalike.name) + u".arcqv"_s;
        const QString path = folder.file(name);
        writeArchive(path, kVerdi, 0, u"2013"_s, {verdiPlaces.front()});
        ASSERT_TRUE(testsupport::writeBytes(path + u"-journal"_s, lookalike.bytes));
        const std::map<QString, QByteArray> before = testsupport::regularFilesIn(folder.path());

        const bool closed = choose(path);

        if (lookalike.refused) {
            EXPECT_EQ(dialogs.messages,
                      QStringList{u"Accanto a «%1» c'è «%1-journal», che non è un giornale di SQLite: SQLite lo "
                                  "prenderebbe per il giornale di un salvataggio interrotto di «%1» e lo "
                                  "cancellerebbe, o con esso riporterebbe indietro «%1». Spostare o rinominare "
                                  "«%1-journal». Il file non viene né aperto né sovrascritto: scegliere un altro "
                                  "file."_s.arg(name)});
            EXPECT_FALSE(closed);
            EXPECT_EQ(openWindow<Comunicazione>(), nullptr);
            EXPECT_TRUE(testsupport::regularFilesIn(folder.path()) == before)
                << "neither the archive nor its journal changes";
        } else {
            EXPECT_TRUE(closed);
            EXPECT_TRUE(editorOn(path));
        }
    }

    // A save cut short: many pages of days of no place half written, the journal beside them.
    const QString whole = folder.file(u"intero.arcqv"_s);
    writeArchive(whole, kVerdi, 0, u"2013"_s, {verdiPlaces.front()});
    const QString unfinished = folder.file(u"interrotto.arcqv"_s);
    testsupport::copyWithUnfinishedChange(
        whole, unfinished,
        u"INSERT INTO Dettaglio (idLuogo, ImpRP) WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r "
        "LIMIT 200) SELECT 0, printf('%.1000c', '1') FROM r"_s);
    ASSERT_TRUE(QFile::exists(unfinished + u"-journal"_s));
    EXPECT_TRUE(choose(unfinished));
    EXPECT_TRUE(editorOn(unfinished));
    EXPECT_FALSE(QFile::exists(unfinished + u"-journal"_s));
    EXPECT_EQ(testsupport::fileRows(unfinished, u"SELECT count(*) AS c0 FROM Dettaglio"_s), QStringList{u"1"_s});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedFileTest,
    ::testing::Values(Refusal{"OtherTaxpayer", Held::OtherTaxpayer, false, "«RSSMRA80A01H501U» per Gennaio 2013"},
                      Refusal{"OtherMonth", Held::OtherMonth, false, "«VRDLGU75C12F205X» per Febbraio 2013"},
                      Refusal{"OtherYearTypedWithoutExtension", Held::OtherYear, true,
                              "«VRDLGU75C12F205X» per Gennaio 2012"},
                      Refusal{"ArchiveWithoutHeaderOfAnotherTaxpayersPlaces", Held::NoHeaderOfOtherPlaces, false,
                              "luoghi che nell'archivio dei Contribuenti non sono di VRDLGU75C12F205X"},
                      Refusal{"NotAnArchive", Held::NotAnArchive, false, "non è un archivio di comunicazione"}),
    [](const auto& info) { return std::string(info.param.name); });

// The file that a new communication's archive is, as the user and colleagues find it in the folder.
class NewArchiveFileTest : public NewCommunicationTest {
protected:
    // "Nuova", the popups as they are (VERDI, January, the current year), "Salva", and the save
    // dialog answered with `path`: the editor opens on the new archive.
    void createThroughTheWindow(const QString& path)
    {
        CreaComunicazione* w = chooseNuova();
        ASSERT_NE(w, nullptr);
        dialogs.answerFile(path);
        press(w->PushButton2);
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
        ASSERT_TRUE(w->isClosed());
        ASSERT_NE(openWindow<Comunicazione>(), nullptr);
        EXPECT_EQ(App::instance().Archiviocorrente, path);
    }
};

class NewArchiveModeTest : public NewArchiveFileTest, public ::testing::WithParamInterface<mode_t> {};

TEST_P(NewArchiveModeTest, IsTheModeOfAnyFileTheUserSavesInTheFolder)
{
    addThreeTaxpayers();
    const mode_t mask = GetParam();
    const QString archive = folder.file(u"verdi gennaio.arcqv"_s);
    const QString telematic = folder.file(u"verdi gennaio.grd00"_s);
    const QString plain = folder.file(u"appunti.txt"_s);
    {
        const testsupport::Umask umask(mask);
        createThroughTheWindow(archive);
        // Saved as the telematic file is, and written plainly.
        QSaveFile saved(telematic);
        ASSERT_TRUE(saved.open(QIODevice::WriteOnly) && saved.commit());
        QFile written(plain);
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(testsupport::modeOf(archive), int(0666 & ~mask));
    EXPECT_EQ(testsupport::modeOf(archive), testsupport::modeOf(telematic));
    EXPECT_EQ(testsupport::modeOf(archive), testsupport::modeOf(plain));
}

INSTANTIATE_TEST_SUITE_P(Umasks, NewArchiveModeTest, ::testing::Values(mode_t(022), mode_t(077), mode_t(002)),
                         [](const auto& info) {
                             return "Umask" + QString::number(info.param, 8).rightJustified(4, u'0').toStdString();
                         });

TEST_F(NewArchiveFileTest, ClearsWhatCreationsOfItsNameCutShortLeftUnlessAProgramHoldsIt)
{
    addThreeTaxpayers();
    const QString name = u"verdi gennaio.arcqv"_s;
    // The building files' names carry the program's mark.
    const QString hidden = u"."_s + name + u".quorvel-in-costruzione-"_s;
    const auto at = [this](const QString& entry) { return folder.file(entry); };
    const auto put = [&at](const QString& entry, const QByteArray& bytes) {
        QFile file(at(entry));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) << entry.toStdString();
    };
    const auto entries = [this] {
        QStringList names =
            QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    };
    // An archive with a place, and a journal as SQLite keeps it while a write is pending.
    const QString scratch = at(u"scratch"_s);
    testsupport::makeDatabase(scratch, communication::Archive::tableStatements());
    QByteArray database;
    QByteArray journal;
    {
        platform::Database building(scratch);
        ASSERT_TRUE(building.connect() && building.beginImmediate());
        ASSERT_TRUE(building.execute(u"INSERT INTO Luoghi VALUES (1, 'True', 'False', 'False')"_s));
        database = bytesOf(scratch);
        journal = bytesOf(scratch + u"-journal"_s);
    }
    ASSERT_TRUE(QFile::remove(scratch));
    ASSERT_FALSE(journal.isEmpty());

    // Stopped in the middle of its build: the file with its journal.
    put(hidden + u"Ab12Cd"_s, database);
    put(hidden + u"Ab12Cd-journal"_s, journal);
    // Stopped as soon as its file was made.
    put(hidden + u"zzzzzz"_s, QByteArray());
    // A journal whose file is gone.
    put(hidden + u"Qw7eRt-journal"_s, journal);
    const QStringList removed{hidden + u"Ab12Cd"_s, hidden + u"Ab12Cd-journal"_s, hidden + u"zzzzzz"_s,
                              hidden + u"Qw7eRt-journal"_s};

    // Being built right now (here by another connection, as by another program): held, with its
    // journal.
    const QString live = at(hidden + u"Lk9mNb"_s);
    testsupport::makeDatabase(live, communication::Archive::tableStatements());
    platform::Database other(live);
    ASSERT_TRUE(other.connect() && other.beginImmediate());
    ASSERT_TRUE(other.execute(u"INSERT INTO Luoghi VALUES (1, 'True', 'False', 'False')"_s));
    ASSERT_TRUE(QFile::exists(live + u"-journal"_s));
    // The user's own hidden files beside the archive, a copy of an archive and a text among them,
    // whatever their names; files of the mark that hold what no build leaves; other names and
    // patterns.
    put(u"."_s + name + u"-copia1"_s, database);
    put(u"."_s + name + u"-Ab12Cd"_s, database);
    for (const QString& entry : QStringList{u"."_s + name + u"-backup"_s, hidden + u"T3sto1"_s,
                                            hidden + u"T3sto1-journal"_s, hidden + u"Ab12C"_s, hidden + u"Ab12Cde"_s,
                                            name + u".quorvel-in-costruzione-Ab12Cd"_s,
                                            u".verdi febbraio.arcqv.quorvel-in-costruzione-Ab12Cd"_s,
                                            hidden + u"Ab12Cd.bak"_s, u"altrove.arcqv"_s})
        put(entry, "resta");
    // A symbolic link to a file no one holds, a folder.
    ASSERT_TRUE(QFile::link(at(u"altrove.arcqv"_s), at(hidden + u"L1nk00"_s)));
    ASSERT_TRUE(QDir(folder.path()).mkdir(hidden + u"D1r000"_s));
    const QStringList before = entries();
    const QByteArray copy = bytesOf(at(u"."_s + name + u"-copia1"_s));

    createThroughTheWindow(at(name));

    QStringList expected = before;
    for (const QString& entry : removed)
        EXPECT_TRUE(expected.removeOne(entry)) << entry.toStdString();
    expected << name;
    expected.sort();
    EXPECT_EQ(entries(), expected);
    EXPECT_EQ(bytesOf(at(u"altrove.arcqv"_s)), QByteArray("resta"));
    EXPECT_EQ(bytesOf(at(u"."_s + name + u"-copia1"_s)), copy);
    EXPECT_EQ(bytesOf(at(u"."_s + name + u"-backup"_s)), QByteArray("resta"));
    EXPECT_EQ(bytesOf(at(hidden + u"T3sto1"_s)), QByteArray("resta"));
    // The other program's build goes on undisturbed.
    EXPECT_TRUE(other.commit());
    EXPECT_EQ(testsupport::fileRows(live, u"SELECT idLuogo AS c0 FROM Luoghi"_s), QStringList{u"1"_s});
}

} // namespace
