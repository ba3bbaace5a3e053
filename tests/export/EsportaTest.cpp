// The export window driven as a user drives it: "Esporta..." chosen in the menu bar, the two
// "Sfoglia..." buttons answered through the dialogs seam, "Esporta" clicked. The file it writes
// is compared byte by byte with records worked out by hand from the record layouts.

#include "export/Esporta.h"

#include "ExportFixture.h"
#include "support/AppFixture.h"
#include "support/DatabaseRows.h"
#include "support/Menus.h"

#include "app/App.h"
#include "app/FileTypes1.h"
#include "app/Info.h"
#include "app/MenuBar1.h"
#include "communication/Archive.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "platform/Frame.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;
using exporttest::entryAt;
using exporttest::ExpectedRecord;
using exporttest::contentOf;
using exporttest::filesIn;
using exporttest::sameRecords;
using testsupport::writeBytes;
using exporttest::Shown;
using exporttest::kRecord0;
using exporttest::kRecord1;
using exporttest::kRecord2;
using exporttest::kRecord3;
using exporttest::kRecord9;

namespace {

const QString kCreated = u"Il file telematico è stato creato"_s;

const QString kPerson = u"VRDNNA75D45H501W"_s;
const QString kIntermediary = u"BNCLGU60A01H501Z"_s;

// Records what the status line and the progress bar show each time either of them is painted,
// that is what the user sees while the export runs without returning to the event loop. A
// repaint that shows nothing new is recorded once.
class PaintSpy : public QObject {
public:
    explicit PaintSpy(Esporta* window) : m_window(window)
    {
        window->stStato->installEventFilter(this);
        window->ProgressBar1->installEventFilter(this);
    }

    std::vector<Shown> seen;

    std::vector<int> values() const
    {
        std::vector<int> result;
        for (const Shown& shown : seen)
            result.push_back(shown.value);
        return result;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_window) {
            const Shown now{m_window->stStato->text(), m_window->ProgressBar1->value()};
            if (seen.empty() || !(seen.back() == now))
                seen.push_back(now);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<Esporta> m_window;
};

communication::DayRow day(int dayOfFebruary, bool absent,
                          std::initializer_list<std::pair<communication::DayRow::Amount, QString>> amounts)
{
    communication::DayRow row;
    row.date = QDate(2012, 2, dayOfFebruary);
    row.absent = absent;
    for (const auto& [amount, text] : amounts)
        row.amounts[amount] = text;
    return row;
}

// The program started with VERDI ANNA in the taxpayer registry, with three places: Roma (REA
// number, exception mark), Napoli (provisional number, ventilation) and Milano (exception
// mark); and the intermediary BNCLGU60A01H501Z, number 123.
class EsportaTest : public testsupport::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        startProgram();
        Info::instance()->Close();
        person = insert(contrib(), u"Contribuenti"_s,
                        {{u"CodFisc"_s, kPerson},           {u"Cognome"_s, u"VERDI"_s},
                         {u"Nome"_s, u"ANNA"_s},            {u"Sesso"_s, u"F"_s},
                         {u"DataNascita"_s, u"05/04/1975"_s}, {u"ComunePF"_s, u"ROMA"_s},
                         {u"ProvPF"_s, u"RM"_s},            {u"Denominazione"_s, QString()},
                         {u"ComunePNF"_s, QString()},       {u"ProvPNF"_s, QString()}});
        roma = addPlace({{u"ProvCCIAA"_s, u"RM"_s}, {u"NumREA"_s, u"654321"_s},
                         {u"ProgrREA"_s, u"12"_s}, {u"AssIDREA"_s, u"True"_s},
                         {u"NumProvCCIAA"_s, QString()}, {u"Comune"_s, u"ROMA"_s},
                         {u"Prov"_s, u"RM"_s}, {u"Indirizzo"_s, u"VIA DEL CORSO 100"_s},
                         {u"Eccez"_s, u"True"_s}, {u"Ventilaz"_s, u"False"_s}});
        napoli = addPlace({{u"ProvCCIAA"_s, u"NA"_s}, {u"NumREA"_s, QString()},
                           {u"ProgrREA"_s, QString()}, {u"AssIDREA"_s, u"False"_s},
                           {u"NumProvCCIAA"_s, u"NA-778899"_s}, {u"Comune"_s, u"NAPOLI"_s},
                           {u"Prov"_s, u"NA"_s}, {u"Indirizzo"_s, u"VIA TOLEDO 5"_s},
                           {u"Eccez"_s, u"False"_s}, {u"Ventilaz"_s, u"True"_s}});
        milano = addMilano();
        insert(interm(), u"Intermediari"_s, {{u"CodFisc"_s, kIntermediary}, {u"Numero"_s, u"123"_s}});
        ASSERT_TRUE(QDir(folder.path()).mkdir(u"uscita"_s));
    }

    platform::Database& contrib() { return *App::instance().dbContrib; }
    platform::Database& interm() { return *App::instance().dbInterm; }

    static qint64 insert(platform::Database& db, const QString& table, const exporttest::Columns& columns)
    {
        return exporttest::Databases::insert(db, table, columns);
    }

    // A place of VERDI ANNA in the registry.
    qint64 addPlace(exporttest::Columns columns)
    {
        columns.insert(columns.begin(), {u"IDContrib"_s, QString::number(person)});
        return insert(contrib(), u"Luoghi"_s, columns);
    }

    qint64 addMilano()
    {
        return addPlace({{u"ProvCCIAA"_s, u"MI"_s}, {u"NumREA"_s, u"111"_s}, {u"ProgrREA"_s, u"1"_s},
                         {u"AssIDREA"_s, u"True"_s}, {u"NumProvCCIAA"_s, QString()},
                         {u"Comune"_s, u"MILANO"_s}, {u"Prov"_s, u"MI"_s},
                         {u"Indirizzo"_s, u"VIA TORINO 2"_s}, {u"Eccez"_s, u"True"_s},
                         {u"Ventilaz"_s, u"False"_s}});
    }

