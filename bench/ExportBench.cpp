// The export of one archive into the telematic file (record 0, per included place record 1 and
// its records 2 or 3, record 9), beside its floor measured in the same run.
//
// BM_ExportProcess is what the user waits for: a whole process that exports an archive of a
// full 31-day month, every amount filled, half the places with ventilation, to a real file
// through exportArchiveToFile as the program does. Its floor is a process that reads the same
// tables (the archive's Record0, Luoghi and Dettaglio, and the registry rows the records need)
// with the SQLite C API and writes as many 1800-byte records through one buffered stream,
// ending with fdatasync. Each runs in a child (this program run again with a hidden first
// argument), export and floor in turn, the parent measuring each child's wall time from spawn
// to exit and its peak resident memory; the medians are reported as counters.
//
// The in-process benchmarks after it show where the time of the export goes between them.

#include "Median.h"
#include "communication/Archive.h"
#include "export/ExportDriver.h"
#include "platform/Database.h"
#include "registries/RegistrySchema.h"

#include <QBuffer>
#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

using namespace Qt::StringLiterals;
using platform::Database;

namespace {

using benchsupport::median;

constexpr int kDays = 31;
const QString kContribFile = u"Contribuenti.rsd"_s;
const QString kIntermFile = u"Intermediari.rsd"_s;
const QString kArchiveFile = u"bench.arcqv"_s;
const QString kTaxpayer = u"01234567890"_s;
const QString kIntermediary = u"BNCLGU60A01H501Z"_s;

// --- The databases -----------------------------------------------------------------------

// Creates in `folder` the two registries and an archive of `places` included places, half of
// them with ventilation, each with `days` day rows from 1 January 2013, every amount filled.
// False when any of it could not be written.
bool makeDatabases(const QString& folder, int places, int days)
{
    Database contrib(QDir(folder).filePath(kContribFile));
    Database interm(QDir(folder).filePath(kIntermFile));
    Database archive(QDir(folder).filePath(kArchiveFile));
    if (!contrib.createDatabaseFile() || !interm.createDatabaseFile() || !archive.createDatabaseFile())
        return false;
    bool ok = true;
    const auto run = [&ok](Database& db, const QStringList& statements) {
        for (const QString& statement : statements)
            ok = ok && db.execute(statement);
    };
    run(contrib, RegistrySchema::taxpayerTables());
    run(interm, RegistrySchema::intermediaryTables());
    run(archive, communication::Archive::tableStatements());

    ok = ok && contrib.execute(u"INSERT INTO Contribuenti VALUES (?,?,?,?,?,?,?,?,?,?)"_s,
                               {kTaxpayer, QString(), QString(), QString(), QString(), QString(),
                                QString(), u"ALFA COMMERCIO S.R.L."_s, u"TORINO"_s, u"TO"_s});
    const qint64 idContrib = contrib.lastRowId();
    ok = ok && interm.execute(u"INSERT INTO Intermediari VALUES (?,?)"_s, {kIntermediary, u"123"_s});
    ok = ok && archive.execute(u"INSERT INTO Record0 VALUES (?,?,?,?,?,?,?,?,?,?)"_s,
                               {kTaxpayer, idContrib, 0, QString(), QString(), 0, u"2013"_s,
                                kIntermediary, 2, u"05/02/2013"_s});
    platform::PreparedQuery place(contrib, u"INSERT INTO Luoghi VALUES (?,?,?,?,?,?,?,?,?,?,?)"_s);
    platform::PreparedQuery included(archive, u"INSERT INTO Luoghi VALUES (?,?,?,?)"_s);
    platform::PreparedQuery day(archive, u"INSERT INTO Dettaglio VALUES (?,?,?,?,?,?,?,?,?,?)"_s);
    for (int p = 0; ok && p < places; ++p) {
        const QString ventilaz = p % 2 == 0 ? u"False"_s : u"True"_s;
        ok = place.execute({QString::number(idContrib), u"TO"_s, QString::number(100000 + p), u"1"_s,
                            u"True"_s, QString(), u"TORINO"_s, u"TO"_s,
                            QString(u"VIA GARIBALDI "_s + QString::number(p + 1)), u"False"_s, ventilaz});
        const qint64 idLuogo = contrib.lastRowId();
        ok = ok && included.execute({idLuogo, u"True"_s, u"False"_s, ventilaz});
        for (int d = 0; ok && d < days; ++d) {
            const QString amount = QString::number(1000 + d) + u"50"_s;
            ok = day.execute({idLuogo, QDate(2013, 1, 1).addDays(d).toString(u"yyyy-MM-dd"_s),
                              u"False"_s, amount, amount, amount, amount, amount, amount, amount});
        }
    }
    return ok && contrib.commit() && interm.commit() && archive.commit();
}

// --- The two children --------------------------------------------------------------------

// The export as the program runs it: the registries open, the archive and the target named.
int exportChild(const QString& folder, const QString& target)
{
    Database contrib(QDir(folder).filePath(kContribFile));
    Database interm(QDir(folder).filePath(kIntermFile));
    if (!contrib.connect() || !interm.connect())
        return 2;
    const telematic::ExportResult result = telematic::exportArchiveToFile(
        QDir(folder).filePath(kArchiveFile), contrib, interm, target);
    if (!result.written()) {
        std::fprintf(stderr, "%s\n", qPrintable(result.message));
        return 1;
    }
    return 0;
}

// Steps `stmt` to its end, taking every value of every row as text; returns the rows read and
// adds the values' lengths to `sum`.
int readAll(sqlite3_stmt* stmt, size_t& sum)
{
    int rows = 0;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
        for (int i = 0; i < columns; ++i) {
            sqlite3_column_text(stmt, i);
            sum += static_cast<size_t>(sqlite3_column_bytes(stmt, i));
        }
    }
    return rows;
}

