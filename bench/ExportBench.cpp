// The export of one archive into the telematic file (record 0, per included place record 1 and
// its records 2 or 3, record 9) through the driver, from real registry and archive databases,
// beside its floor: a plain read of the same day rows.

#include "communication/Archive.h"
#include "export/ExportDriver.h"
#include "platform/Database.h"
#include "registries/RegistrySchema.h"

#include <QBuffer>
#include <QDate>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;
using platform::Database;
using platform::DatabaseRecord;

namespace {

struct Archive {
    QTemporaryDir dir;
    Database contrib;
    Database interm;
    Database archive;
    qint64 idContrib = 0;

    // `places` included places, half of them with ventilation, each with `days` day rows from
    // 1 January 2013 with every amount column filled.
    Archive(int places, int days)
    {
        contrib.setDatabaseFile(dir.filePath(u"Contribuenti.rsd"_s));
        interm.setDatabaseFile(dir.filePath(u"Intermediari.rsd"_s));
        archive.setDatabaseFile(dir.filePath(u"bench.arcqv"_s));
        contrib.createDatabaseFile();
        interm.createDatabaseFile();
        archive.createDatabaseFile();
        const auto run = [](platform::Database& db, const QStringList& statements) {
            for (const QString& statement : statements)
                db.execute(statement);
        };
        run(contrib, RegistrySchema::taxpayerTables());
        run(interm, RegistrySchema::intermediaryTables());
        run(archive, communication::Archive::tableStatements());

        contrib.execute(u"INSERT INTO Contribuenti VALUES (?,?,?,?,?,?,?,?,?,?)"_s,
                        {u"01234567890"_s, QString(), QString(), QString(), QString(), QString(),
                         QString(), u"ALFA COMMERCIO S.R.L."_s, u"TORINO"_s, u"TO"_s});
        idContrib = contrib.lastRowId();
        interm.execute(u"INSERT INTO Intermediari VALUES (?,?)"_s, {u"BNCLGU60A01H501Z"_s, u"123"_s});
        archive.execute(u"INSERT INTO Record0 VALUES (?,?,?,?,?,?,?,?,?,?)"_s,
                        {u"01234567890"_s, idContrib, 0, QString(), QString(), 0, u"2013"_s,
                         u"BNCLGU60A01H501Z"_s, 2, u"05/02/2013"_s});
        for (int p = 0; p < places; ++p) {
            const QString ventilaz = p % 2 == 0 ? u"False"_s : u"True"_s;
            contrib.execute(u"INSERT INTO Luoghi VALUES (?,?,?,?,?,?,?,?,?,?,?)"_s,
                            {QString::number(idContrib), u"TO"_s, QString::number(100000 + p),
                             u"1"_s, u"True"_s, QString(), u"TORINO"_s, u"TO"_s,
                             QString(u"VIA GARIBALDI "_s + QString::number(p + 1)), u"False"_s, ventilaz});
            const qint64 idLuogo = contrib.lastRowId();
            archive.execute(u"INSERT INTO Luoghi VALUES (?,?,?,?)"_s,
                            {idLuogo, u"True"_s, u"False"_s, ventilaz});
            for (int d = 0; d < days; ++d) {
                DatabaseRecord row;
                row.integerColumn(u"idLuogo"_s, idLuogo);
                row.dateColumn(u"Data"_s, QDate(2013, 1, 1).addDays(d));
                row.column(u"Assenza"_s, u"False"_s);
                for (const QString& column : {u"ImpVV"_s, u"Imp04"_s, u"Imp10"_s, u"Imp20"_s,
                                              u"ImpNI"_s, u"ImpES"_s, u"ImpRP"_s})
                    row.column(column, QString::number(1000 + d) + u"50"_s);
                archive.insertRecord(u"Dettaglio"_s, row);
            }
        }
        contrib.commit();
        interm.commit();
        archive.commit();
    }
};

// The whole export through the driver, from opening the archive to the last record, into memory.
void run(benchmark::State& state, int places, int days)
{
    Archive archive(places, days);
    const QString path = archive.archive.databaseFile();
    archive.archive.close();
    // The file goes to memory that keeps its room from one run to the next, as a file's pages
    // would: what is measured is the export, not the growth of a byte array.
    QByteArray bytes;
    for (auto _ : state) {
        bytes.resize(0);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!telematic::exportArchive(path, archive.contrib, archive.interm, buffer).written())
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

// A full 31-day month, more and more places: the export must stay within twice the floor below
// and grow in step with the places.
void BM_ExportArchive(benchmark::State& state) { run(state, static_cast<int>(state.range(0)), 31); }
BENCHMARK(BM_ExportArchive)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN)->ComputeStatistics("min", least);

// One place, more and more day rows: continuation records must not cost more than the first.
void BM_OnePlaceOfDays(benchmark::State& state) { run(state, 1, static_cast<int>(state.range(0))); }
BENCHMARK(BM_OnePlaceOfDays)->Arg(31)->Arg(310)->Arg(3100)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN)->ComputeStatistics("min", least);