    // An archive as the editor leaves it: VERDI ANNA's ordinary sending for February 2012
    // through the intermediary, commitment 1 of 10/03/2012; Roma and Napoli included with a few
    // days each (saved out of date order), Milano left out though it has a day.
    QString februaryArchive(const QString& name = u"febbraio.arcqv"_s)
    {
        const QString path = folder.file(name);
        communication::Archive archive(path);
        EXPECT_TRUE(archive.create(FileTypes1::DBase(), communication::TaxpayerRef{kPerson, person}, {},
                                   {{roma, true}, {napoli, true}, {milano, false}}, contrib()));
        using A = communication::DayRow;
        EXPECT_TRUE(archive.rewriteDays(
            roma, {day(15, false, {{A::VV, u"99"_s}, {A::NI, u"10"_s}, {A::ES, u"0"_s}, {A::RP, u"55"_s}}),
                   day(1, false, {{A::R04, u"15000"_s}, {A::Ordinary, u"123456"_s}}),
                   day(2, true, {})}));
        EXPECT_TRUE(archive.rewriteDays(
            napoli, {day(29, true, {{A::R04, u"7"_s}}),
                     day(3, false, {{A::VV, u"200000"_s}, {A::R10, u"300"_s}})}));
        EXPECT_TRUE(archive.rewriteDays(milano, {day(1, false, {{A::R04, u"999"_s}})}));
        EXPECT_TRUE(archive.writeHeader(
            communication::GeneralData{0, QString(), QString(), 1, u"2012"_s, kIntermediary, 1, u"10/03/2012"_s},
            communication::TaxpayerRef{kPerson, person}));
        archive.close();
        return path;
    }

    // Records 0 and 9 of VERDI ANNA's communications for February 2012, with the two counts.
    static ExpectedRecord generalRecord(char type, const QString& included, const QString& withException)
    {
        return ExpectedRecord(type).at({{2, u"GRD00"_s},
                                        {7, u"27"_s},
                                        {9, u"0"_s},                  // ordinary sending
                                        {10, u"00000000"_s},          // no adhesion date
                                        {18, u"00000000000000000"_s}, // no protocol replaced
                                        {35, kPerson},
                                        {51, u"VERDI"_s},
                                        {77, u"ANNA"_s},
                                        {102, u"F"_s},
                                        {103, u"05041975"_s},
                                        {111, u"ROMA"_s},
                                        {151, u"RM"_s},
                                        {255, u"2012"_s},
                                        {259, u"01022012"_s},
                                        {267, u"29022012"_s},         // a leap year
                                        {275, included},
                                        {280, withException},
                                        {285, kIntermediary},
                                        {301, u"00123"_s},
                                        {306, u"1"_s},
                                        {307, u"10032012"_s}});
    }

    // The whole file of februaryArchive: Milano neither written nor counted.
    static std::vector<ExpectedRecord> februaryRecords()
    {
        const auto romaHead = [](char type) {
            return ExpectedRecord(type).at({{2, u"RM"_s}, {4, u"654321"_s}, {13, u"012"_s}, {16, u"0"_s}});
        };
        const auto napoliHead = [](char type) {
            return ExpectedRecord(type).at({{2, u"NA"_s}, {13, u"000"_s}, {16, u"1"_s}, {17, u"NA-778899"_s}});
        };
        return {
            generalRecord('0', u"00002"_s, u"00001"_s),
            romaHead('1').at({{47, u"ROMA"_s}, {87, u"RM"_s}, {89, u"VIA DEL CORSO 100"_s},
                              {124, u"1"_s}, {125, u"0"_s}}),
            // Day, rate code, amount: by date; the ventilation amount is no entry of records 2.
            romaHead('2').at({{entryAt(1), u"0102201204        15000"_s},
                              {entryAt(2), u"0102201221       123456"_s},
                              {entryAt(3), u"02022012AS             "_s},
                              {entryAt(4), u"15022012NI           10"_s},
                              {entryAt(5), u"15022012ES            0"_s},
                              {entryAt(6), u"15022012RP           55"_s}}),
            napoliHead('1').at({{47, u"NAPOLI"_s}, {87, u"NA"_s}, {89, u"VIA TOLEDO 5"_s},
                                {124, u"0"_s}, {125, u"1"_s}}),
            napoliHead('3').at({{entryAt(1), u"03022012VV       200000"_s},
                                {entryAt(2), u"0302201210          300"_s},
                                {entryAt(3), u"29022012AS             "_s},
                                {entryAt(4), u"2902201204            7"_s}}),
            generalRecord('9', u"00002"_s, u"00001"_s),
        };
    }

    // What a user does.
    Esporta* chooseEsporta()
    {
        EXPECT_TRUE(testsupport::chooseMenuItem(*MenuBar1::instance(), u"ComunicazioniEsporta"_s));
        auto* window = qobject_cast<Esporta*>(platform::Frame::instance()->frontWindow());
        EXPECT_NE(window, nullptr) << "the export window is not in front";
        return window;
    }
    static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
    // Browses for the archive or the telematic file; an empty path cancels the dialog.
    void browseArchive(Esporta* window, const QString& path)
    {
        dialogs.answerFile(path);
        click(window->pbSfoglia1);
    }
    void browseFile(Esporta* window, const QString& path)
    {
        dialogs.answerFile(path);
        click(window->pbSfoglia2);
    }
    // The export window, with both files chosen.
    Esporta* readyToExport(const QString& archive, const QString& file)
    {
        Esporta* window = chooseEsporta();
        if (window) {
            browseArchive(window, archive);
            browseFile(window, file);
        }
        return window;
    }