// Without SQLite's locking at every call, as the program opens its own connections.
sqlite3* openDatabase(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// The floor: the archive's three tables and the registry rows the records need read with the
// SQLite C API (one read transaction each, as the export has), then `records` records written.
int floorChild(const QString& folder, const QString& target, long records)
{
    sqlite3* archive = openDatabase(QDir(folder).filePath(kArchiveFile));
    sqlite3* contrib = openDatabase(QDir(folder).filePath(kContribFile));
    sqlite3* interm = openDatabase(QDir(folder).filePath(kIntermFile));
    if (!archive || !contrib || !interm)
        return 2;
    for (sqlite3* db : {archive, contrib, interm})
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    size_t sum = 0;
    sqlite3_stmt* stmt = nullptr;

    std::string codFisc;
    std::string idContrib;
    std::string intermed;
    sqlite3_prepare_v2(archive, "SELECT * from Record0", -1, &stmt, nullptr);
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        codFisc = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        idContrib = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        intermed = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 7));
    }
    sqlite3_finalize(stmt);

    sqlite3_prepare_v2(contrib, "SELECT * FROM Contribuenti WHERE CodFisc=?", -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, codFisc.c_str(), -1, SQLITE_STATIC);
    const int taxpayers = readAll(stmt, sum);
    sqlite3_finalize(stmt);
    sqlite3_prepare_v2(interm, "SELECT * FROM Intermediari WHERE CodFisc=?", -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, intermed.c_str(), -1, SQLITE_STATIC);
    readAll(stmt, sum);
    sqlite3_finalize(stmt);

    std::vector<sqlite3_int64> places;
    sqlite3_prepare_v2(archive, "SELECT * from Luoghi where Includi='True'", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        places.push_back(sqlite3_column_int64(stmt, 0));
        for (int i = 1; i < 4; ++i)
            sum += static_cast<size_t>(sqlite3_column_bytes(stmt, i));
    }
    sqlite3_finalize(stmt);

    sqlite3_prepare_v2(archive, "SELECT * FROM Dettaglio", -1, &stmt, nullptr);
    const int days = readAll(stmt, sum);
    sqlite3_finalize(stmt);

    sqlite3_prepare_v2(contrib, "SELECT * FROM Luoghi WHERE IDContrib=? AND ROWID=?", -1, &stmt, nullptr);
    int found = 0;
    for (const sqlite3_int64 idLuogo : places) {
        sqlite3_reset(stmt);
        sqlite3_bind_text(stmt, 1, idContrib.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int64(stmt, 2, idLuogo);
        found += readAll(stmt, sum);
    }
    sqlite3_finalize(stmt);
    for (sqlite3* db : {archive, contrib, interm}) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    if (taxpayers != 1 || days == 0 || found != static_cast<int>(places.size()))
        return 3;

    std::FILE* file = std::fopen(target.toUtf8().constData(), "wb");
    if (!file)
        return 2;
    static char buffer[1 << 16];
    std::setvbuf(file, buffer, _IOFBF, sizeof buffer);
    char record[1800];
    std::memset(record, ' ', sizeof record);
    record[1797] = 'A';
    record[1798] = '\r';
    record[1799] = '\n';
    std::snprintf(record, 20, "%019zu", sum);
    bool ok = true;
    for (long r = 0; r < records; ++r)
        ok = ok && std::fwrite(record, 1, sizeof record, file) == sizeof record;
    ok = ok && std::fflush(file) == 0 && fdatasync(fileno(file)) == 0;
    return std::fclose(file) == 0 && ok ? 0 : 1;
}

