// What the user waits on in the communication editor, on an archive whose every place has a full
// month stored: a click on another place in the places list (the places checked against the
// archive, the grid refilled with the month and the place's stored days loaded) and "Salva" of a
// 31-day grid with every amount filled. Beside each, its floor measured in the same run with the
// SQLite C API directly: the same place's day rows read plainly, and the same 31 rows rewritten
// plainly in one transaction.
//
// The number of places comes from the environment variable QUORVEL_BENCH_PLACES (100 when it is
// not set) and is reported as the counter `places`.

#include "BenchSupport.h"
#include "app/App.h"
#include "app/FileTypes1.h"
#include "communication/Archive.h"
#include "communication/Comunicazione.h"
#include "platform/Database.h"
#include "platform/Frame.h"
#include "platform/ListBox.h"

#include <QApplication>
#include <QDate>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMonth = 11; // December: 31 days
constexpr int kYear = 2013;
const QString kCode = u"01234567890"_s;
const QString kDaysQuery = u"SELECT * from Dettaglio WHERE idLuogo=? ORDER BY Data"_s;

int placeCount()
{
    bool ok = false;
    const int places = qEnvironmentVariableIntValue("QUORVEL_BENCH_PLACES", &ok);
    return ok && places > 0 ? places : 100;
}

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

// The program started in a temporary folder, a company with `count` places (every other one
// under ventilation) in its registry, an archive holding a full month for each place, and the
// editor open on it, showing its places.
class Session {
public:
    explicit Session(int count) : placeCount(count)
    {
        benchsupport::startProgram(m_dir.path(), dialogs);

        platform::Database& registry = *App::instance().dbContrib;
        registry.execute(u"INSERT INTO Contribuenti VALUES (?, '', '', '', '', '', '', 'ALFA COMMERCIO SRL', 'TORINO', 'TO')"_s,
                         {kCode});
        const QString taxpayer = QString::number(registry.lastRowId());
        std::vector<communication::IncludedPlace> included;
        for (int p = 0; p < placeCount; ++p) {
            registry.execute(u"INSERT INTO Luoghi VALUES (?, 'TO', ?, '1', 'True', '', 'TORINO', 'TO', ?, 'False', ?)"_s,
                             {taxpayer, QString::number(100000 + p), u"VIA GARIBALDI %1"_s.arg(p + 1),
                              p % 2 ? u"True"_s : u"False"_s});
            places.push_back(registry.lastRowId());
            included.push_back({places.back(), true});
        }
        if (!registry.commit())
            qFatal("the registry could not be prepared");

        archivePath = m_dir.filePath(u"dicembre.arcqv"_s);
        communication::Archive archive(archivePath);
        communication::GeneralData general;
        general.month = kMonth;
        general.year = QString::number(kYear);
        general.intermediary = u"Invio telematico diretto"_s;
        if (!archive.create(FileTypes1::DBase(), communication::TaxpayerRef{kCode, taxpayer.toLongLong()}, general,
                            included, registry))
            qFatal("the archive could not be made");
        archive.close();
        storeEveryMonth();

        App& app = App::instance();
        app.CodFisc = kCode;
        app.mese = kMonth;
        app.anno = kYear;
        app.Archiviocorrente = archivePath;
        editor = Comunicazione::instance();
        editor->Show();
        QApplication::setActiveWindow(platform::Frame::instance());
        editor->TabPanel1->setCurrentIndex(1);
        QApplication::processEvents();
        if (editor->lbLuoghi->listCount() != placeCount || dialogs.shown)
            qFatal("the editor did not open on the archive");
    }

    ~Session()
    {
        editor->Close();
        benchsupport::endProgram();
    }

    benchsupport::NoDialogs dialogs;
    const int placeCount;
    QString archivePath;
    std::vector<qint64> places;
    Comunicazione* editor = nullptr;

private:
    // A full month of every place, as "Salva" stores it, in one transaction (a commit per place
    // would take minutes at thousands of places).
    void storeEveryMonth()
    {
        platform::Database db(archivePath);
        if (!db.connect())
            qFatal("the archive does not open");
        platform::PreparedQuery insert(db, u"INSERT INTO Dettaglio (idLuogo,Data,Assenza,ImpVV,Imp04,Imp10,Imp20,ImpNI,"
                                           "ImpES,ImpRP) VALUES (?,?,?,?,?,?,?,?,?,?)"_s);
        bool ok = true;
        for (qint64 place : places) {
            for (const communication::DayRow& day : fullMonth()) {
                platform::SqlValues values{place, day.date, u"False"_s};
                for (const QString& amount : day.amounts)
                    values.emplace_back(amount);
                ok = ok && insert.execute(values);
            }
        }
        if (!ok || !db.commit())
            qFatal("the days could not be stored");
    }

    QTemporaryDir m_dir;
};

Session* g_session = nullptr;

void checkNoDialog(benchmark::State& state)
{
    if (g_session->dialogs.shown)
        state.SkipWithError("a dialog was shown");
}

void countPlaces(benchmark::State& state) { state.counters["places"] = g_session->placeCount; }

