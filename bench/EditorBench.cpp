// What the user waits on in the communication editor, on an archive of 100 places whose days
// are all stored: selecting a place (the grid refilled with the month and the place's stored
// days loaded, the places rewritten) and "Salva" of a 31-day grid with every amount filled.
// Beside each, its floor measured in the same run: the same place's day rows read plainly, and
// the same 31 rows rewritten plainly in one transaction.

#include "app/App.h"
#include "app/FileTypes1.h"
#include "app/Info.h"
#include "app/Startup.h"
#include "communication/Archive.h"
#include "communication/Comunicazione.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Frame.h"
#include "platform/ListBox.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPlaces = 100;
constexpr int kMonth = 11; // December: 31 days
constexpr int kYear = 2013;
const QString kCode = u"01234567890"_s;
const QString kDaysQuery = u"SELECT * from Dettaglio WHERE idLuogo=? ORDER BY Data"_s;
const std::array<QString, communication::DayRow::AmountCount> kAmountColumns = {
    u"ImpVV"_s, u"Imp04"_s, u"Imp10"_s, u"Imp20"_s, u"ImpNI"_s, u"ImpES"_s, u"ImpRP"_s,
};

// A dialog here would mean that the path measured is not the one meant (a failed write, a
// question): it is counted, answered at once and the benchmark reports an error.
class NoDialogs : public platform::DialogProvider {
public:
    int shown = 0;
    void message(const QString&) override { ++shown; }
    bool confirmCaution(const QString&) override
    {
        ++shown;
        return false;
    }
    platform::SaveAnswer askToSave(const QString&) override
    {
        ++shown;
        return platform::SaveAnswer::Cancel;
    }
    QString openFile(const platform::FileType&, const QString&) override
    {
        ++shown;
        return {};
    }
    QString saveFile(const platform::FileType&, const QString&, const QString&) override
    {
        ++shown;
        return {};
    }
};

std::vector<communication::DayRow> fullMonth()
{
    std::vector<communication::DayRow> days;
    for (QDate day(kYear, kMonth + 1, 1); day.month() == kMonth + 1; day = day.addDays(1)) {
        communication::DayRow row;
        row.date = day;
        row.absent = false;
        for (size_t i = 0; i < row.amounts.size(); ++i)
            row.amounts[i] = QString::number(100000 + day.day() * 10 + static_cast<int>(i));
        days.push_back(row);
    }
    return days;
}

// The program started in a temporary folder, a company with 100 places (every other one under
// ventilation) in its registry, an archive holding a full month for each place, and the editor
// open on it.
class Session {
public:
    Session()
    {
        QDir(m_dir.path()).mkpath(u"bin"_s);
        platform::Dialogs::setProvider(&dialogs);
        platform::Frame::setQuitEndsEventLoop(false);
        Startup::start(platform::ProgramFolder(m_dir.filePath(u"bin"_s)));
        Info::instance()->Close();

        platform::Database& registry = *App::instance().dbContrib;
        registry.execute(u"INSERT INTO Contribuenti VALUES (?, '', '', '', '', '', '', 'ALFA COMMERCIO SRL', 'TORINO', 'TO')"_s,
                         {kCode});
        const QString taxpayer = QString::number(registry.lastRowId());
        std::vector<communication::IncludedPlace> included;
        for (int p = 0; p < kPlaces; ++p) {
            registry.execute(u"INSERT INTO Luoghi VALUES (?, 'TO', ?, '1', 'True', '', 'TORINO', 'TO', ?, 'False', ?)"_s,
                             {taxpayer, QString::number(100000 + p), u"VIA GARIBALDI %1"_s.arg(p + 1),
                              p % 2 ? u"True"_s : u"False"_s});
            places.push_back(registry.lastRowId());
            included.push_back({places.back(), true});
        }
        registry.commit();

        archivePath = m_dir.filePath(u"dicembre.arcqv"_s);
        communication::Archive archive(archivePath);
        communication::GeneralData general;
        general.month = kMonth;
        general.year = QString::number(kYear);
        general.intermediary = u"Invio telematico diretto"_s;
        bool ok = archive.create(FileTypes1::DBase(), communication::TaxpayerRef{kCode, taxpayer.toLongLong()}, general,
                                 included, registry);
        for (qint64 place : places)
            ok = ok && archive.rewriteDays(place, fullMonth());
        archive.close();
        if (!ok)
            qFatal("the archive could not be prepared");

        App& app = App::instance();
        app.CodFisc = kCode;
        app.mese = kMonth;
        app.anno = kYear;
        app.Archiviocorrente = archivePath;
        editor = Comunicazione::instance();
        editor->Show();
        editor->TabPanel1->setCurrentIndex(1);
        if (editor->lbLuoghi->listCount() != kPlaces || dialogs.shown)
            qFatal("the editor did not open on the archive");
    }