// --- The parent --------------------------------------------------------------------------

std::string self;  // this program's path, for its children

struct ChildRun {
    bool ok = false;
    double seconds = 0;
    double peakMiB = 0;
};

// Runs this program with `arguments` and waits for it.
ChildRun runChild(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv{self.data()};
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// A child's peak memory counts the memory of the process it was spawned from (Linux keeps the
// larger of the two across exec): the parent's own peak must stay below the children's.
double ownPeakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The databases of each size, made once per run in a child of their own, so that this
// process stays small.
QString databasesOf(int places)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> folders;
    auto& folder = folders[places];
    if (!folder) {
        // Beside the build, not in a memory file system: the file goes to a real disk.
        folder = std::make_unique<QTemporaryDir>(QDir::currentPath() + u"/export_bench-XXXXXX"_s);
        if (!runChild({"--make", folder->path().toStdString(), std::to_string(places)}).ok)
            folder->remove();
    }
    if (!folder->isValid() || !QFile::exists(QDir(folder->path()).filePath(kArchiveFile)))
        return QString();
    return folder->path();
}

std::map<int, double> exportMedians;  // by places, for the growth

constexpr int kPairs = 9;

void BM_ExportProcess(benchmark::State& state)
{
    const int places = static_cast<int>(state.range(0));
    const QString folder = databasesOf(places);
    if (folder.isEmpty()) {
        state.SkipWithError("the databases could not be made");
        return;
    }
    const std::string dir = folder.toStdString();
    const QString exported = QDir(folder).filePath(u"export.grd00"_s);
    const QString floored = QDir(folder).filePath(u"floor.grd00"_s);

    std::vector<double> exportTimes, floorTimes, exportPeaks, floorPeaks, ratios;
    long records = 0;
    for (auto _ : state) {
        // One pair first, unmeasured, so that every measured pair finds the files in the cache.
        for (int pair = -1; pair < kPairs; ++pair) {
            QFile::remove(exported);
            const ChildRun e = runChild({"--export", dir, exported.toStdString()});
            records = static_cast<long>(QFileInfo(exported).size() / 1800);
            QFile::remove(floored);
            const ChildRun f = runChild({"--floor", dir, floored.toStdString(), std::to_string(records)});
            if (!e.ok || !f.ok || records != 2 + 4L * places) {
                state.SkipWithError(!e.ok ? "the export failed" : !f.ok ? "the floor failed"
                                                                        : "unexpected records");
                return;
            }
            if (pair < 0)
                continue;
            exportTimes.push_back(e.seconds);
            floorTimes.push_back(f.seconds);
            exportPeaks.push_back(e.peakMiB);
            floorPeaks.push_back(f.peakMiB);
            ratios.push_back(e.seconds / f.seconds);
        }
        state.SetIterationTime(median(exportTimes));
    }
    QFile::remove(exported);
    QFile::remove(floored);
    if (ownPeakMiB() >= median(floorPeaks)) {
        state.SkipWithError("the bench's own memory hides the children's peaks");
        return;
    }
    const double exportMedian = median(exportTimes);
    exportMedians[places] = exportMedian;
    state.counters["places"] = places;
    state.counters["records"] = static_cast<double>(records);
    state.counters["export_ms"] = exportMedian * 1000;
    state.counters["floor_ms"] = median(floorTimes) * 1000;
    state.counters["ratio"] = median(ratios);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["export_MiB"] = median(exportPeaks);
    state.counters["floor_MiB"] = median(floorPeaks);
    if (places != 500 && exportMedians.count(500))
        state.counters["growth_from_500"] = exportMedian / exportMedians[500];
}
// 500 first: the growth of 5,000 is measured against it.
BENCHMARK(BM_ExportProcess)->Arg(500)->Arg(5000)->Iterations(1)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// --- In process --------------------------------------------------------------------------