// The SQLite C API on the archive file, for the floors.
class RawArchive {
public:
    RawArchive()
    {
        if (sqlite3_open_v2(g_session->archivePath.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            qFatal("the archive does not open");
    }
    ~RawArchive() { sqlite3_close_v2(db); }
    RawArchive(const RawArchive&) = delete;
    RawArchive& operator=(const RawArchive&) = delete;

    sqlite3_stmt* prepare(const char* sql) const
    {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            qFatal("%s", sqlite3_errmsg(db));
        return stmt;
    }
    bool exec(const char* sql) const { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    sqlite3* db = nullptr;
};

// A click on another place of the places list, each time a place some way down (or up) the
// list, as the user picks one: the list scrolled to it first (not timed), then the press and
// release on its row. The selection that the click changes runs the editor's handler: the
// places checked against the archive (and left alone, as nothing changed), the grid refilled
// with the month and the place's stored days loaded. Paint events wait for the next turn of the
// event loop, which runs untimed.
void BM_SelectPlace(benchmark::State& state)
{
    platform::ListBox* list = g_session->editor->lbLuoghi;
    int row = list->listIndex();
    for (auto _ : state) {
        state.PauseTiming();
        row = (row + 37) % g_session->placeCount;
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        QApplication::processEvents();
        // On the place's text: the click selects the row and leaves its box alone.
        const QPoint at = list->visualRect(index).center();
        state.ResumeTiming();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    QApplication::processEvents();
    countPlaces(state);
    if (list->listIndex() != row || g_session->editor->lbDettaglio->listCount() != 31
        || g_session->editor->lbDettaglio->cell(0, 3).isEmpty())
        state.SkipWithError("the click did not load the place's stored days");
    checkNoDialog(state);
}
BENCHMARK(BM_SelectPlace)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Its floor: one place's day rows read plainly, every column of every row, the statement
// compiled for the read as the editor's is.
void BM_SelectPlaceFloor(benchmark::State& state)
{
    RawArchive raw;
    const int columns = 10;
    size_t i = 0;
    int rows = 0;
    for (auto _ : state) {
        i = (i + 37) % g_session->places.size();
        sqlite3_stmt* stmt = raw.prepare("SELECT * from Dettaglio WHERE idLuogo=? ORDER BY Data");
        sqlite3_bind_int64(stmt, 1, g_session->places[i]);
        rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < columns; ++c) {
                benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
                benchmark::DoNotOptimize(sqlite3_column_bytes(stmt, c));
            }
        }
        sqlite3_finalize(stmt);
    }
    countPlaces(state);
    if (rows != 31)
        state.SkipWithError("the rows were not read");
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
    countPlaces(state);
    platform::Database db(g_session->archivePath);
    auto rs = db.connect() ? db.select(kDaysQuery, {g_session->places[0]}) : nullptr;
    if (!rs || rs->rowCount() != 31 || rs->fieldText(u"ImpRP"_s) != u"200008"_s)
        state.SkipWithError("the days were not stored");
    checkNoDialog(state);
}
BENCHMARK(BM_Salva)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Its floor: the same 31 rows rewritten plainly in one transaction, the insert compiled once.
void BM_SalvaFloor(benchmark::State& state)
{
    RawArchive raw;
    const qint64 place = g_session->places[0];
    std::vector<std::array<QByteArray, 9>> rows;
    for (const communication::DayRow& day : fullMonth()) {
        std::array<QByteArray, 9> row;
        row[0] = day.date.toString(u"yyyy-MM-dd"_s).toUtf8();
        row[1] = "False";
        for (size_t i = 0; i < day.amounts.size(); ++i)
            row[2 + i] = day.amounts[i].toUtf8();
        rows.push_back(row);
    }
    for (auto _ : state) {
        bool ok = raw.exec("BEGIN");
        sqlite3_stmt* remove = raw.prepare("DELETE from Dettaglio WHERE idLuogo=?");
        sqlite3_bind_int64(remove, 1, place);
        ok = ok && sqlite3_step(remove) == SQLITE_DONE;
        sqlite3_finalize(remove);
        sqlite3_stmt* insert = raw.prepare("INSERT INTO Dettaglio (idLuogo,Data,Assenza,ImpVV,Imp04,Imp10,Imp20,"
                                           "ImpNI,ImpES,ImpRP) VALUES (?,?,?,?,?,?,?,?,?,?)");
        for (const auto& row : rows) {
            sqlite3_reset(insert);
            sqlite3_bind_int64(insert, 1, place);
            for (size_t i = 0; i < row.size(); ++i)
                sqlite3_bind_text(insert, static_cast<int>(i) + 2, row[i].constData(), static_cast<int>(row[i].size()),
                                  SQLITE_STATIC);
            ok = ok && sqlite3_step(insert) == SQLITE_DONE;
        }
        sqlite3_finalize(insert);
        if (!ok || !raw.exec("COMMIT")) {
            raw.exec("ROLLBACK");
            state.SkipWithError("the rows were not written");
            break;
        }
    }
    countPlaces(state);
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
        Session session(placeCount());
        g_session = &session;
        benchmark::RunSpecifiedBenchmarks();
        g_session = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