    static bool isOpen(const QPointer<Esporta>& window)
    {
        return window && platform::Window::openWindows().contains(window.data());
    }

    QString output(const QString& name = u"febbraio.grd00"_s) const { return folder.file(u"uscita/"_s + name); }

    qint64 person = 0;
    qint64 roma = 0, napoli = 0, milano = 0;
};

// --- The window ---------------------------------------------------------------------------

TEST_F(EsportaTest, TheWindowIsBuiltAsDesigned)
{
    Esporta* e = chooseEsporta();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->windowTitle(), u"Esporta"_s);
    EXPECT_EQ(e->size(), QSize(400, 252));
    // Not resizable; a close and a minimise button, no maximise button.
    EXPECT_EQ(e->subWindow()->minimumSize(), e->subWindow()->maximumSize());
    EXPECT_TRUE(e->subWindow()->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(e->subWindow()->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(e->subWindow()->windowFlags() & Qt::WindowMaximizeButtonHint);

    const struct {
        QWidget* control;
        const char* name;
        QRect geometry;
        bool enabled;
    } controls[] = {
        {e->StaticText1, "StaticText1", {20, 14, 260, 20}, true},
        {e->efArchivio, "efArchivio", {20, 46, 260, 22}, true},
        {e->pbSfoglia1, "pbSfoglia1", {300, 46, 80, 22}, true},
        {e->StaticText2, "StaticText2", {20, 80, 260, 20}, true},
        {e->efFileTel, "efFileTel", {20, 112, 260, 22}, true},
        {e->pbSfoglia2, "pbSfoglia2", {300, 112, 80, 22}, true},
        {e->pbEsporta, "pbEsporta", {160, 146, 80, 22}, false},
        {e->stStato, "stStato", {20, 180, 360, 20}, true},
        {e->ProgressBar1, "ProgressBar1", {20, 212, 360, 20}, true},
    };
    for (const auto& c : controls) {
        EXPECT_EQ(c.control->objectName(), QString::fromLatin1(c.name));
        EXPECT_EQ(QRect(c.control->mapTo(e, QPoint(0, 0)), c.control->size()), c.geometry) << c.name;
        EXPECT_EQ(c.control->isEnabled(), c.enabled) << c.name;
        EXPECT_TRUE(c.control->isVisible()) << c.name;
    }
    EXPECT_EQ(e->StaticText1->text(), u"Archivio da Esportare:"_s);
    EXPECT_EQ(e->StaticText2->text(), u"Nome File Telematico:"_s);
    EXPECT_EQ(e->pbSfoglia1->text(), u"Sfoglia..."_s);
    EXPECT_EQ(e->pbSfoglia2->text(), u"Sfoglia..."_s);
    EXPECT_EQ(e->pbEsporta->text(), u"Esporta"_s);
    EXPECT_EQ(e->stStato->text(), QString());
    EXPECT_EQ(e->ProgressBar1->minimum(), 0);
    EXPECT_EQ(e->ProgressBar1->maximum(), 100);
    EXPECT_EQ(e->ProgressBar1->value(), 0);
    for (platform::TextField* field : {e->efArchivio, e->efFileTel}) {
        EXPECT_TRUE(field->text().isEmpty());
        EXPECT_TRUE(field->isReadOnly());
        EXPECT_TRUE(field->hasFrame());
        EXPECT_TRUE(field->mask().isEmpty());
        EXPECT_EQ(field->limitText(), 0);
    }

    // The user cannot type a path: only the browse buttons fill the fields.
    QApplication::setActiveWindow(platform::Frame::instance());
    click(e->efArchivio);
    QTest::keyClicks(e->efArchivio, u"/tmp/x.arcqv"_s);
    EXPECT_TRUE(e->efArchivio->text().isEmpty());
    EXPECT_FALSE(e->pbEsporta->isEnabled());

    // No button is pressed by Return, and Escape does not close the window.
    e->pbSfoglia1->setFocus();
    QTest::keyClick(e->pbSfoglia1, Qt::Key_Return);
    QTest::keyClick(e->pbSfoglia1, Qt::Key_Escape);
    EXPECT_TRUE(dialogs.fileDialogs.isEmpty());
    EXPECT_TRUE(isOpen(e));

    // The archive alone does not enable "Esporta"; with both files chosen the tab order of the
    // controls is that of the window's design.
    browseArchive(e, folder.file(u"a.arcqv"_s));
    EXPECT_FALSE(e->pbEsporta->isEnabled());
    browseFile(e, output());
    ASSERT_TRUE(e->pbEsporta->isEnabled());
    e->efArchivio->setFocus();
    std::vector<QString> order{QApplication::focusWidget()->objectName()};
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.push_back(QApplication::focusWidget()->objectName());
    }
    EXPECT_EQ(order, (std::vector<QString>{u"efArchivio"_s, u"pbSfoglia1"_s, u"efFileTel"_s,
                                           u"pbSfoglia2"_s, u"pbEsporta"_s}));
    EXPECT_TRUE(isOpen(e));
}

TEST_F(EsportaTest, WhileTheWindowIsInFrontTheFiveWindowCommandsCannotBeChosen)
{
    QPointer<Esporta> window = chooseEsporta();
    for (const char* command : {"ArchivioContribuenti", "ArchivioIntermediari", "ComunicazioniNuova",
                                "ComunicazioniApri", "ComunicazioniEsporta"})
        EXPECT_FALSE(testsupport::chooseMenuItem(*MenuBar1::instance(), QString::fromLatin1(command))) << command;
    EXPECT_EQ(dialogs.fileDialogs, QStringList());
    EXPECT_EQ(platform::Frame::instance()->frontWindow(), window.data());

    // Closed with its close box, the window is gone, and the commands are back.
    window->subWindow()->close();
    EXPECT_FALSE(isOpen(window));
    EXPECT_TRUE(testsupport::chooseMenuItem(*MenuBar1::instance(), u"ComunicazioniEsporta"_s));
}

