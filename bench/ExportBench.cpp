// Writing the telematic file of one archive: record 0, per included place record 1 and its
// records 2 or 3, record 9, read from real registry and archive databases as the export does.

#include "export/RecordStream.h"
#include "export/RecordWriters.h"
#include "platform/Database.h"

#include <QBuffer>
#include <QDate>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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
        contrib.execute(u"CREATE TABLE Contribuenti (CodFisc TEXT UNIQUE, Cognome TEXT, Nome TEXT, "
                        "Sesso TEXT, DataNascita TEXT, ComunePF TEXT, ProvPF TEXT, Denominazione TEXT, "
                        "ComunePNF TEXT, ProvPNF TEXT); "_s);
        contrib.execute(u"CREATE TABLE Luoghi (IDContrib TEXT, ProvCCIAA TEXT, NumREA TEXT, "
                        "ProgrREA TEXT, AssIDREA TEXT, NumProvCCIAA TEXT, Comune TEXT, Prov TEXT, "
                        "Indirizzo TEXT, Eccez TEXT, Ventilaz TEXT);"_s);
        interm.execute(u"CREATE TABLE Intermediari (CodFisc TEXT UNIQUE, Numero TEXT); "_s);
        archive.execute(u"CREATE TABLE Record0 (Contrib TEXT, IdContrib INTEGER, Tipo INTEGER, "
                        "DataOpz TEXT, Prot TEXT, Periodo INTEGER, Anno TEXT, Intermed TEXT, "
                        "Impegno INTEGER, DataImp TEXT); "_s);
        archive.execute(u"CREATE TABLE Luoghi (idLuogo INTEGER, Includi TEXT, Eccez TEXT, "
                        "Ventilaz TEXT);"_s);
        archive.execute(u"CREATE TABLE Dettaglio (idLuogo INTEGER, Data DATE, Assenza TEXT, "
                        "ImpVV TEXT, Imp04 TEXT, Imp10 TEXT, Imp20 TEXT, ImpNI TEXT, ImpES TEXT, "
                        "ImpRP TEXT);"_s);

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
                    row.column(column, QString::number(1000 + d) + u",50"_s);
                archive.insertRecord(u"Dettaglio"_s, row);
            }
        }
        contrib.commit();
        interm.commit();
        archive.commit();
    }

    // The export's reading and writing of the whole file.
    bool write(telematic::RecordStream& out)
    {
        auto header = archive.select(u"SELECT * from Record0"_s);
        auto taxpayer = contrib.select(u"SELECT * FROM Contribuenti WHERE CodFisc=?"_s,
                                       {header->fieldText(u"Contrib"_s)});
        auto included = archive.select(u"SELECT * from Luoghi where Includi='True'"_s);
        auto exception =
            archive.select(u"SELECT Eccez from Luoghi where Includi='True' and Eccez='True'"_s);
        bool ok = Module2::scriviRecord0(*header, *taxpayer, included->rowCount(),
                                         exception->rowCount(), interm, out)
            == Module2::Esito::Scritto;
        platform::PreparedQuery days(
            archive, u"SELECT * FROM Dettaglio WHERE idLuogo=? ORDER BY Data"_s);
        const qint64 id = header->fieldInteger(u"IdContrib"_s);
        for (; !included->eof(); included->moveNext()) {
            const qint64 idLuogo = included->fieldInteger(u"idLuogo"_s);
            ok &= Module2::scriviRecord1(idLuogo, id, contrib, out) == Module2::Esito::Scritto;
            auto rows = days.select({idLuogo});
            const auto esito = included->fieldText(u"Ventilaz"_s) == u"False"_s
                ? Module2::scriviRecord2(*rows, idLuogo, id, contrib, out)
                : Module2::scriviRecord3(*rows, idLuogo, id, contrib, out);
            ok &= esito == Module2::Esito::Scritto;
        }
        ok &= Module2::scriviRecord9(*header, *taxpayer, included->rowCount(),
                                     exception->rowCount(), interm, out)
            == Module2::Esito::Scritto;
        return ok && out.ok();
    }
};

void run(benchmark::State& state, int places, int days)
{
    Archive archive(places, days);
    QByteArray bytes;
    for (auto _ : state) {
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        telematic::RecordStream out(buffer);
        if (!archive.write(out))
            state.SkipWithError("the file was not written");
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["records"] = static_cast<double>(bytes.size() / 1800);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
    state.SetComplexityN(static_cast<int64_t>(places) * days);
}

// A full 31-day month, more and more places.
void BM_ArchiveOfPlaces(benchmark::State& state) { run(state, static_cast<int>(state.range(0)), 31); }
BENCHMARK(BM_ArchiveOfPlaces)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// One place, more and more day rows: continuation records must not cost more than the first.
void BM_OnePlaceOfDays(benchmark::State& state) { run(state, 1, static_cast<int>(state.range(0))); }
BENCHMARK(BM_OnePlaceOfDays)->Arg(31)->Arg(310)->Arg(3100)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The archive's reading alone, without writing: the day-row query of each place scans the
// whole Dettaglio table (the archive declares no index), so this part grows with places x rows.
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
BENCHMARK(BM_DayRowQueriesOnly)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNSquared);

} // namespace

BENCHMARK_MAIN();