// The databases of the in-process benchmarks, made and opened in this process.
struct OpenDatabases {
    QTemporaryDir dir;
    Database contrib;
    Database interm;
    QString archive;
    bool ok = false;

    OpenDatabases(int places, int days)
        : contrib(dir.filePath(kContribFile)), interm(dir.filePath(kIntermFile)),
          archive(dir.filePath(kArchiveFile))
    {
        ok = makeDatabases(dir.path(), places, days) && contrib.connect() && interm.connect();
    }
};

// The whole export through the driver, from opening the archive to the last record, into memory.
void run(benchmark::State& state, int places, int days)
{
    OpenDatabases databases(places, days);
    if (!databases.ok) {
        state.SkipWithError("the databases could not be made");
        return;
    }
    // The file goes to memory that keeps its room from one run to the next, as a file's pages
    // would: what is measured is the export, not the growth of a byte array.
    QByteArray bytes;
    for (auto _ : state) {
        bytes.resize(0);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!telematic::exportArchive(databases.archive, databases.contrib, databases.interm, buffer)
                 .written())
            state.SkipWithError("the file was not written");
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["records"] = static_cast<double>(bytes.size() / 1800);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
    state.SetComplexityN(static_cast<int64_t>(places) * days);
}

// Repeated runs on a machine shared with other work: the least time is the one least disturbed.
double least(const std::vector<double>& times)
{
    return *std::min_element(times.begin(), times.end());
}

// A full month, more and more places: the export must grow in step with the places.
void BM_ExportArchive(benchmark::State& state) { run(state, static_cast<int>(state.range(0)), kDays); }
BENCHMARK(BM_ExportArchive)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN)->ComputeStatistics("min", least);

// One place, more and more day rows: continuation records must not cost more than the first.
void BM_OnePlaceOfDays(benchmark::State& state) { run(state, 1, static_cast<int>(state.range(0))); }
BENCHMARK(BM_OnePlaceOfDays)->Arg(31)->Arg(310)->Arg(3100)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN)->ComputeStatistics("min", least);

// Below any export: every value of every day row of the same archive read once with the SQLite
// C API, on a connection already open.
void BM_DayRowsPlainRead(benchmark::State& state)
{
    const int places = static_cast<int>(state.range(0));
    OpenDatabases databases(places, kDays);
    sqlite3* db = databases.ok ? openDatabase(databases.archive) : nullptr;
    if (!db) {
        state.SkipWithError("the databases could not be made");
        return;
    }
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM Dettaglio", -1, &stmt, nullptr);
    for (auto _ : state) {
        size_t sum = 0;
        sqlite3_reset(stmt);
        if (readAll(stmt, sum) != places * kDays)
            state.SkipWithError("the day rows were not read");
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    state.SetComplexityN(static_cast<int64_t>(places) * kDays);
}
BENCHMARK(BM_DayRowsPlainRead)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN)->ComputeStatistics("min", least);

} // namespace

int main(int argc, char** argv)
{
    self = QFile::symLinkTarget(u"/proc/self/exe"_s).toStdString();
    if (self.empty())
        self = argv[0];
    if (argc >= 4 && std::strcmp(argv[1], "--make") == 0)
        return makeDatabases(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), kDays) ? 0 : 1;
    if (argc >= 4 && std::strcmp(argv[1], "--export") == 0)
        return exportChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc >= 5 && std::strcmp(argv[1], "--floor") == 0)
        return floorChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                          std::atol(argv[4]));

    // The in-process benchmarks allocate and free many megabytes per run. By default the C
    // library hands a freed heap top back to the system and takes it again, page by page, in
    // the next run: on a virtual machine those page faults cost more than the reading itself,
    // and they come and go with the order of the benchmarks. Keeping the memory makes every
    // benchmark measure its own work. (The children keep the library's default, as the
    // program does.)
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
