// The user's refresh of the taxpayer list (what every activation of the list window does) on a
// registry of 100,000 taxpayers, half persons and half companies. Beside it, its floor measured
// in the same run: the same rows read with the SQLite C API and a plain QTableWidget of the same
// size filled after one setRowCount.

#include "BenchSupport.h"
#include "app/App.h"
#include "platform/Database.h"
#include "platform/Frame.h"
#include "platform/ListBox.h"
#include "registries/Contribuenti.h"

#include <QApplication>
#include <QTableWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kTaxpayers = 100000;
const QString kListQuery = u"SELECT CodFisc,Cognome,Nome,Denominazione from Contribuenti ORDER BY CodFisc"_s;

// Even rows: a person with a 16-character code; odd rows: a company with an 11-digit code.
QString codeOf(int i)
{
    if (i % 2 == 0)
        return u"PRS"_s + QString::number(i).rightJustified(12, u'0') + u'X';
    return QString::number(i).rightJustified(11, u'0');
}

// The program started in a temporary folder with 100,000 taxpayers in its registry, and the
// taxpayer list open through its menu command.
class Session {
public:
    Session()
    {
        benchsupport::startProgram(m_dir.path(), dialogs);

        platform::Database& registry = *App::instance().dbContrib;
        registryPath = registry.databaseFile();
        platform::TransactionGuard transaction(registry);
        platform::PreparedQuery insert(
            registry, u"INSERT INTO Contribuenti (CodFisc, Cognome, Nome, Denominazione) VALUES (?, ?, ?, ?)"_s);
        bool ok = true;
        for (int i = 0; i < kTaxpayers && ok; ++i) {
            const bool person = i % 2 == 0;
            ok = insert.execute({codeOf(i), person ? u"COGNOME%1"_s.arg(i) : QString(), person ? u"NOME"_s : QString(),
                                 person ? QString() : u"DITTA %1 S.R.L."_s.arg(i)});
        }
        if (!ok || !transaction.commit())
            qFatal("the registry could not be filled");

        App::instance().ArchivioContribuenti_Action();
        list = Contribuenti::instance();
        if (list->lbContrib->listCount() != kTaxpayers || dialogs.shown)
            qFatal("the taxpayer list did not open on the registry");
    }

    ~Session()
    {
        list->Close();
        benchsupport::endProgram();
    }

    benchsupport::NoDialogs dialogs;
    QString registryPath;
    Contribuenti* list = nullptr;

private:
    QTemporaryDir m_dir;
};

Session* g_session = nullptr;

// The refresh, as the list's activation runs it.
void BM_RefreshTaxpayerList(benchmark::State& state)
{
    platform::ListBox* list = g_session->list->lbContrib;
    for (auto _ : state)
        g_session->list->AggiornaLBox();
    // In code order the companies' digits come first.
    constexpr int firstPerson = kTaxpayers / 2;
    if (list->listCount() != kTaxpayers || list->cell(0, 0) != codeOf(1) || list->cell(0, 1) != u"DITTA 1 S.R.L."_s
        || list->cell(firstPerson, 0) != codeOf(0) || list->cell(firstPerson, 1) != u"COGNOME0 NOME"_s)
        state.SkipWithError("the list does not show the registry");
    if (g_session->dialogs.shown)
        state.SkipWithError("a dialog was shown");
    state.counters["rows"] = list->listCount();
}
BENCHMARK(BM_RefreshTaxpayerList)->Unit(benchmark::kMillisecond)->UseRealTime();

QString columnText(sqlite3_stmt* stmt, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                             sqlite3_column_bytes(stmt, column));
}

// Its floor: the same rows read with the SQLite C API, the same name rule, and a plain
// QTableWidget of the same size, shown, emptied and filled after one setRowCount.
void BM_RefreshTaxpayerListFloor(benchmark::State& state)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(g_session->registryPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        state.SkipWithError("the registry does not open");
        return;
    }
    QWidget window;
    window.resize(502, 289);
    QTableWidget table(&window);
    table.setGeometry(20, 14, 462, 210);
    table.setColumnCount(2);
    table.setHorizontalHeaderLabels({u"Codice Fiscale"_s, u"Cognome e nome oppure Denominazione"_s});
    window.show();
    const QByteArray sql = kListQuery.toUtf8();
    bool ok = true;
    for (auto _ : state) {
        table.setRowCount(0);
        sqlite3_stmt* stmt = nullptr;
        ok = sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &stmt, nullptr) == SQLITE_OK;
        std::vector<std::pair<QString, QString>> rows;
        while (ok && sqlite3_step(stmt) == SQLITE_ROW) {
            QString code = columnText(stmt, 0);
            QString name = code.size() == 16 ? columnText(stmt, 1) + u' ' + columnText(stmt, 2) : columnText(stmt, 3);
            rows.emplace_back(std::move(code), std::move(name));
        }
        sqlite3_finalize(stmt);
        table.setRowCount(static_cast<int>(rows.size()));
        for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
            table.setItem(row, 0, new QTableWidgetItem(rows[static_cast<size_t>(row)].first));
            table.setItem(row, 1, new QTableWidgetItem(rows[static_cast<size_t>(row)].second));
        }
    }
    sqlite3_close(db);
    if (!ok || table.rowCount() != kTaxpayers || table.item(0, 1)->text() != u"DITTA 1 S.R.L."_s
        || table.item(kTaxpayers / 2, 1)->text() != u"COGNOME0 NOME"_s)
        state.SkipWithError("the table does not show the registry");
    state.counters["rows"] = table.rowCount();
}
BENCHMARK(BM_RefreshTaxpayerListFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Each refresh frees 200,000 cells and makes as many again. Left to itself, the allocator
    // hands the freed top of the heap back to the system or not depending only on which block
    // happens to lie last, and the refill then pays page faults or not: a difference between
    // two runs of the same code of as much as 2x. Kept from shrinking, both sides are measured
    // on the same footing.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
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