    ~Session()
    {
        editor->Close();
        Startup::finish();
        platform::Dialogs::setProvider(nullptr);
    }

    NoDialogs dialogs;
    QString archivePath;
    std::vector<qint64> places;
    Comunicazione* editor = nullptr;

private:
    QTemporaryDir m_dir;
};

Session* g_session = nullptr;

void checkNoDialog(benchmark::State& state)
{
    if (g_session->dialogs.shown)
        state.SkipWithError("a dialog was shown");
}

// Selecting a place in the places list, another one each time.
void BM_SelectPlace(benchmark::State& state)
{
    platform::ListBox* list = g_session->editor->lbLuoghi;
    int row = list->listIndex();
    for (auto _ : state) {
        row = (row + 37) % kPlaces;
        list->setListIndex(row);
    }
    if (g_session->editor->lbDettaglio->listCount() != 31 || g_session->editor->lbDettaglio->cell(0, 3).isEmpty())
        state.SkipWithError("the stored days were not loaded");
    checkNoDialog(state);
}
BENCHMARK(BM_SelectPlace)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Its floor: the same kind of place's day rows read plainly, every field of every row.
void BM_SelectPlaceFloor(benchmark::State& state)
{
    platform::Database db(g_session->archivePath);
    if (!db.connect()) {
        state.SkipWithError("the archive does not open");
        return;
    }
    size_t i = 0;
    for (auto _ : state) {
        i = (i + 37) % g_session->places.size();
        auto rs = db.select(kDaysQuery, {g_session->places[i]});
        for (; rs && !rs->eof(); rs->moveNext()) {
            benchmark::DoNotOptimize(rs->fieldDate(u"Data"_s));
            benchmark::DoNotOptimize(rs->fieldText(u"Assenza"_s));
            for (const QString& column : kAmountColumns)
                benchmark::DoNotOptimize(rs->fieldText(column));
        }
    }
}
BENCHMARK(BM_SelectPlaceFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();

// "Salva" of the selected place's 31 days, every amount filled.
void BM_Salva(benchmark::State& state)
{
    Comunicazione* editor = g_session->editor;
    editor->lbLuoghi->setListIndex(0);
    platform::ListBox* grid = editor->lbDettaglio;
    for (int row = 0; row < grid->listCount(); ++row) {
        grid->setCellCheck(row, 1, false);
        for (int column = 2; column <= 8; ++column)
            grid->setCell(row, column, QString::number(200000 + row * 10 + column));
    }
    for (auto _ : state)
        editor->PushButton1->click();
    platform::Database db(g_session->archivePath);
    auto rs = db.connect() ? db.select(kDaysQuery, {g_session->places[0]}) : nullptr;
    if (!rs || rs->rowCount() != 31 || rs->fieldText(u"ImpRP"_s) != u"200008"_s)
        state.SkipWithError("the days were not stored");
    checkNoDialog(state);
}
BENCHMARK(BM_Salva)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Its floor: the same 31 rows rewritten plainly in one transaction.
void BM_SalvaFloor(benchmark::State& state)
{
    platform::Database db(g_session->archivePath);
    if (!db.connect()) {
        state.SkipWithError("the archive does not open");
        return;
    }
    const qint64 place = g_session->places[0];
    const std::vector<communication::DayRow> days = fullMonth();
    for (auto _ : state) {
        platform::TransactionGuard transaction(db);
        bool ok = db.execute(u"DELETE from Dettaglio WHERE idLuogo=?"_s, {place});
        for (const communication::DayRow& day : days) {
            platform::DatabaseRecord record;
            record.integerColumn(u"idLuogo"_s, place);
            record.dateColumn(u"Data"_s, day.date);
            record.column(u"Assenza"_s, u"False"_s);
            for (size_t i = 0; i < kAmountColumns.size(); ++i)
                record.column(kAmountColumns[i], day.amounts[i]);
            ok = ok && db.insertRecord(u"Dettaglio"_s, record);
        }
        if (!ok || !transaction.commit())
            state.SkipWithError("the rows were not written");
    }
}
BENCHMARK(BM_SalvaFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        Session session;
        g_session = &session;
        benchmark::RunSpecifiedBenchmarks();
        g_session = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