// --- Browsing -----------------------------------------------------------------------------

TEST_F(EsportaTest, BrowsingFillsTheFieldsAndACancelledDialogKeepsTheEarlierChoice)
{
    const QString wrong = februaryArchive(u"sbagliato.arcqv"_s);
    const QString right = februaryArchive();
    Esporta* e = chooseEsporta();
    ASSERT_NE(e, nullptr);

    // A first dialog cancelled leaves its field empty.
    browseArchive(e, QString());
    EXPECT_TRUE(e->efArchivio->text().isEmpty());
    EXPECT_FALSE(e->pbEsporta->isEnabled());

    // The telematic file alone does not enable "Esporta".
    browseFile(e, output(u"vecchio.grd00"_s));
    EXPECT_EQ(e->efFileTel->text(), output(u"vecchio.grd00"_s));
    EXPECT_FALSE(e->pbEsporta->isEnabled());
    browseArchive(e, wrong);
    EXPECT_EQ(e->efArchivio->text(), wrong);
    EXPECT_TRUE(e->pbEsporta->isEnabled());

    // Another choice replaces the earlier one; a name chosen without ".grd00" gets it.
    browseArchive(e, right);
    browseFile(e, output(u"febbraio"_s));
    EXPECT_EQ(e->efArchivio->text(), right);
    EXPECT_EQ(e->efFileTel->text(), output(u"febbraio.grd00"_s));

    // Cancelled now, both dialogs keep what was chosen: the fields and the files alike.
    browseArchive(e, QString());
    browseFile(e, QString());
    EXPECT_EQ(e->efArchivio->text(), right);
    EXPECT_EQ(e->efFileTel->text(), output(u"febbraio.grd00"_s));
    EXPECT_TRUE(e->pbEsporta->isEnabled());

    // The dialogs as shown: the archive's filter, the telematic file's with no suggested name.
    const QString open = u"open||Archivio di Quorvel (*.arcqv)"_s;
    const QString save = u"save||File Telematico di Quorvel (*.grd00)|"_s;
    EXPECT_EQ(dialogs.fileDialogs, (QStringList{open, save, open, open, save, open, save}));
    EXPECT_EQ(dialogs.unexpected, 0);

    // The files exported are the ones the fields show.
    QFile::remove(wrong);
    click(e->pbEsporta);
    EXPECT_EQ(dialogs.messages, QStringList{kCreated});
    EXPECT_TRUE(sameRecords(contentOf(output()), februaryRecords()));
    EXPECT_EQ(filesIn(folder.file(u"uscita"_s)), QStringList{u"febbraio.grd00"_s});
}

// A dotted name comes back from the save dialog without ".grd00"; the telematic file it then
// names is asked about before the export may replace it.
TEST_F(EsportaTest, AnExistingTelematicFileChosenByADottedNameIsReplacedOnlyAfterSi)
{
    const QString archive = februaryArchive();
    const QString target = output(u"febbraio.2012.grd00"_s);
    const QString typed = output(u"febbraio.2012"_s);
    const QByteArray earlier = "an earlier export\r\n";
    ASSERT_TRUE(writeBytes(target, earlier));
    const QString question = u"Il file «febbraio.2012.grd00» esiste già. Sostituirlo?"_s;
    Esporta* e = chooseEsporta();
    ASSERT_NE(e, nullptr);
    browseArchive(e, archive);

    // "No" offers the dialog again on the name just typed; cancelled there, nothing is chosen.
    dialogs.answerFile(typed);
    dialogs.answerConfirm(false);
    browseFile(e, QString());
    EXPECT_EQ(dialogs.confirmations, QStringList{question});
    const QString save = u"save||File Telematico di Quorvel (*.grd00)|"_s;
    EXPECT_EQ(dialogs.fileDialogs, (QStringList{u"open||Archivio di Quorvel (*.arcqv)"_s, save, save + typed}));
    EXPECT_TRUE(e->efFileTel->text().isEmpty());
    EXPECT_FALSE(e->pbEsporta->isEnabled());

    // "Si": the field names the existing file, and the export replaces it.
    dialogs.answerConfirm(true);
    browseFile(e, typed);
    EXPECT_EQ(dialogs.confirmations, (QStringList{question, question}));
    EXPECT_EQ(e->efFileTel->text(), target);
    EXPECT_EQ(contentOf(target), earlier) << "choosing it writes nothing yet";
    ASSERT_TRUE(e->pbEsporta->isEnabled());
    click(e->pbEsporta);

    EXPECT_EQ(dialogs.messages, QStringList{kCreated});
    EXPECT_TRUE(sameRecords(contentOf(target), februaryRecords()));
    EXPECT_EQ(filesIn(folder.file(u"uscita"_s)), QStringList{u"febbraio.2012.grd00"_s});
    EXPECT_EQ(dialogs.unexpected, 0);
}

// --- A successful export ------------------------------------------------------------------