const QString kDayColumns[] = {u"idLuogo"_s, u"Data"_s,  u"Assenza"_s, u"ImpVV"_s, u"Imp04"_s,
                               u"Imp10"_s,   u"Imp20"_s, u"ImpNI"_s,   u"ImpES"_s, u"ImpRP"_s};

// The floor: every day row of the same archive read once through the database layer, on a
// connection already open: one select, then each value of each row taken once, as any reader
// of the rows must.
void BM_DayRowsPlainRead(benchmark::State& state)
{
    const int places = static_cast<int>(state.range(0));
    Archive archive(places, 31);
    for (auto _ : state) {
        auto rows = archive.archive.select(u"SELECT * FROM Dettaglio"_s);
        if (!rows || rows->rowCount() != places * 31)
            state.SkipWithError("the day rows were not read");
        for (; !rows->eof(); rows->moveNext())
            for (const QString& column : kDayColumns)
                benchmark::DoNotOptimize(rows->fieldText(column));
    }
    state.SetComplexityN(static_cast<int64_t>(places) * 31);
}
BENCHMARK(BM_DayRowsPlainRead)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN)->ComputeStatistics("min", least);

// The select alone, its record set never looked at: below any reading of the values.
void BM_DayRowsSelectOnly(benchmark::State& state)
{
    const int places = static_cast<int>(state.range(0));
    Archive archive(places, 31);
    for (auto _ : state) {
        auto rows = archive.archive.select(u"SELECT * FROM Dettaglio"_s);
        if (!rows || rows->rowCount() != places * 31)
            state.SkipWithError("the day rows were not read");
        benchmark::DoNotOptimize(rows);
    }
    state.SetComplexityN(static_cast<int64_t>(places) * 31);
}
BENCHMARK(BM_DayRowsSelectOnly)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", least);

// What the export avoids: one day-row query per place. Each scans the whole Dettaglio table (the
// archive declares no index), so the reading alone grows with places x rows.
void BM_DayRowQueriesOnly(benchmark::State& state)
{
    const int places = static_cast<int>(state.range(0));
    Archive archive(places, 31);
    for (auto _ : state) {
        auto included = archive.archive.select(u"SELECT * from Luoghi where Includi='True'"_s);
        platform::PreparedQuery days(
            archive.archive, u"SELECT * FROM Dettaglio WHERE idLuogo=? ORDER BY Data"_s);
        for (; !included->eof(); included->moveNext())
            benchmark::DoNotOptimize(days.select({included->fieldInteger(u"idLuogo"_s)}));
    }
    state.SetComplexityN(places);
}
BENCHMARK(BM_DayRowQueriesOnly)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNSquared);

} // namespace

int main(int argc, char** argv)
{
    // Every benchmark here allocates and frees a few megabytes per run. By default the C library
    // hands a freed heap top back to the system and takes it again, page by page, in the next
    // run: on a virtual machine those page faults cost more than the reading itself, and they
    // come and go with the order of the benchmarks. Keeping the memory makes every benchmark,
    // floor and export alike, measure its own work.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