TEST_F(EsportaTest, AnExportWritesTheFileShowingEachRecordThenSaysSoAndCloses)
{
    const QString archive = februaryArchive();
    App::instance().CodFisc = u"01234567890"_s;  // another taxpayer's archive was in use
    ASSERT_TRUE(writeBytes(output(), "an earlier export\r\n"));
    QPointer<Esporta> e = readyToExport(archive, output());
    ASSERT_TRUE(e);
    PaintSpy spy(e);
    // Behind the final message: the complete file in place, the bar full.
    std::optional<bool> completeBehindMessage;
    std::optional<Shown> shownBehindMessage;
    dialogs.onMessage = [&](const QString&) {
        completeBehindMessage = static_cast<bool>(sameRecords(contentOf(output()), februaryRecords()));
        shownBehindMessage = Shown{e->stStato->text(), e->ProgressBar1->value()};
    };

    click(e->pbEsporta);

    EXPECT_TRUE(sameRecords(contentOf(output()), februaryRecords()));
    EXPECT_EQ(filesIn(folder.file(u"uscita"_s)), QStringList{u"febbraio.grd00"_s});
    EXPECT_EQ(dialogs.messages, QStringList{kCreated});
    EXPECT_EQ(completeBehindMessage, true);
    EXPECT_EQ(shownBehindMessage, (Shown{kRecord9, 100}));
    // Each record named as it is written; 20 after record 0, 5 more for each place, then 100.
    EXPECT_EQ(spy.seen, (std::vector<Shown>{{kRecord0, 0},  {kRecord0, 20}, {kRecord1, 20},
                                            {kRecord2, 20}, {kRecord2, 25}, {kRecord1, 25},
                                            {kRecord3, 25}, {kRecord3, 30}, {kRecord9, 30},
                                            {kRecord9, 100}}));
    EXPECT_EQ(App::instance().CodFisc, kPerson);
    EXPECT_FALSE(isOpen(e));

    // The next "Esporta..." gives a new window, as designed.
    Esporta* next = chooseEsporta();
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->efArchivio->text().isEmpty());
    EXPECT_TRUE(next->efFileTel->text().isEmpty());
    EXPECT_FALSE(next->pbEsporta->isEnabled());
    EXPECT_TRUE(next->stStato->text().isEmpty());
    EXPECT_EQ(next->ProgressBar1->value(), 0);
}

TEST_F(EsportaTest, WithMoreThanSixteenPlacesTheBarOnlyGrowsAndStopsAt100)
{
    // Seventeen included places without days: each a record 1 and one record 2 of blank entries.
    const QString path = folder.file(u"diciassette.arcqv"_s);
    std::vector<communication::IncludedPlace> places;
    for (int i = 0; i < 17; ++i)
        places.push_back({addMilano(), true});
    {
        communication::Archive archive(path);
        ASSERT_TRUE(archive.create(FileTypes1::DBase(), communication::TaxpayerRef{kPerson, person}, {}, places,
                                   contrib()));
        ASSERT_TRUE(archive.writeHeader(
            communication::GeneralData{0, QString(), QString(), 1, u"2012"_s, kIntermediary, 1, u"10/03/2012"_s},
            communication::TaxpayerRef{kPerson, person}));
    }
    Esporta* e = readyToExport(path, output());
    ASSERT_NE(e, nullptr);
    PaintSpy spy(e);

    click(e->pbEsporta);

    ASSERT_EQ(dialogs.messages, QStringList{kCreated});
    const std::vector<int> values = spy.values();
    ASSERT_FALSE(values.empty());
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_LE(values[i - 1], values[i]) << "at paint " << i;
    EXPECT_EQ(values.front(), 0);
    EXPECT_EQ(values.back(), 100);
    EXPECT_EQ(*std::max_element(values.begin(), values.end()), 100);
    // Every place starts below 100 and further on than the one before: the 17th too.
    std::vector<int> placeStarts;
    for (const Shown& shown : spy.seen)
        if (shown.status == kRecord1)
            placeStarts.push_back(shown.value);
    ASSERT_EQ(placeStarts.size(), 17u);
    for (size_t i = 1; i < placeStarts.size(); ++i)
        EXPECT_LT(placeStarts[i - 1], placeStarts[i]) << "place " << i + 1;
    EXPECT_LT(placeStarts.back(), 100);

    std::vector<ExpectedRecord> expected{generalRecord('0', u"00017"_s, u"00017"_s)};
    const auto milanoHead = [](char type) {
        return ExpectedRecord(type).at({{2, u"MI"_s}, {4, u"111"_s}, {13, u"001"_s}, {16, u"0"_s}});
    };
    for (int i = 0; i < 17; ++i) {
        expected.push_back(milanoHead('1').at({{47, u"MILANO"_s}, {87, u"MI"_s}, {89, u"VIA TORINO 2"_s},
                                               {124, u"1"_s}, {125, u"0"_s}}));
        expected.push_back(milanoHead('2'));
    }
    expected.push_back(generalRecord('9', u"00017"_s, u"00017"_s));
    EXPECT_TRUE(sameRecords(contentOf(output()), expected));
}

// --- Exports that cannot be done ----------------------------------------------------------

class EsportaRefusals;

struct RefusalCase {
    const char* name;
    std::function<void(EsportaRefusals&)> spoil;  // after both files were chosen
    std::vector<QString> said;                   // parts of the message
    bool headerRead;                             // the archive's taxpayer became App.CodFisc
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// The fixture's data are public: the table of cases spoils them.
class EsportaRefusals : public EsportaTest, public ::testing::WithParamInterface<RefusalCase> {
public:
    using EsportaTest::contrib;
    using EsportaTest::folder;
    using EsportaTest::interm;
    using EsportaTest::napoli;
    using EsportaTest::roma;
    QString archive;

    void onArchive(const QString& sql, const QVariantList& values = {})
    {
        platform::Database db(archive);
        ASSERT_TRUE(db.connect());
        ASSERT_TRUE(db.execute(sql, platform::SqlValues(values.begin(), values.end())))
            << db.errorMessage().toStdString();
        ASSERT_TRUE(db.commit());
    }
    void onRegistry(platform::Database& db, const QString& sql, const QVariantList& values = {})
    {
        ASSERT_TRUE(db.execute(sql, platform::SqlValues(values.begin(), values.end())))
            << db.errorMessage().toStdString();
        ASSERT_TRUE(db.commit());
    }
};

TEST_P(EsportaRefusals, SayWhyAndLeaveTheWindowAndAnyEarlierFileAsTheyWere)
{
    const RefusalCase& c = GetParam();
    archive = februaryArchive();
    const QString earlierTaxpayer = u"01234567890"_s;
    App::instance().CodFisc = earlierTaxpayer;
    QPointer<Esporta> e = readyToExport(archive, output());
    ASSERT_TRUE(e);
    c.spoil(*this);
    PaintSpy spy(e);

    // Pressed again, "Esporta" starts over: the second time over an earlier file.
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "over an earlier file" : "no earlier file");
        const bool folderThere = QFileInfo::exists(folder.file(u"uscita"_s));
        if (earlier && !folderThere)
            continue;
        const QByteArray earlierBytes = "an earlier export\r\n";
        if (earlier) {
            ASSERT_TRUE(writeBytes(output(), earlierBytes));
        }
        dialogs.messages.clear();

        click(e->pbEsporta);

        ASSERT_EQ(dialogs.messages.size(), 1);
        for (const QString& part : c.said)
            EXPECT_TRUE(dialogs.messages[0].contains(part))
                << '"' << part.toStdString() << "\" not in: " << dialogs.messages[0].toStdString();
        if (folderThere) {
            EXPECT_EQ(filesIn(folder.file(u"uscita"_s)),
                      earlier ? QStringList{u"febbraio.grd00"_s} : QStringList{});
            EXPECT_EQ(contentOf(output()), earlier ? earlierBytes : QByteArray());
        }
        // The window stays as it was, nothing left looking under way.
        ASSERT_TRUE(isOpen(e));
        EXPECT_EQ(e->efArchivio->text(), archive);
        EXPECT_EQ(e->efFileTel->text(), output());
        EXPECT_TRUE(e->pbEsporta->isEnabled());
        EXPECT_TRUE(e->stStato->text().isEmpty());
        EXPECT_EQ(e->ProgressBar1->value(), 0);
        for (const Shown& shown : spy.seen)
            EXPECT_LT(shown.value, 100);
        EXPECT_EQ(App::instance().CodFisc, c.headerRead ? kPerson : earlierTaxpayer);
    }
}

const RefusalCase kRefusalCases[] = {
    {"ArchiveDeletedAfterItWasChosen",
     [](EsportaRefusals& t) { QFile::remove(t.archive); },
     {u"non esiste più"_s},
     false},
    {"FileThatIsNoArchive",
     [](EsportaRefusals& t) { t.onArchive(u"DROP TABLE Record0"_s); },
     {u"«febbraio.arcqv»"_s, u"non è un archivio di Quorvel"_s},
     false},
    {"ArchiveWithoutItsHeaderRowYet",
     [](EsportaRefusals& t) { t.onArchive(u"DELETE FROM Record0"_s); },
     {u"«febbraio.arcqv»"_s, u"non contiene ancora i dati generali"_s},
     false},
    {"TaxpayerNoLongerInTheRegistry",
     [](EsportaRefusals& t) { t.onRegistry(t.contrib(), u"DELETE FROM Contribuenti"_s); },
     {kPerson, u"non è più nell'archivio dei contribuenti"_s},
     true},
    {"IntermediaryNoLongerInTheRegistry",
     [](EsportaRefusals& t) { t.onRegistry(t.interm(), u"DELETE FROM Intermediari"_s); },
     {kIntermediary, u"non è più nell'archivio degli intermediari"_s},
     true},
    {"PlaceNoLongerOfTheTaxpayer",
     [](EsportaRefusals& t) {
         t.onRegistry(t.contrib(), u"UPDATE Luoghi SET ROWID=ROWID+100 WHERE ROWID=?"_s, {t.napoli});
     },
     {u"2° luogo incluso"_s, kPerson},
     true},
    // A registry whose table cannot be read is not one without the taxpayer or its places.
    {"TaxpayerTableDamaged",
     [](EsportaRefusals& t) { testsupport::damageRootPage(t.contrib().databaseFile(), u"Contribuenti"_s); },
     {u"L'archivio dei contribuenti «Contribuenti.rsd» è danneggiato"_s, u"Rimettere al suo posto"_s},
     true},
    {"PlacesTableOfTheRegistryDamaged",
     [](EsportaRefusals& t) { testsupport::damageRootPage(t.contrib().databaseFile(), u"Luoghi"_s); },
     {u"L'archivio dei contribuenti «Contribuenti.rsd» è danneggiato"_s, u"Rimettere al suo posto"_s},
     true},
    {"IntermediaryTableDamaged",
     [](EsportaRefusals& t) { testsupport::damageRootPage(t.interm().databaseFile(), u"Intermediari"_s); },
     {u"L'archivio degli intermediari «Intermediari.rsd» è danneggiato"_s, u"Rimettere al suo posto"_s},
     true},
    // A registry damaged so that the look-up of a place by its ROWID finds nothing, without an error.
    {"PlaceUnderTheWrongKeyOfADamagedRegistry",
     [](EsportaRefusals& t) {
         testsupport::addWideRows(t.contrib(), u"Luoghi"_s, u"Indirizzo"_s, 20);
         testsupport::swapChildPages(t.contrib().databaseFile(), u"Luoghi"_s);
     },
     {u"L'archivio dei contribuenti «Contribuenti.rsd» è danneggiato: il controllo di integrità di SQLite ha trovato "
      "«On tree page "_s,
      u"out of order». Rimettere al suo posto"_s},
     true},
    {"DayWithoutADate",
     [](EsportaRefusals& t) { t.onArchive(u"UPDATE Dettaglio SET Data=NULL WHERE idLuogo=?"_s, {t.roma}); },
     {u"ROMA, VIA DEL CORSO 100"_s, u"senza data"_s},
     true},
    {"CharacterTheFileCannotHold",
     [](EsportaRefusals& t) {
         t.onRegistry(t.contrib(), u"UPDATE Luoghi SET Indirizzo='VIA TOLEDO 5 €' WHERE ROWID=?"_s, {t.napoli});
     },
     {u"«Indirizzo»"_s, u"«€»"_s, u"NAPOLI"_s},
     true},
    {"ControlCharacterInAName",
     [](EsportaRefusals& t) { t.onRegistry(t.contrib(), u"UPDATE Contribuenti SET Nome='ANNA\tMARIA'"_s); },
     {u"«Nome»"_s, u"una tabulazione"_s},
     true},
    {"KindOfCommunicationNotKnown",
     [](EsportaRefusals& t) { t.onArchive(u"UPDATE Record0 SET Tipo=30"_s); },
     {u"«febbraio.arcqv»"_s, u"il tipo di comunicazione è registrato come «30»"_s},
     true},
    {"AmountThatIsNoWholeNumber",
     [](EsportaRefusals& t) {
         t.onArchive(u"UPDATE Dettaglio SET ImpRP='12abc' WHERE idLuogo=? AND ImpRP<>''"_s, {t.roma});
     },
     {u"«Importo RP»"_s, u"giorno 15/02/2012 del luogo di ROMA, VIA DEL CORSO 100"_s, u"«12abc»"_s},
     true},
    {"AmountLongerThanItsField",
     [](EsportaRefusals& t) {
         t.onArchive(u"UPDATE Dettaglio SET ImpRP='12345678901234' WHERE idLuogo=? AND ImpRP<>''"_s, {t.roma});
     },
     {u"«Importo RP»"_s, u"giorno 15/02/2012"_s, u"«12345678901234»"_s},
     true},
    // Opening a pipe would wait for a writer for ever.
    {"PipePutInTheArchivesPlaceAfterItWasChosen",
     [](EsportaRefusals& t) {
         QFile::remove(t.archive);
         ASSERT_EQ(::mkfifo(QFile::encodeName(t.archive).constData(), 0600), 0);
     },
     {u"«febbraio.arcqv» non è un file ma una pipe: non è un archivio di Quorvel."_s},
     false},
    {"PlaceListedTwice",
     [](EsportaRefusals& t) { t.onArchive(u"INSERT INTO Luoghi SELECT * FROM Luoghi WHERE ROWID=1"_s); },
     {u"Nell'archivio «febbraio.arcqv» il luogo di ROMA, VIA DEL CORSO 100"_s, u"compare più volte"_s},
     true},
    {"PlaceIdWithAFraction",
     [](EsportaRefusals& t) { t.onArchive(u"UPDATE Luoghi SET idLuogo=idLuogo+0.5 WHERE ROWID=1"_s); },
     {u"«febbraio.arcqv» ha nella colonna «idLuogo» della tabella «Luoghi» il valore"_s},
     true},
    {"FolderOfTheFileRemovedAfterItWasChosen",
     [](EsportaRefusals& t) { QDir(t.folder.file(u"uscita"_s)).removeRecursively(); },
     {u"non si può creare"_s},
     true},
};

INSTANTIATE_TEST_SUITE_P(Esporta, EsportaRefusals, ::testing::ValuesIn(kRefusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EsportaTest, ATelematicFileThatIsTheArchiveItselfIsRefusedAndTheArchiveKept)
{
    // The name chosen is a link to the archive being exported.
    const QString archive = februaryArchive();
    ASSERT_TRUE(QFile::link(archive, output()));
    const QByteArray stored = contentOf(archive);
    QPointer<Esporta> e = readyToExport(archive, output());
    ASSERT_TRUE(e);

    click(e->pbEsporta);

    EXPECT_EQ(dialogs.messages,
              QStringList{u"Il file telematico «"_s + output()
                          + u"» sarebbe lo stesso file dell'archivio da esportare: scriverlo lo "
                            "sostituirebbe e i suoi dati andrebbero perduti. Scegliere un altro "
                            "nome con «Sfoglia...»."_s});
    EXPECT_EQ(contentOf(archive), stored);
    EXPECT_TRUE(QFileInfo(output()).isSymLink());
    EXPECT_EQ(filesIn(folder.file(u"uscita"_s)), QStringList{u"febbraio.grd00"_s});
    ASSERT_TRUE(isOpen(e));
    EXPECT_TRUE(e->stStato->text().isEmpty());
    EXPECT_EQ(e->ProgressBar1->value(), 0);

    // Another name chosen in the same window exports, and the archive is still whole.
    browseFile(e, output(u"marzo.grd00"_s));
    click(e->pbEsporta);
    EXPECT_EQ(dialogs.messages.value(1), kCreated);
    EXPECT_TRUE(sameRecords(contentOf(output(u"marzo.grd00"_s)), februaryRecords()));
    EXPECT_EQ(contentOf(archive), stored);
}

// SQLite would take a file by the archive's journal's name that it did not write for the journal
// of a save cut short, and delete it: the export is refused by that name, and the archive and the
// file keep every byte. An empty one, or one beginning with zeros, is no journal to SQLite: the
// archive exports.
TEST_F(EsportaTest, AFileByTheJournalsNameThatSQLiteDidNotWriteIsRefusedByNameAndKept)
{
    const QString archive = februaryArchive();
    QPointer<Esporta> e;
    for (const testsupport::JournalLookalike& lookalike : testsupport::journalLookalikes()) {
        SCOPED_TRACE(lookalike.name);
        ASSERT_TRUE(writeBytes(archive + u"-journal"_s, lookalike.bytes));
        QFile::remove(output());
        const std::map<QString, QByteArray> beside = testsupport::regularFilesIn(folder.path());
        // A refusal leaves the window open with both files chosen, ready to try again.
        if (!isOpen(e))
            e = readyToExport(archive, output());
        ASSERT_TRUE(e);
        dialogs.messages.clear();

        click(e->pbEsporta);

        if (lookalike.refused) {
            EXPECT_EQ(dialogs.messages,
                      QStringList{u"Accanto a «febbraio.arcqv» c'è «febbraio.arcqv-journal», che non è un giornale di "
                                  "SQLite: SQLite lo prenderebbe per il giornale di un salvataggio interrotto di "
                                  "«febbraio.arcqv» e lo cancellerebbe, o con esso riporterebbe indietro "
                                  "«febbraio.arcqv». Spostare o rinominare «febbraio.arcqv-journal».\n\nIl file "
                                  "telematico non è stato creato."_s});
            EXPECT_TRUE(isOpen(e));
            EXPECT_EQ(filesIn(folder.file(u"uscita"_s)), QStringList{});
        } else {
            EXPECT_EQ(dialogs.messages, QStringList{kCreated});
            EXPECT_FALSE(isOpen(e));
            EXPECT_TRUE(sameRecords(contentOf(output()), februaryRecords()));
        }
        EXPECT_TRUE(testsupport::regularFilesIn(folder.path()) == beside)
            << "neither the archive nor its journal changes";
        EXPECT_FALSE(platform::Frame::instance()->quitRequested());
    }
}

// Beside the archive, which keeps a rollback journal, lies the write-ahead log of a copy of it whose
// days were changed: SQLite would export the copy's days, fold them into the archive and delete
// the log, making a shared memory file beside them. The export refuses the archive by the log's
// name, writes no file, and every file beside it keeps its bytes.
TEST_F(EsportaTest, ALogBesideTheArchiveThatIsNotItsOwnIsRefusedByNameAndKept)
{
    const QString archive = februaryArchive();
    testsupport::putLogOfACopy(archive, u"UPDATE Dettaglio SET Imp20='999999'"_s);
    const std::map<QString, QByteArray> beside = testsupport::regularFilesIn(folder.path());
    QPointer<Esporta> e = readyToExport(archive, output());
    ASSERT_TRUE(e);
    dialogs.messages.clear();

    click(e->pbEsporta);

    EXPECT_EQ(dialogs.messages,
              QStringList{u"Accanto a «febbraio.arcqv» c'è «febbraio.arcqv-wal», che non è il registro delle modifiche "
                          "(write-ahead log) di «febbraio.arcqv»: «febbraio.arcqv» non ne tiene uno. SQLite lo "
                          "prenderebbe comunque per il registro di «febbraio.arcqv», leggerebbe e scriverebbe le pagine "
                          "di «febbraio.arcqv» attraverso di esso, e poi lo cancellerebbe. Spostare o rinominare "
                          "«febbraio.arcqv-wal».\n\nIl file telematico non è stato creato."_s});
    EXPECT_TRUE(isOpen(e));
    EXPECT_EQ(filesIn(folder.file(u"uscita"_s)), QStringList{});
    EXPECT_TRUE(testsupport::regularFilesIn(folder.path()) == beside)
        << "neither the archive nor the log changes, and nothing is made beside them";
    EXPECT_FALSE(platform::Frame::instance()->quitRequested());
}

TEST_F(EsportaTest, OnceTheCauseOfARefusalIsMendedTheSameChoicesExport)
{
    const QString archive = februaryArchive();
    QPointer<Esporta> e = readyToExport(archive, output());
    ASSERT_TRUE(e);
    ASSERT_TRUE(interm().execute(u"DELETE FROM Intermediari"_s));
    ASSERT_TRUE(interm().commit());
    click(e->pbEsporta);
    ASSERT_EQ(dialogs.messages.size(), 1);
    ASSERT_TRUE(isOpen(e));

    insert(interm(), u"Intermediari"_s, {{u"CodFisc"_s, kIntermediary}, {u"Numero"_s, u"123"_s}});
    click(e->pbEsporta);

    EXPECT_EQ(dialogs.messages.value(1), kCreated);
    EXPECT_TRUE(sameRecords(contentOf(output()), februaryRecords()));
    EXPECT_FALSE(isOpen(e));
}

TEST_F(EsportaTest, AFileThatIsNoDatabaseIsRefusedByNameAndTheProgramGoesOn)
{
    const QString broken = folder.file(u"rotto.arcqv"_s);
    ASSERT_TRUE(writeBytes(broken, QByteArray(4096, 'q')));
    const QByteArray earlier = "an earlier export\r\n";
    ASSERT_TRUE(writeBytes(output(), earlier));
    QPointer<Esporta> e = readyToExport(broken, output());
    ASSERT_TRUE(e);

    click(e->pbEsporta);

    EXPECT_EQ(dialogs.messages,
              QStringList{u"Il file «rotto.arcqv» è danneggiato o non è un archivio di Quorvel: SQLite non riesce a "
                          "leggerlo («file is not a database»). Usare una copia integra dell'archivio.\n\nIl file "
                          "telematico non è stato creato."_s});
    EXPECT_FALSE(platform::Frame::instance()->quitRequested());
    ASSERT_TRUE(isOpen(e));
    EXPECT_EQ(contentOf(output()), earlier);
    EXPECT_TRUE(e->stStato->text().isEmpty());
    EXPECT_EQ(e->ProgressBar1->value(), 0);

    // Another archive chosen in the same window exports.
    browseArchive(e, februaryArchive());
    click(e->pbEsporta);
    EXPECT_EQ(dialogs.messages.value(1), kCreated);
    EXPECT_TRUE(sameRecords(contentOf(output()), februaryRecords()));
}

} // namespace
