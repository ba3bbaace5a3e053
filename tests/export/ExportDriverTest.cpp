/*
 * Tests the export of a communication archive into a fixed-record telematic file, reading the
 * taxpayer and intermediary registries alongside it. The exportDriver fixture fills the three
 * databases through ExportData helpers and usually writes the header row last. It then runs
 * exportArchive into an in-memory buffer or exportArchiveToFile into a path, and records every
 * progress call as a (status, value) step. Expected output is built as lists of ExpectedRecord,
 * with fields set by position through at(), and compared with the bytes by sameRecords.
 * Parameterised suites cover the kinds of sending, the progress scale and a long table of
 * refusals. Each refusal must create no file, keep any earlier one and change no file beside the
 * archive.
 */
#include "export/ExportDriver.h"

#include "communication/ArchiveCheck.h"
#include "registries/RegistrySchema.h"

#include "ExportFixture.h"
#include "TestSupport.h"
#include "support/DatabaseRows.h"

#include <QBuffer>
#include <QtEndian>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <map>

using namespace Qt::StringLiterals;
using exporttest::Columns;
using exporttest::Databases;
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
using telematic::ExportResult;
using Outcome = telematic::ExportResult::Outcome;

namespace {

// The general records of the communication most tests export: ALFA COMMERCIO S.R.L., ordinary
// sending for January 2013 through intermediary BNCLGU60A01H501Z with commitment 2 of
// 05/02/2013, with the given counts of places.
ExpectedRecord generalRecord(char type, const QString& included, const QString& withException)
{
    // Records 0 and 9 carry the same fields, so both are built here and differ only in the type
    // character. The two counts go to 275 and 280 as five-digit texts. For example, two included
    // places, one of which carries the archive's exception mark, give "00002" and "00001".
    return ExpectedRecord(type).at({{2, u"GRD00"_s},
                                    {7, u"27"_s},
                                    {9, u"0"_s},
                                    {10, u"00000000"_s},
                                    {18, u"00000000000000000"_s},
                                    {35, u"01234567890"_s},
                                    {103, u"00000000"_s},
                                    {153, u"ALFA COMMERCIO S.R.L."_s},
                                    {213, u"TORINO"_s},
                                    {253, u"TO"_s},
                                    {255, u"2013"_s},
                                    {259, u"01012013"_s},
                                    {267, u"31012013"_s},
                                    {275, included},
                                    {280, withException},
                                    {285, u"BNCLGU60A01H501Z"_s},
                                    {301, u"00123"_s},
                                    {306, u"2"_s},
                                    {307, u"05022013"_s}});
}

// The second place most tests use: a provisional chamber number, with exception and ventilation.
const Columns kPlaceTorino{{u"ProvCCIAA"_s, u"TO"_s},      {u"NumREA"_s, QString()},
                           {u"ProgrREA"_s, QString()},     {u"AssIDREA"_s, u"False"_s},
                           {u"NumProvCCIAA"_s, u"TO-PROV-998877"_s},
                           {u"Comune"_s, u"TORINO"_s},     {u"Prov"_s, u"TO"_s},
                           {u"Indirizzo"_s, u"CORSO FRANCIA 10"_s},
                           {u"Eccez"_s, u"True"_s},        {u"Ventilaz"_s, u"True"_s}};

// Torino's place records differ from the other places' in these fields, all tied to kPlaceTorino's
// province and provisional number. Callers add the fields of the particular record with at().
ExpectedRecord torinoRecord(char type)
{
    return ExpectedRecord(type).at(
        {{2, u"TO"_s}, {13, u"000"_s}, {16, u"1"_s}, {17, u"TO-PROV-998877"_s}});
}

// The fixture's data are public: the tables of refusal cases spoil them.
class exportDriver : public exporttest::ExportData {
public:
    using ExportData::db;

    // Every test starts from the intermediaries and one company in the registries. idContrib is
    // kept because both the places and the header row refer to the taxpayer by this id.
    void SetUp() override
    {
        addIntermediaries();
        idContrib = addCompany();
    }

    // Inserts the archive's single Record0 row. The defaults match generalRecord, so a test that
    // passes no changes expects generalRecord's fields unchanged.
    void addHeader(const Columns& changes = {})
    {
        Columns header{{u"Contrib"_s, u"01234567890"_s}, {u"IdContrib"_s, idContrib},
                       {u"Tipo"_s, 0},                   {u"DataOpz"_s, QString()},
                       {u"Prot"_s, QString()},           {u"Periodo"_s, 0},
                       {u"Anno"_s, u"2013"_s},           {u"Intermed"_s, u"BNCLGU60A01H501Z"_s},
                       {u"Impegno"_s, 2},                {u"DataImp"_s, u"05/02/2013"_s}};
        // A change replaces the value of the default column with the same name. A name that is not
        // among the defaults is silently ignored, not added, so tests can alter header columns but
        // never add new ones.
        for (const auto& [name, value] : changes)
            for (auto& column : header)
                if (column.first == name)
                    column.second = value;
        // The archive must hold exactly one header row: the TwoHeaderRows case shows that a second
        // row is refused.
        Databases::insert(db.archive(), u"Record0"_s, header);
    }

    // A row of the archive's places: the place's registry id, whether it is included, and the
    // archive's copies of its exception and ventilation marks.
    void addArchivePlace(qint64 idLuogo, const QString& includi, const QString& eccez,
                         const QString& ventilaz)
    {
        // Includi, Eccez and Ventilaz hold texts that the export compares with "True" and "False".
        // Tests pass other texts here to probe that comparison.
        Databases::insert(db.archive(), u"Luoghi"_s,
                          {{u"idLuogo"_s, idLuogo}, {u"Includi"_s, includi},
                           {u"Eccez"_s, eccez}, {u"Ventilaz"_s, ventilaz}});
    }

    // Milano (records 2) and Torino (records 3, exception mark), both included, with a few days.
    void addTwoPlaces()
    {
        // addPlace registers the place in the taxpayer registry, and addArchivePlace lists it in
        // the archive. Both rows are needed. The archive row decides inclusion, the counts and the
        // kind of entry record. The registry row gives the town and address and the marks that
        // record 1 shows.
        milano = addPlace(idContrib);
        torino = addPlace(idContrib, kPlaceTorino);
        addArchivePlace(milano, u"True"_s, u"False"_s, u"False"_s);
        addArchivePlace(torino, u"True"_s, u"True"_s, u"True"_s);
        // Milano's first day gives two entries and its absence day a third. Torino's day gives two
        // entries, written to records 3 because its archive row has the ventilation mark.
        addDay(milano, QDate(2013, 1, 2), {{u"Imp04"_s, u"10000"_s}, {u"Imp20"_s, u"25050"_s}});
        addDay(milano, QDate(2013, 1, 3), {{u"Assenza"_s, u"True"_s}});
        addDay(torino, QDate(2013, 1, 2), {{u"ImpVV"_s, u"100000"_s}, {u"ImpNI"_s, u"5"_s}});
    }

    // The records that addTwoPlaces gives, between record 0 and record 9.
    static std::vector<ExpectedRecord> twoPlacesRecords()
    {
        // Each place gives its record 1 and then its entries. The entries go to records 2 when the
        // archive's ventilation mark is False, as for Milano, and to records 3 otherwise, as for
        // Torino. Each entry is the day as ddMMyyyy, a two-character code and the amount
        // right-aligned. An absence day gives "AS" followed by blanks.
        return {placeRecord('1').at({{47, u"MILANO"_s}, {87, u"MI"_s}, {89, u"VIA ROMA 1"_s},
                                     {124, u"0"_s}, {125, u"0"_s}}),
                placeRecord('2').at({{entryAt(1), u"0201201304        10000"_s},
                                     {entryAt(2), u"0201201321        25050"_s},
                                     {entryAt(3), u"03012013AS             "_s}}),
                torinoRecord('1').at({{47, u"TORINO"_s}, {87, u"TO"_s},
                                      {89, u"CORSO FRANCIA 10"_s}, {124, u"1"_s}, {125, u"1"_s}}),
                torinoRecord('3').at({{entryAt(1), u"02012013VV       100000"_s},
                                      {entryAt(2), u"02012013NI            5"_s}})};
    }

    // The whole file that addTwoPlaces and the default header give.
    static std::vector<ExpectedRecord> twoPlacesFile()
    {
        // Two places are included and only Torino's archive row has the exception mark, hence
        // "00002" and "00001" in both general records.
        std::vector<ExpectedRecord> file{generalRecord('0', u"00002"_s, u"00001"_s)};
        for (const ExpectedRecord& record : twoPlacesRecords())
            file.push_back(record);
        file.push_back(generalRecord('9', u"00002"_s, u"00001"_s));
        return file;
    }

    // The export is given the archive's path, not the fixture's open connection, so it opens the
    // file on its own. Tests that change the file's bytes close that connection first.
    QString archivePath() { return db.archive().databaseFile(); }

    // bytes and steps are cleared so that a test exporting more than once, such as the ventilation
    // loop, checks only the last run.
    ExportResult exportToMemory()
    {
        bytes.clear();
        steps.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // exportArchive writes to any QIODevice. Here the buffer is opened write-only.
        // DeviceThatRefusesTheWritesIsSaidSo passes a read-only buffer instead.
        return telematic::exportArchive(archivePath(), db.contrib(), db.interm(), buffer, progress);
    }

    // bytes is left untouched: the output goes to path, and the tests then read it back with
    // contentOf.
    ExportResult exportToFile(const QString& path)
    {
        steps.clear();
        return telematic::exportArchiveToFile(archivePath(), db.contrib(), db.interm(), path,
                                              progress);
    }

    // Keeps only the values of the steps, for tests that check the progress scale and not the
    // status texts.
    std::vector<int> values() const
    {
        std::vector<int> result;
        for (const Shown& step : steps)
            result.push_back(step.value);
        return result;
    }

    // Ids returned by addCompany and addPlace, kept so that the archive rows and the expected
    // messages can refer to them.
    qint64 idContrib = 0;
    qint64 milano = 0;
    qint64 torino = 0;
    // The in-memory output of exportToMemory; the file exports leave it as it was.
    QByteArray bytes;
    // Every progress call of the last export, in order. Refusal tests check that none of them
    // reached 100.
    std::vector<Shown> steps;
    std::function<void()> onStep;  // run at each step, after it is recorded
    // Given to every export. It captures this, so it belongs to this fixture object.
    // ReplacesAnEarlierFileOnlyOnceComplete uses onStep to read the target at each step.
    telematic::Progress progress = [this](const QString& status, int value) {
        steps.push_back({status, value});
        if (onStep)
            onStep();
    };
};

// --- The records of the file, in their order ------------------------------------------------

struct KindCase {
    // Each entry is one kind of sending: the header columns it changes, what record 0 and record 9
    // must show besides generalRecord, and the progress it must report.
    const char* name;
    Columns header;
    std::vector<std::pair<int, QString>> record0;  // besides those of generalRecord
    bool places;                                    // the places' records follow record 0
    // For example, the ordinary sending with two places reports 0 and 20 for record 0. It then
    // reports 20, 20 and 25 for Milano, 25, 25 and 30 for Torino, and 30 and 100 for record 9.
    std::vector<int> values;                        // of the progress bar
};

// Lets gtest print a case by its name in failure output instead of dumping its bytes.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class exportKinds : public exportDriver, public ::testing::WithParamInterface<KindCase> {};

// Adhesion and revocation still count the two places in records 0 and 9 but write none of their
// records. Their progress therefore jumps from 20 to 100 with only record 9 in between.
TEST_P(exportKinds, WriteThePlacesOnlyForAnOrdinaryOrASubstituteSending)
{
    const KindCase& c = GetParam();
    addTwoPlaces();
    addHeader(c.header);

    const ExportResult result = exportToMemory();

    ASSERT_EQ(result.outcome, Outcome::Written) << result.message.toStdString();
    ExpectedRecord record0 = generalRecord('0', u"00002"_s, u"00001"_s);
    ExpectedRecord record9 = generalRecord('9', u"00002"_s, u"00001"_s);
    // Each extra field goes into both general records, which must agree field by field.
    for (const auto& [position, text] : c.record0) {
        record0.at(position, text);
        record9.at(position, text);
    }
    std::vector<ExpectedRecord> expected{record0};
    if (c.places) {
        for (const ExpectedRecord& record : twoPlacesRecords())
            expected.push_back(record);
    }
    expected.push_back(record9);
    EXPECT_TRUE(sameRecords(bytes, expected));
    EXPECT_EQ(values(), c.values);
    EXPECT_EQ(result.contrib, u"01234567890"_s);
}

// The substitute kinds put the protocol at 18 over generalRecord's zeros. Adhesion and revocation
// put the option date at 10 and a run of 16 zeros from 259, which covers both eight-character
// fields that generalRecord sets at 259 and 267.
const KindCase kKindCases[] = {
    {"Ordinary", {}, {}, true, {0, 20, 20, 20, 25, 25, 25, 30, 30, 100}},
    {"Substitute",
     {{u"Tipo"_s, 3}, {u"Prot"_s, u"12345678901234567"_s}},
     {{9, u"3"_s}, {18, u"12345678901234567"_s}},
     true,
     {0, 20, 20, 20, 25, 25, 25, 30, 30, 100}},
    // Numbers given as texts are stored as numbers by the integer columns: the same file.
    {"SubstituteWithItsNumbersGivenAsTexts",
     {{u"Tipo"_s, u"3"_s}, {u"Periodo"_s, u"0"_s}, {u"Prot"_s, u"12345678901234567"_s}},
     {{9, u"3"_s}, {18, u"12345678901234567"_s}},
     true,
     {0, 20, 20, 20, 25, 25, 25, 30, 30, 100}},
    // Places included all the same: an adhesion or a revocation carries no period and no place,
    // but still counts them.
    {"Adhesion",
     {{u"Tipo"_s, 1}, {u"DataOpz"_s, u"15/01/2013"_s}},
     {{9, u"1"_s}, {10, u"15012013"_s}, {259, u"0000000000000000"_s}},
     false,
     {0, 20, 20, 100}},
    {"Revocation",
     {{u"Tipo"_s, 2}, {u"DataOpz"_s, u"31/01/2013"_s}},
     {{9, u"2"_s}, {10, u"31012013"_s}, {259, u"0000000000000000"_s}},
     false,
     {0, 20, 20, 100}},
};

// gtest needs identifier-like names, so each case is named by its name field, which has no spaces.
INSTANTIATE_TEST_SUITE_P(Telematic, exportKinds, ::testing::ValuesIn(kKindCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Within each place the status shows record 1, then the kind of its entry records, and that kind
// is reported again at the raised value. Milano shows record 2 at 20 and 25, and Torino shows
// record 3 at 25 and 30.
TEST_F(exportDriver, StatusNamesEachRecordAsItIsWritten)
{
    addTwoPlaces();
    addHeader();

    ASSERT_TRUE(exportToMemory().written());

    const std::vector<Shown> expected{{kRecord0, 0},  {kRecord0, 20}, {kRecord1, 20}, {kRecord2, 20},
                                     {kRecord2, 25}, {kRecord1, 25}, {kRecord3, 25}, {kRecord3, 30},
                                     {kRecord9, 30}, {kRecord9, 100}};
    EXPECT_EQ(steps, expected);
}

// The counts follow the archive's exception marks, not the registry's. Milano counts as the one
// exception although its record 1 still shows the registry's 0, and Torino does not count although
// its record 1 shows 1.
TEST_F(exportDriver, PlacesLeftOutAreNeitherWrittenNorCounted)
{
    milano = addPlace(idContrib);
    const qint64 left = addPlace(idContrib, {{u"Comune"_s, u"BERGAMO"_s}});
    torino = addPlace(idContrib, kPlaceTorino);
    // Counted by the archive's copies of the marks: Milano has the exception mark there.
    addArchivePlace(milano, u"True"_s, u"True"_s, u"False"_s);
    // The left-out place has the exception mark, yet the count stays "00001": places left out add
    // to neither count.
    addArchivePlace(left, u"False"_s, u"True"_s, u"False"_s);
    addArchivePlace(torino, u"True"_s, u"False"_s, u"True"_s);
    // A day of the left-out place, which must appear nowhere in the file.
    addDay(left, QDate(2013, 1, 2), {{u"Imp04"_s, u"999"_s}});
    addHeader();

    ASSERT_TRUE(exportToMemory().written());

    // Neither included place has days here, yet each still gets one entry record with no entries.
    // Milano gets records 2, and Torino gets records 3 because of its archive ventilation mark.
    EXPECT_TRUE(sameRecords(
        bytes, {generalRecord('0', u"00002"_s, u"00001"_s),
                placeRecord('1').at({{47, u"MILANO"_s}, {87, u"MI"_s}, {89, u"VIA ROMA 1"_s},
                                     {124, u"0"_s}, {125, u"0"_s}}),
                placeRecord('2'),
                torinoRecord('1').at({{47, u"TORINO"_s}, {87, u"TO"_s},
                                      {89, u"CORSO FRANCIA 10"_s}, {124, u"1"_s}, {125, u"1"_s}}),
                torinoRecord('3'), generalRecord('9', u"00002"_s, u"00001"_s)}));
}

// With no place included, both counts are "00000" and the progress goes 0, 20, 20, 100, the same
// as for an adhesion.
TEST_F(exportDriver, NoIncludedPlaceGivesRecords0And9Only)
{
    milano = addPlace(idContrib);
    addArchivePlace(milano, u"False"_s, u"True"_s, u"False"_s);
    addDay(milano, QDate(2013, 1, 2), {{u"Imp04"_s, u"100"_s}});
    addHeader();

    ASSERT_TRUE(exportToMemory().written());

    EXPECT_TRUE(sameRecords(bytes, {generalRecord('0', u"00000"_s, u"00000"_s),
                                    generalRecord('9', u"00000"_s, u"00000"_s)}));
    EXPECT_EQ(values(), (std::vector<int>{0, 20, 20, 100}));
}

TEST_F(exportDriver, ContinuationRecordAfterSeventyFiveEntries)
{
    milano = addPlace(idContrib);
    addArchivePlace(milano, u"True"_s, u"False"_s, u"False"_s);
    // 31 days of three entries each: 93 entries, 75 in the first record and 18 in the second.
    for (int day = 1; day <= 31; ++day)
        addDay(milano, QDate(2013, 1, day),
               {{u"Imp04"_s, u"400"_s}, {u"Imp10"_s, u"1000"_s}, {u"Imp20"_s, u"2000"_s}});
    addHeader();

    ASSERT_TRUE(exportToMemory().written());

    // Two records 2 are expected. Entry i goes to record i / 75 at slot i % 75 + 1, so i = 74
    // fills slot 75 of the first record and i = 75 opens slot 1 of the second.
    std::vector<ExpectedRecord> days{placeRecord('2'), placeRecord('2')};
    const QString entries[] = {u"04          400"_s, u"10         1000"_s, u"21         2000"_s};
    for (int i = 0; i < 93; ++i) {
        // Three entries per day, so entry i belongs to day i / 3 + 1 and uses entries[i % 3]. For
        // example, i = 92 gives day 31 and the third amount.
        const QString date = QDate(2013, 1, i / 3 + 1).toString(u"ddMMyyyy"_s);
        days[static_cast<size_t>(i / 75)].at(entryAt(i % 75 + 1), date + entries[i % 3]);
    }
    EXPECT_TRUE(sameRecords(
        bytes, {generalRecord('0', u"00001"_s, u"00000"_s),
                placeRecord('1').at({{47, u"MILANO"_s}, {87, u"MI"_s}, {89, u"VIA ROMA 1"_s},
                                     {124, u"0"_s}, {125, u"0"_s}}),
                days[0], days[1], generalRecord('9', u"00001"_s, u"00000"_s)}));
}

// An empty value and a lowercase "false" both count as ventilation, so only the exact text "False"
// gives records 2.
TEST_F(exportDriver, VentilationOtherThanFalseGivesRecords3)
{
    // The archive's copy decides, not the registry's (which record 1 shows).
    for (const QString& ventilaz : {QString(), u"false"_s}) {
        SCOPED_TRACE(ventilaz.toStdString());
        // One archive serves both passes. The previous pass's place and header rows are deleted so
        // that each pass has one place and one header. The previous day stays in Dettaglio, and
        // the expected file shows it is not written.
        db.archive().execute(u"DELETE FROM Luoghi"_s);
        db.archive().execute(u"DELETE FROM Record0"_s);
        db.archive().commit();
        milano = addPlace(idContrib);
        addArchivePlace(milano, u"True"_s, u"False"_s, ventilaz);
        addDay(milano, QDate(2013, 1, 2), {{u"ImpVV"_s, u"7"_s}});
        addHeader();

        ASSERT_TRUE(exportToMemory().written());

        EXPECT_TRUE(sameRecords(
            bytes, {generalRecord('0', u"00001"_s, u"00000"_s),
                    placeRecord('1').at({{47, u"MILANO"_s}, {87, u"MI"_s}, {89, u"VIA ROMA 1"_s},
                                         {124, u"0"_s}, {125, u"0"_s}}),
                    placeRecord('3').at(entryAt(1), u"02012013VV            7"_s),
                    generalRecord('9', u"00001"_s, u"00000"_s)}));
    }
}

// Places follow the order of the archive's Luoghi rows: Torino's row was inserted first, so Torino
// comes first although Milano was registered first. Each place's days are sorted by date. Torino's
// entries go to records 2 because its archive row lacks the ventilation mark, whatever the
// registry says.
TEST_F(exportDriver, DaysSavedOutOfOrderReachTheFileInDateOrder)
{
    milano = addPlace(idContrib);
    torino = addPlace(idContrib, kPlaceTorino);
    addArchivePlace(torino, u"True"_s, u"False"_s, u"False"_s);
    addArchivePlace(milano, u"True"_s, u"False"_s, u"False"_s);
    // The places' rows interleaved, each place's days out of order.
    addDay(milano, QDate(2013, 1, 20), {{u"Imp04"_s, u"20"_s}});
    addDay(torino, QDate(2013, 1, 9), {{u"Imp04"_s, u"9"_s}});
    addDay(milano, QDate(2013, 1, 3), {{u"Imp04"_s, u"3"_s}});
    addDay(torino, QDate(2013, 1, 1), {{u"Imp04"_s, u"1"_s}});
    addDay(milano, QDate(2013, 1, 11), {{u"Imp04"_s, u"11"_s}});
    addHeader();

    ASSERT_TRUE(exportToMemory().written());

    // Both counts of exceptions are "00000" because neither archive row has the exception mark.
    // Torino's record 1 still shows the registry's 1 at 124.
    EXPECT_TRUE(sameRecords(
        bytes,
        {generalRecord('0', u"00002"_s, u"00000"_s),
         torinoRecord('1').at({{47, u"TORINO"_s}, {87, u"TO"_s}, {89, u"CORSO FRANCIA 10"_s},
                               {124, u"1"_s}, {125, u"1"_s}}),
         torinoRecord('2').at({{entryAt(1), u"0101201304            1"_s},
                               {entryAt(2), u"0901201304            9"_s}}),
         placeRecord('1').at({{47, u"MILANO"_s}, {87, u"MI"_s}, {89, u"VIA ROMA 1"_s},
                              {124, u"0"_s}, {125, u"0"_s}}),
         placeRecord('2').at({{entryAt(1), u"0301201304            3"_s},
                              {entryAt(2), u"1101201304           11"_s},
                              {entryAt(3), u"2001201304           20"_s}}),
         generalRecord('9', u"00002"_s, u"00000"_s)}));
}

// Tables another program made: a trigger named as a table before the table was made, and place
// ids stored as reals without a fraction (in columns of no type, which keep them so).
TEST_F(exportDriver, ATriggerOfATablesNameAndWholeRealsForIdsAreReadAsTheyAre)
{
    // The tables are dropped and triggers named Luoghi and Dettaglio are created before the tables
    // are made again. A trigger sharing a table's name must therefore not stop the tables from
    // being read. The new idLuogo columns have no declared type, so SQLite stores what it is
    // given.
    for (const QString& sql :
         {u"DROP TABLE Luoghi"_s, u"DROP TABLE Dettaglio"_s,
          u"CREATE TRIGGER Luoghi AFTER UPDATE ON Record0 BEGIN SELECT 1; END"_s,
          u"CREATE TRIGGER Dettaglio AFTER UPDATE ON Record0 BEGIN SELECT 1; END"_s,
          u"CREATE TABLE Luoghi (idLuogo, Includi TEXT, Eccez TEXT, Ventilaz TEXT)"_s,
          u"CREATE TABLE Dettaglio (idLuogo, Data DATE, Assenza TEXT, ImpVV TEXT, Imp04 TEXT, Imp10 TEXT, Imp20 TEXT, "
          "ImpNI TEXT, ImpES TEXT, ImpRP TEXT)"_s})
        ASSERT_TRUE(db.archive().execute(sql)) << db.archive().errorMessage().toStdString();
    addTwoPlaces();
    // Milano's id a real in the places and in one of its days.
    ASSERT_TRUE(db.archive().execute(u"UPDATE Luoghi SET idLuogo = idLuogo * 1.0 WHERE idLuogo=?"_s, {milano}));
    ASSERT_TRUE(db.archive().execute(u"UPDATE Dettaglio SET idLuogo = idLuogo * 1.0 WHERE ROWID=1"_s));
    ASSERT_TRUE(db.archive().commit());
    ASSERT_EQ(testsupport::rows(db.archive(), u"SELECT typeof(idLuogo) AS c0 FROM Luoghi UNION ALL "
                                              "SELECT typeof(idLuogo) FROM Dettaglio"_s),
              (QStringList{u"real"_s, u"integer"_s, u"real"_s, u"integer"_s, u"integer"_s}));
    addHeader();

    const ExportResult result = exportToMemory();

    ASSERT_EQ(result.outcome, Outcome::Written) << result.message.toStdString();
    EXPECT_TRUE(sameRecords(bytes, twoPlacesFile()));
}

// A euro sign in the name is refused elsewhere, in EuroSignInTheCompanyName. Here it lies past the
// field's 60 characters, so only the characters that are written are checked.
TEST_F(exportDriver, ACharacterCutOffByItsFieldDoesNotStopTheExport)
{
    // Only the first 60 characters of the name reach the file: the euro sign at 61 does not.
    const QString name = QString(60, u'A') + u"€"_s;
    db.contrib().execute(u"UPDATE Contribuenti SET Denominazione=?"_s, {name});
    db.contrib().commit();
    addHeader();

    ASSERT_TRUE(exportToMemory().written());

    const QString kept(60, u'A');
    EXPECT_TRUE(sameRecords(bytes, {generalRecord('0', u"00000"_s, u"00000"_s).at(153, kept),
                                    generalRecord('9', u"00000"_s, u"00000"_s).at(153, kept)}));
}

// --- Progress ---------------------------------------------------------------------------

struct ProgressCase {
    // The number of places included, each with no days and no marks.
    int places;
    // The value reached after each place's records, one per place. The last value is 100 because
    // record 9 adds nothing to the scale.
    std::vector<int> afterEachPlace;
};

void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.places << " places"; }

class exportProgress : public exportDriver, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(exportProgress, GrowsWithThePlacesAndNeverPassesTheEnd)
{
    const ProgressCase& c = GetParam();
    for (int i = 0; i < c.places; ++i)
        addArchivePlace(addPlace(idContrib), u"True"_s, u"False"_s, u"False"_s);
    addHeader();

    ASSERT_TRUE(exportToMemory().written());

    // Per place: its record 1 and its records 2 at the value so far, then the new value.
    std::vector<Shown> expected{{kRecord0, 0}, {kRecord0, 20}};
    // Starts at the 20 that is reported once record 0 has been written.
    int value = 20;
    for (int next : c.afterEachPlace) {
        expected.insert(expected.end(), {{kRecord1, value}, {kRecord2, value}, {kRecord2, next}});
        value = next;
    }
    expected.insert(expected.end(), {{kRecord9, value}, {kRecord9, 100}});
    EXPECT_EQ(steps, expected);
}

// With up to 16 places each place adds 5, so 2 places end at 30 and 16 reach 100. With 17 places,
// the first place gives 20 + 80 / 17 = 24 and the second 20 + 160 / 17 = 29, both rounded down.
INSTANTIATE_TEST_SUITE_P(
    Telematic, exportProgress,
    ::testing::Values(
        ProgressCase{2, {25, 30}},
        ProgressCase{16, {25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 100}},
        // More than 16 places share the 80: 20 + 80 k / 17, rounded down.
        ProgressCase{17, {24, 29, 34, 38, 43, 48, 52, 57, 62, 67, 71, 76, 81, 85, 90, 95, 100}}),
    [](const auto& info) { return std::to_string(info.param.places) + "Places"; });

// --- Into a file ------------------------------------------------------------------------

class exportToAFile : public exportDriver {
public:
    // A temporary folder for the target, so that tests can check that nothing else appears in it.
    testsupport::TempFolder output;
    const QString target = output.file(u"gennaio.grd00"_s);
    // Bytes that no export writes: a target that still holds them shows the earlier file was kept.
    const QByteArray earlier = "the file of an earlier export\r\n";
};

// onStep reads the target at each of the ten steps. The first nine must still show the earlier
// file, so the new file is built elsewhere and put in place only before the final 100.
TEST_F(exportToAFile, ReplacesAnEarlierFileOnlyOnceComplete)
{
    addTwoPlaces();
    addHeader();
    ASSERT_TRUE(writeBytes(target, earlier));
    // Until the last step the earlier file is still there, whole.
    std::vector<QByteArray> seen;
    onStep = [&] { seen.push_back(contentOf(target)); };

    const ExportResult result = exportToFile(target);

    ASSERT_EQ(result.outcome, Outcome::Written) << result.message.toStdString();
    const std::vector<ExpectedRecord> expected = twoPlacesFile();
    EXPECT_TRUE(sameRecords(contentOf(target), expected));
    ASSERT_EQ(seen.size(), 10u);
    for (size_t i = 0; i + 1 < seen.size(); ++i)
        EXPECT_EQ(seen[i], earlier) << "at step " << i + 1;
    EXPECT_TRUE(sameRecords(seen.back(), expected)) << "100 comes once the file is in place";
    // Only the target remains in the folder, so no temporary file is left beside it.
    EXPECT_EQ(filesIn(output.path()), QStringList{u"gennaio.grd00"_s});
}

// The archive is closed so its bytes on disk are final before they are compared. The registry
// insert is left uncommitted on purpose. After the export it must still commit with its value, so
// the export did not discard the change pending on that connection.
TEST_F(exportToAFile, LeavesTheArchiveAndTheRegistriesAsTheyWere)
{
    addTwoPlaces();
    addHeader();
    db.archive().close();
    // A change of the intermediary registry still pending when the export starts.
    ASSERT_TRUE(db.interm().execute(u"INSERT INTO Intermediari VALUES (?,?)"_s,
                                    {u"VRDGPP80A01L219K"_s, u"555"_s}));
    const QByteArray archive = contentOf(archivePath());
    const QStringList archiveFolder = filesIn(QFileInfo(archivePath()).path());

    ASSERT_TRUE(exportToFile(target).written());

    // The archive's bytes and the list of files in its folder must both be unchanged, so reading
    // creates no index, journal or log that stays behind.
    EXPECT_EQ(contentOf(archivePath()), archive) << "no index, no change of any kind";
    EXPECT_EQ(filesIn(QFileInfo(archivePath()).path()), archiveFolder);
    ASSERT_TRUE(db.interm().commit());
    const auto pending = db.interm().select(u"SELECT Numero FROM Intermediari WHERE CodFisc=?"_s,
                                            {u"VRDGPP80A01L219K"_s});
    ASSERT_TRUE(pending && !pending->eof()) << "the pending change was kept";
    EXPECT_EQ(pending->fieldText(u"Numero"_s), u"555"_s);
}

// --- Refusals -----------------------------------------------------------------------------

class exportRefusals;

// A change of many pages of an archive, some of which reach the file before the change is over.
const QString kManyNewDays = u"INSERT INTO Dettaglio (idLuogo, ImpRP) WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL "
                             "SELECT i + 1 FROM r LIMIT 200) SELECT 0, printf('%.1000c', '1') FROM r"_s;

// One refusal: how the data are spoiled, the texts the message must contain, and the taxpayer code
// the result must carry. The code is nullopt in the cases refused before the header row could be
// read as a whole, such as a Tipo of letters.
struct RefusalCase {
    const char* name;
    std::function<void(exportRefusals&)> spoil;  // after the two places and the header
    std::vector<QString> said;                  // parts of the message; "{milano}" and "{torino}"
                                                // stand for the ids of the two places
    std::optional<QString> contrib;
};

// Prints the case by its name in gtest's output.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class exportRefusals : public exportToAFile, public ::testing::WithParamInterface<RefusalCase> {
public:
    // Each helper changes one column and commits at once. Commits are needed because the export
    // opens the archive by path, and this way no transaction is left open on the fixture's
    // connections.
    void setContrib(const QString& column, const QString& value)
    {
        db.contrib().execute(u"UPDATE Contribuenti SET "_s + column + u"=?"_s, {value});
        db.contrib().commit();
    }
    // Registry places are addressed by ROWID, which is the number the archive keeps in idLuogo.
    void setPlace(qint64 idLuogo, const QString& column, const QString& value)
    {
        db.contrib().execute(u"UPDATE Luoghi SET "_s + column + u"=? WHERE ROWID=?"_s,
                             {value, idLuogo});
        db.contrib().commit();
    }
    void setHeader(const QString& column, const QVariant& value)
    {
        db.archive().execute(u"UPDATE Record0 SET "_s + column + u"=?"_s, {value});
        db.archive().commit();
    }
    // Changes the column on every day of the place. Milano has two days, so a change on Milano
    // reaches both, and the messages quote the first of them.
    void setDay(qint64 idLuogo, const QString& column, const QVariant& value)
    {
        db.archive().execute(u"UPDATE Dettaglio SET "_s + column + u"=? WHERE idLuogo=?"_s,
                             {value, idLuogo});
        db.archive().commit();
    }
    // Adds a day with one small amount, used to build days that the month cannot hold.
    void addAnotherDay(qint64 idLuogo, const QDate& day) { addDay(idLuogo, day, {{u"Imp04"_s, u"1"_s}}); }
    // The archive's file as something other than the program left it: closed first.
    void spoilArchiveFile(const std::function<void(const QString&)>& spoil)
    {
        db.archive().close();
        spoil(archivePath());
    }
};

// Each case runs twice: first with no file at the target, then over the earlier file. Both times
// the export must create nothing, keep the earlier bytes, never report 100 and change no file in
// the archive's folder.
TEST_P(exportRefusals, SayWhatIsWrongAndWhereAndLeaveNoFile)
{
    const RefusalCase& c = GetParam();
    addTwoPlaces();
    addHeader();
    c.spoil(*this);
    const QString archiveFolder = QFileInfo(archivePath()).path();
    // Taken after spoiling, so the snapshot holds the spoiled files themselves, journals and logs
    // included. The export must neither repair nor delete any of them.
    const std::map<QString, QByteArray> beside = testsupport::regularFilesIn(archiveFolder);

    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "over an earlier file" : "no earlier file");
        if (existing) {
            ASSERT_TRUE(writeBytes(target, earlier));
        }

        const ExportResult result = exportToFile(target);

        EXPECT_EQ(result.outcome, Outcome::Refused);
        for (QString part : c.said) {
            // The ids come from addPlace at run time, so the expected texts hold placeholders that
            // are replaced here.
            part.replace(u"{milano}"_s, QString::number(milano)).replace(u"{torino}"_s, QString::number(torino));
            EXPECT_TRUE(result.message.contains(part))
                << '"' << part.toStdString() << "\" not in: " << result.message.left(2000).toStdString();
        }
        // Long values, such as the five-million-character amount, must be cut so that the message
        // stays under 1000 characters.
        EXPECT_LT(result.message.size(), 1000) << "a message to read";
        EXPECT_EQ(result.contrib, c.contrib);
        EXPECT_EQ(contentOf(target), existing ? earlier : QByteArray());
        EXPECT_EQ(filesIn(output.path()),
                  existing ? QStringList{u"gennaio.grd00"_s} : QStringList{});
        for (const Shown& step : steps)
            EXPECT_LT(step.value, 100);
        EXPECT_TRUE(testsupport::regularFilesIn(archiveFolder) == beside) << "reading changes no file, none beside it";
    }
}

// The taxpayer code of the default header, reported once the header row has been read.
const std::optional<QString> kAlfa = u"01234567890"_s;
// The same whole message is expected whichever table or index of the taxpayer registry is damaged.
const QString kTaxpayerRegistryDamaged =
    u"L'archivio dei contribuenti «Contribuenti.rsd» è danneggiato o non è quello scritto da Quorvel: SQLite non "
    "riesce a leggerlo («database disk image is malformed»). Rimettere al suo posto, accanto al programma, una copia "
    "integra del file.\n\nIl file telematico non è stato creato."_s;

const RefusalCase kRefusalCases[] = {
    {"ArchiveDeletedAfterItWasChosen",
     [](exportRefusals& t) { QFile::remove(t.db.archive().databaseFile()); },
     {u"prova.arcqv"_s, u"non esiste più"_s},
     std::nullopt},
    {"FileWithoutTheHeaderTable",
     [](exportRefusals& t) { t.db.archive().execute(u"DROP TABLE Record0"_s); },
     {u"«prova.arcqv»"_s, u"non è un archivio di Quorvel"_s},
     std::nullopt},
    {"FileWithoutTheDayTable",
     [](exportRefusals& t) { t.db.archive().execute(u"DROP TABLE Dettaglio"_s); },
     {u"«prova.arcqv»"_s, u"non ha la tabella «Dettaglio»"_s, u"non è un archivio di Quorvel"_s},
     std::nullopt},
    {"NoHeaderRowYet",
     [](exportRefusals& t) {
         // Deleting the only header row leaves an archive whose tables are all present but that
         // has nothing to export.
         t.db.archive().execute(u"DELETE FROM Record0"_s);
         t.db.archive().commit();
     },
     {u"«prova.arcqv»"_s, u"non contiene ancora i dati generali"_s},
     std::nullopt},
    {"TaxpayerNoLongerInTheRegistry",
     [](exportRefusals& t) {
         // The archive still names the taxpayer by code. Only the registry row is gone, so the
         // code is known and reported.
         t.db.contrib().execute(u"DELETE FROM Contribuenti"_s);
         t.db.contrib().commit();
     },
     {u"Il contribuente «01234567890» dell'archivio «prova.arcqv» non è più nell'archivio dei contribuenti"_s},
     kAlfa},
    {"IntermediaryNoLongerInTheRegistry",
     [](exportRefusals& t) {
         t.db.interm().execute(u"DELETE FROM Intermediari WHERE CodFisc='BNCLGU60A01H501Z'"_s);
         t.db.interm().commit();
     },
     {u"L'intermediario «BNCLGU60A01H501Z» indicato"_s, u"non è più nell'archivio degli intermediari"_s},
     kAlfa},
    {"PlaceNoLongerOfTheTaxpayer",
     [](exportRefusals& t) {
         // Storing the taxpayer again gives its places new ids.
         t.db.contrib().execute(u"UPDATE Luoghi SET ROWID=ROWID+100 WHERE ROWID=?"_s, {t.torino});
         // Torino's registry row now has a ROWID 100 higher, so the archive's id of the second
         // included place matches no place of the taxpayer.
         t.db.contrib().commit();
     },
     {u"2° luogo incluso"_s, u"«prova.arcqv»"_s, u"del contribuente «01234567890»"_s},
     kAlfa},
    {"DayWithoutADate",
     [](exportRefusals& t) {
         // A NULL date on Torino's only day; the message names the place by its town and address.
         t.setDay(t.torino, u"Data"_s, QVariant());
     },
     {u"«prova.arcqv»"_s, u"TORINO, CORSO FRANCIA 10"_s, u"senza data"_s},
     kAlfa},
    {"DayWithADateTextNotStoredAsADate",
     [](exportRefusals& t) {
         // The stored dates read as year-month-day texts, as DayOfTheYear999's message shows, so a
         // day/month/year text is refused and quoted as stored.
         t.setDay(t.milano, u"Data"_s, u"02/01/2013"_s);
     },
     {u"MILANO, VIA ROMA 1"_s, u"«02/01/2013»"_s},
     kAlfa},
    {"EuroSignInTheCompanyName",
     [](exportRefusals& t) {
         // A character the file cannot hold. The message quotes the column, the taxpayer's code,
         // the character alone and the whole value, and points to the taxpayer registry.
         t.setContrib(u"Denominazione"_s, u"ALFA € S.R.L."_s);
     },
     {u"«Denominazione»"_s, u"contribuente «01234567890»"_s, u"«€»"_s, u"«ALFA € S.R.L.»"_s,
      u"archivio dei contribuenti"_s},
     kAlfa},
    {"CurlyQuotesInAnAddress",
     [](exportRefusals& t) {
         t.setPlace(t.torino, u"Indirizzo"_s,
                                                  u"CORSO “FRANCIA” 10"_s);
     },
     {u"«Indirizzo»"_s, u"TORINO, CORSO “FRANCIA” 10"_s, u"«“»"_s, u"archivio dei contribuenti"_s},
     kAlfa},
    {"EuroSignInAnAmount",
     [](exportRefusals& t) {
         // Both of Milano's days get the amount. The message quotes the first day, the place and
         // the value, and says the fault is in the communication, not in a registry.
         t.setDay(t.milano, u"Imp20"_s, u"250€"_s);
     },
     {u"«Importo 21%»"_s, u"giorno 02/01/2013"_s, u"MILANO, VIA ROMA 1"_s, u"«250€»"_s,
      u"nella comunicazione"_s},
     kAlfa},
    {"LineEndInAnAddress",
     [](exportRefusals& t) {
         // A CR LF inside the address. The message's place label shows it as a single space, so
         // "VIA ROMA 1" still names the place.
         t.setPlace(t.milano, u"Indirizzo"_s, u"VIA ROMA\r\n1"_s);
     },
     {u"«Indirizzo»"_s, u"luogo di MILANO, VIA ROMA 1"_s, u"un a capo"_s},
     kAlfa},
    {"TabInTheCompanyName",
     [](exportRefusals& t) {
         // A tab is refused and named in words, since it would not be visible when quoted.
         t.setContrib(u"Denominazione"_s, u"ALFA\tCOMMERCIO"_s);
     },
     {u"«Denominazione»"_s, u"contribuente «01234567890»"_s, u"una tabulazione"_s},
     kAlfa},
    {"NulInATown",
     [](exportRefusals& t) {
         // Bound texts end at a NUL: only SQL itself can store one.
         t.db.contrib().execute(u"UPDATE Luoghi SET Comune='TORINO' || char(0) WHERE ROWID=?"_s,
                                {t.torino});
         t.db.contrib().commit();
     },
     {u"«Comune»"_s, u"luogo di TORINO, CORSO FRANCIA 10"_s, u"un carattere nullo"_s},
     kAlfa},
    // A character the file cannot hold makes an amount no whole number: refused as an amount.
    {"LineEndInAnAmount",
     [](exportRefusals& t) {
         // The line end shows as ¶ in the quoted value. The blob byte of
         // PlaceLeftOutWithABlobForItsId is quoted the same way.
         t.setDay(t.torino, u"ImpVV"_s, u"1.000\n"_s);
     },
     {u"«Importo VV»"_s, u"giorno 02/01/2013 del luogo di TORINO, CORSO FRANCIA 10"_s,
      u"«1.000¶»"_s, u"non può contenere come importo"_s},
     kAlfa},
    // The header's kind, month and year as stored.
    {"KindThirty",
     [](exportRefusals& t) { t.setHeader(u"Tipo"_s, 30); },
     {u"«prova.arcqv»"_s, u"il tipo di comunicazione è registrato come «30»"_s,
      u"da 0 a 3"_s},
     kAlfa},
    {"KindOfLetters",
     [](exportRefusals& t) { t.setHeader(u"Tipo"_s, u"abc"_s); },
     {u"«prova.arcqv» ha nella colonna «Tipo» della tabella «Record0» il valore «abc»"_s},
     std::nullopt},
    {"MonthTwelve",
     [](exportRefusals& t) { t.setHeader(u"Periodo"_s, 12); },
     {u"«prova.arcqv»"_s, u"il mese della comunicazione è registrato come «12»"_s},
     kAlfa},
    {"MonthMinusOne",
     [](exportRefusals& t) { t.setHeader(u"Periodo"_s, -1); },
     {u"«prova.arcqv»"_s, u"il mese della comunicazione è registrato come «-1»"_s},
     kAlfa},
    {"NoYear",
     [](exportRefusals& t) { t.setHeader(u"Anno"_s, QString()); },
     {u"«prova.arcqv»"_s, u"l'anno della comunicazione non è indicato"_s},
     kAlfa},
    {"YearOfLetters",
     [](exportRefusals& t) { t.setHeader(u"Anno"_s, u"abcd"_s); },
     {u"«prova.arcqv»"_s, u"l'anno della comunicazione è registrato come «abcd»"_s,
      u"un anno di quattro cifre"_s},
     kAlfa},
    {"YearOfTwoDigits",
     [](exportRefusals& t) { t.setHeader(u"Anno"_s, u"13"_s); },
     {u"«prova.arcqv»"_s, u"«13»"_s, u"un anno di quattro cifre"_s},
     kAlfa},
    {"YearBeforeAThousand",
     [](exportRefusals& t) { t.setHeader(u"Anno"_s, u"0999"_s); },
     {u"«prova.arcqv»"_s, u"«0999»"_s, u"un anno di quattro cifre"_s},
     kAlfa},
    // A day's date whose year is not of four digits.
    {"DayOfTheYear999",
     [](exportRefusals& t) { t.setDay(t.milano, u"Data"_s, QDate(999, 1, 2)); },
     {u"«prova.arcqv»"_s, u"MILANO, VIA ROMA 1"_s, u"data non valida («0999-01-02»)"_s},
     kAlfa},
    // Amounts that are no whole number of at most 13 characters, in each column written.
    {"AmountWithLettersAfterItsDigits",
     [](exportRefusals& t) { t.setDay(t.milano, u"ImpRP"_s, u"12abc"_s); },
     {u"«Importo RP»"_s, u"giorno 02/01/2013 del luogo di MILANO, VIA ROMA 1"_s, u"«12abc»"_s,
      u"al massimo 13 caratteri"_s, u"nella comunicazione"_s},
     kAlfa},
    {"AmountWithADecimalComma",
     [](exportRefusals& t) { t.setDay(t.milano, u"Imp04"_s, u"1,5"_s); },
     {u"«Importo 4%»"_s, u"giorno 02/01/2013"_s, u"«1,5»"_s},
     kAlfa},
    {"AmountWithALetterFirst",
     [](exportRefusals& t) { t.setDay(t.milano, u"Imp10"_s, u"a123"_s); },
     {u"«Importo 10%»"_s, u"giorno 02/01/2013"_s, u"«a123»"_s},
     kAlfa},
    {"AmountWithAPlusSign",
     [](exportRefusals& t) { t.setDay(t.milano, u"ImpNI"_s, u"+7"_s); },
     {u"«Importo NI»"_s, u"«+7»"_s},
     kAlfa},
    {"AmountOfFourteenCharacters",
     [](exportRefusals& t) { t.setDay(t.milano, u"ImpES"_s, u"12345678901234"_s); },
     {u"«Importo ES»"_s, u"giorno 02/01/2013"_s, u"«12345678901234»"_s},
     kAlfa},
    {"VentilationAmountOfAPlaceWithVentilation",
     [](exportRefusals& t) { t.setDay(t.torino, u"ImpVV"_s, u"1.000"_s); },
     {u"«Importo VV»"_s, u"giorno 02/01/2013 del luogo di TORINO, CORSO FRANCIA 10"_s,
      u"«1.000»"_s},
     kAlfa},
    {"AmountOfADayWithoutTakings",
     [](exportRefusals& t) {
         // Only the absence day gets an amount. A day without takings must carry none, not even
         // one that reads as zero.
         t.db.archive().execute(u"UPDATE Dettaglio SET ImpRP='5,0' WHERE Assenza='True'"_s);
         t.db.archive().commit();
     },
     {u"«Importo RP»"_s, u"giorno 03/01/2013 del luogo di MILANO, VIA ROMA 1"_s, u"«5,0»"_s},
     kAlfa},
    // Archives damaged, or not written by this program, or no files at all.
    {"ArchiveCutShortAtTheEndOfAPage",
     [](exportRefusals& t) {
         // Cutting exactly one page leaves the file shorter than its header says: 16,384 bytes are
         // counted but only 12,288 remain.
         t.spoilArchiveFile([](const QString& file) { QFile::resize(file, QFileInfo(file).size() - 4096); });
     },
     {u"«prova.arcqv» è più corto di quanto dice la sua intestazione (12.288 byte invece di 16.384)"_s},
     std::nullopt},
    {"FileThatIsNoDatabase",
     [](exportRefusals& t) {
         // Replaces the whole file with text, so SQLite cannot read it as a database at all.
         t.spoilArchiveFile([](const QString& file) { writeBytes(file, "not a database, though named like one"); });
     },
     {u"«prova.arcqv» è danneggiato o non è un archivio di Quorvel: SQLite non riesce a leggerlo («file is not a "
      "database»)"_s},
     std::nullopt},
    {"ArchiveWithItsFirstPageDamaged",
     [](exportRefusals& t) {
         t.spoilArchiveFile([](const QString& file) {
             QFile f(file);
             // Overwrites eight bytes inside the first page and leaves the size unchanged, so only
             // reading the file reveals the damage.
             if (f.open(QIODevice::ReadWrite) && f.seek(100))
                 f.write(QByteArray(8, '\xff'));
         });
     },
     {u"«prova.arcqv» è danneggiato o non è un archivio di Quorvel: SQLite non riesce a leggerlo («database disk "
      "image is malformed»)"_s},
     std::nullopt},
    {"EmptyFileWithALogBesideIt",
     [](exportRefusals& t) {
         t.spoilArchiveFile([](const QString& file) {
             // The archive becomes empty, with a log beside it. The expected message is about the
             // empty file, so that fault is reported rather than the log.
             QFile::resize(file, 0);
             writeBytes(file + u"-wal"_s, "a log");
         });
     },
     {u"Il file «prova.arcqv» è vuoto (0 byte): non è un archivio di Quorvel o è danneggiato."_s},
     std::nullopt},
    {"PipeInTheArchivesPlace",
     [](exportRefusals& t) {
         t.spoilArchiveFile([](const QString& file) {
             // A named pipe in the archive's place. Opening a FIFO for reading waits for a writer,
             // so this case would hang if the export opened the archive before checking what kind
             // of file it is.
             QFile::remove(file);
             ::mkfifo(QFile::encodeName(file).constData(), 0600);
         });
     },
     {u"«prova.arcqv» non è un file ma una pipe: non è un archivio di Quorvel."_s},
     std::nullopt},
    {"FolderInTheArchivesPlace",
     [](exportRefusals& t) {
         t.spoilArchiveFile([](const QString& file) {
             QFile::remove(file);
             // A folder by the archive's name is refused by its kind, before anything tries to
             // open it as a database.
             QDir().mkdir(file);
         });
     },
     {u"«prova.arcqv» non è un file ma una cartella"_s},
     std::nullopt},
    {"PipeInTheJournalsPlace",
     [](exportRefusals& t) {
         // The archive itself is intact. Only the name SQLite uses for its journal is taken by a
         // pipe.
         t.spoilArchiveFile([](const QString& file) {
             ::mkfifo(QFile::encodeName(file + u"-journal"_s).constData(), 0600);
         });
     },
     {u"Accanto a «prova.arcqv» c'è «prova.arcqv-journal», che non è un file ma una pipe"_s,
      u"Spostare o rinominare «prova.arcqv-journal»."_s},
     std::nullopt},
    // A log beside an archive, which keeps none: SQLite would read the archive's days through it.
    {"LogOfACopyBesideTheArchive",
     [](exportRefusals& t) {
         // The archive keeps no log, yet a log made for a copy of it, holding a change of Imp20,
         // is placed beside it.
         t.spoilArchiveFile([](const QString& file) {
             testsupport::putLogOfACopy(file, u"UPDATE Dettaglio SET Imp20='999999'"_s);
         });
     },
     {u"Accanto a «prova.arcqv» c'è «prova.arcqv-wal», che non è il registro delle modifiche (write-ahead log) di "
      "«prova.arcqv»: «prova.arcqv» non ne tiene uno. SQLite lo prenderebbe comunque per il registro di "
      "«prova.arcqv», leggerebbe e scriverebbe le pagine di «prova.arcqv» attraverso di esso, e poi lo "
      "cancellerebbe. Spostare o rinominare «prova.arcqv-wal».\n\nIl file telematico non è stato creato."_s},
     std::nullopt},
    {"TextInTheLogsPlace",
     [](exportRefusals& t) {
         // Plain text by the log's name is refused in the same way as a log written for another
         // file.
         t.spoilArchiveFile([](const QString& file) { writeBytes(file + u"-wal"_s, "Appunti di marzo\n"); });
     },
     {u"Accanto a «prova.arcqv» c'è «prova.arcqv-wal», che non è il registro delle modifiche"_s},
     std::nullopt},
    // Links by the names of the journal and the log, leading nowhere and to an empty file.
    {"LinkLeadingNowhereInTheJournalsPlace",
     [](exportRefusals& t) {
         // A symbolic link by the journal's name that leads to no file is still refused, because
         // it is a link.
         t.spoilArchiveFile([](const QString& file) { QFile::link(file + u".altrove"_s, file + u"-journal"_s); });
     },
     {u"Accanto a «prova.arcqv» c'è «prova.arcqv-journal», che è un collegamento simbolico e non un file: è il nome "
      "che SQLite dà al giornale di «prova.arcqv», e SQLite non lo legge né lo scrive attraverso un collegamento. "
      "Spostare o rinominare «prova.arcqv-journal».\n\nIl file telematico non è stato creato."_s},
     std::nullopt},
    {"LinkToAnEmptyFileInTheLogsPlace",
     [](exportRefusals& t) {
         t.spoilArchiveFile([](const QString& file) {
             // The link leads to an existing empty file, and it is refused all the same because it
             // is a link.
             writeBytes(file + u".vuoto"_s, QByteArray());
             QFile::link(file + u".vuoto"_s, file + u"-wal"_s);
         });
     },
     {u"Accanto a «prova.arcqv» c'è «prova.arcqv-wal», che è un collegamento simbolico e non un file: è il nome che "
      "SQLite dà al registro delle modifiche (write-ahead log) di «prova.arcqv», e SQLite non lo legge né lo scrive "
      "attraverso un collegamento. Spostare o rinominare «prova.arcqv-wal».\n\nIl file telematico non è stato "
      "creato."_s},
     std::nullopt},
    {"ArchiveCutShort",
     [](exportRefusals& t) {
         // 3000 bytes is less than a page, so the file now ends inside a page. The message then
         // adds that the file is truncated.
         t.spoilArchiveFile([](const QString& file) { QFile::resize(file, QFileInfo(file).size() - 3000); });
     },
     {u"«prova.arcqv» è più corto di quanto dice la sua intestazione"_s, u"troncato"_s},
     std::nullopt},
    {"ArchiveDamagedInside",
     [](exportRefusals& t) {
         // The cell pointers of the day table's page point nowhere; its size is unchanged.
         t.spoilArchiveFile([](const QString& file) {
             testsupport::overwriteInTablePage(file, u"Dettaglio"_s, 12, QByteArray(4, '\xff'));
         });
     },
     {u"«prova.arcqv» è danneggiato: il controllo di integrità di SQLite ha trovato «On tree page"_s},
     kAlfa},
    {"ArchiveWithAChangeCutShort",
     [](exportRefusals& t) {
         // The whole archive is renamed aside and a copy with an unfinished change is written
         // under the archive's name, so a journal of an interrupted save stands beside it. The
         // message sends the user to «Apri...».
         t.spoilArchiveFile([](const QString& file) {
             const QString whole = file + u".intero"_s;
             QFile::rename(file, whole);
             testsupport::copyWithUnfinishedChange(whole, file, kManyNewDays);
         });
     },
     {u"«prova.arcqv» è rimasto a metà di un salvataggio interrotto"_s, u"«Apri...»"_s},
     std::nullopt},
    // Reading it would never end.
    {"ViewOverAnEndlessQueryInPlaceOfTheDays",
     [](exportRefusals& t) {
         t.db.archive().execute(u"DROP TABLE Dettaglio"_s);
         // A recursive view with no LIMIT takes the day table's place. It is refused by what it
         // is, before any of its endless rows is read.
         t.db.archive().execute(
             u"CREATE VIEW Dettaglio AS WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r) "
             "SELECT 1 AS idLuogo, '2013-01-02' AS Data, 'False' AS Assenza, '' AS ImpVV, '1' AS Imp04, "
             "'' AS Imp10, '' AS Imp20, '' AS ImpNI, '' AS ImpES, '' AS ImpRP FROM r"_s);
     },
     {u"«prova.arcqv» ha sotto il nome «Dettaglio» qualcosa che non è una tabella"_s,
      u"non è un archivio di Quorvel"_s},
     std::nullopt},
    {"TwoHeaderRows",
     [](exportRefusals& t) {
         // The header row is copied and the copy's year changed, so the archive holds two
         // disagreeing header rows.
         t.db.archive().execute(u"INSERT INTO Record0 SELECT * FROM Record0"_s);
         t.db.archive().execute(u"UPDATE Record0 SET Anno='2014' WHERE ROWID=2"_s);
         t.db.archive().commit();
     },
     {u"«prova.arcqv» ha più di una riga di dati generali"_s},
     std::nullopt},
    {"IntermediaryRegistryEmptied",
     [](exportRefusals& t) {
         // The registry is closed, emptied and reconnected. SQLite opens an empty file as a
         // database with no tables, so the intermediaries' table is reported missing.
         t.db.interm().close();
         QFile::resize(t.db.interm().databaseFile(), 0);
         t.db.interm().connect();
     },
     {u"Non si riesce a leggere l'archivio degli intermediari «"_s, u"non ha la tabella «Intermediari»"_s},
     std::nullopt},
    // A registry whose reads fail: no taxpayer, place or intermediary is taken for missing.
    {"TaxpayerTableDamaged",
     [](exportRefusals& t) { testsupport::damageRootPage(t.db.contrib().databaseFile(), u"Contribuenti"_s); },
     {kTaxpayerRegistryDamaged},
     kAlfa},
    {"TaxpayerCodeIndexDamaged",
     [](exportRefusals& t) {
         // Damages the root page of the unique index on the taxpayers' code, through which the
         // taxpayer is looked up.
         testsupport::damageRootPage(t.db.contrib().databaseFile(), u"sqlite_autoindex_Contribuenti_1"_s);
     },
     {kTaxpayerRegistryDamaged},
     kAlfa},
    {"PlacesTableOfTheRegistryDamaged",
     [](exportRefusals& t) { testsupport::damageRootPage(t.db.contrib().databaseFile(), u"Luoghi"_s); },
     {kTaxpayerRegistryDamaged},
     kAlfa},
    {"IntermediaryTableDamaged",
     [](exportRefusals& t) { testsupport::damageRootPage(t.db.interm().databaseFile(), u"Intermediari"_s); },
     {u"L'archivio degli intermediari «Intermediari.rsd» è danneggiato o non è quello scritto da Quorvel: SQLite "
      "non riesce a leggerlo («database disk image is malformed»). Rimettere al suo posto, accanto al programma, "
      "una copia integra del file.\n\nIl file telematico non è stato creato."_s},
     kAlfa},
    // A registry damaged so that a look-up by key finds nothing, and no read fails: the row is not
    // told missing, the damage is (SQLite's integrity check finds it). Taxpayers and intermediaries
    // are looked up through the index of their codes, places by their ROWID.
    {"PlaceUnderTheWrongKeyOfADamagedRegistry",
     [](exportRefusals& t) {
         // Twenty wide rows give the table child pages. Swapping two of them leaves every page
         // readable but the keys out of order, so a look-up by ROWID misses a row while no read
         // fails.
         testsupport::addWideRows(t.db.contrib(), u"Luoghi"_s, u"Indirizzo"_s, 20);
         testsupport::swapChildPages(t.db.contrib().databaseFile(), u"Luoghi"_s);
     },
     {u"L'archivio dei contribuenti «Contribuenti.rsd» è danneggiato: il controllo di integrità di SQLite ha trovato "
      "«On tree page "_s,
      u" out of order». Rimettere al suo posto, accanto al programma, una copia integra del file.\n\nIl file "
      "telematico non è stato creato."_s},
     kAlfa},
    {"TaxpayerUnderTheWrongKeyOfADamagedRegistry",
     [](exportRefusals& t) {
         // The same for the taxpayers' code index. The integrity check reports the row that the
         // index no longer holds.
         testsupport::addWideRows(t.db.contrib(), u"Contribuenti"_s, u"CodFisc"_s, 20);
         testsupport::swapChildPages(t.db.contrib().databaseFile(), u"sqlite_autoindex_Contribuenti_1"_s);
     },
     {u"L'archivio dei contribuenti «Contribuenti.rsd» è danneggiato: il controllo di integrità di SQLite ha trovato "
      "«row 1 missing from index sqlite_autoindex_Contribuenti_1». Rimettere al suo posto, accanto al programma, una "
      "copia integra del file.\n\nIl file telematico non è stato creato."_s},
     kAlfa},
    {"IntermediaryUnderTheWrongKeyOfADamagedRegistry",
     [](exportRefusals& t) {
         // The intermediaries' index is damaged the same way. The row number in the message is not
         // fixed, so only the text around it is checked.
         testsupport::addWideRows(t.db.interm(), u"Intermediari"_s, u"CodFisc"_s, 20);
         testsupport::swapChildPages(t.db.interm().databaseFile(), u"sqlite_autoindex_Intermediari_1"_s);
     },
     {u"L'archivio degli intermediari «Intermediari.rsd» è danneggiato: il controllo di integrità di SQLite ha "
      "trovato «row "_s,
      u" missing from index sqlite_autoindex_Intermediari_1». Rimettere al suo posto, accanto al programma, una copia "
      "integra del file.\n\nIl file telematico non è stato creato."_s},
     kAlfa},
    // A header without its taxpayer's id, as the editor leaves it when it closes the communication
    // while its taxpayer is missing from the registry.
    {"TaxpayerIdMissingAndTheTaxpayerStillGone",
     [](exportRefusals& t) {
         // The id is cleared and the taxpayer deleted. The message is the one for a missing
         // taxpayer, the same as when the id is still there.
         t.setHeader(u"IdContrib"_s, QVariant());
         t.db.contrib().execute(u"DELETE FROM Contribuenti"_s);
         t.db.contrib().commit();
     },
     {u"Il contribuente «01234567890» dell'archivio «prova.arcqv» non è più nell'archivio dei contribuenti"_s},
     kAlfa},
    {"TaxpayerIdMissingAndTheTaxpayerBack",
     [](exportRefusals& t) { t.setHeader(u"IdContrib"_s, QVariant()); },
     {u"Il contribuente «01234567890» non era nell'archivio dei contribuenti quando la comunicazione «prova.arcqv» è "
      "stata chiusa l'ultima volta, quindi l'archivio non dice quali sono i suoi luoghi. Quando il contribuente è di "
      "nuovo nell'archivio dei contribuenti, aprire la comunicazione con «Apri...», chiuderla e poi esportarla."_s},
     kAlfa},
    // Integers beyond the range they are read into.
    {"IncludedPlaceIdBeyondSixtyFourBits",
     [](exportRefusals& t) {
         // 1e300 is a real far beyond the 64-bit integer the id is read into. It is refused and
         // quoted, not clamped to a valid id.
         t.db.archive().execute(u"UPDATE Luoghi SET idLuogo=1e300 WHERE idLuogo=?"_s, {t.torino});
         t.db.archive().commit();
     },
     {u"«prova.arcqv» ha nella colonna «idLuogo» della tabella «Luoghi» il valore «1e+300»"_s},
     kAlfa},
    {"DayPlaceIdBeyondSixtyFourBits",
     [](exportRefusals& t) { t.setDay(t.milano, u"idLuogo"_s, -1e300); },
     {u"«prova.arcqv» ha nella colonna «idLuogo» della tabella «Dettaglio» il valore «-1e+300»"_s},
     kAlfa},
    {"TaxpayerIdBeyondSixtyFourBits",
     [](exportRefusals& t) { t.setHeader(u"IdContrib"_s, 1e300); },
     {u"«prova.arcqv» ha nella colonna «IdContrib» della tabella «Record0» il valore «1e+300»"_s},
     std::nullopt},
    // A fraction, a text or a blob where an integer is stored: no place, taxpayer or commitment
    // is read into it.
    {"IncludedPlaceIdWithAFraction",
     [](exportRefusals& t) {
         // Milano's id plus 0.6 is a real with a fraction, so the archive row no longer names a
         // whole place id.
         t.db.archive().execute(u"UPDATE Luoghi SET idLuogo=? WHERE idLuogo=?"_s, {t.milano + 0.6, t.milano});
         t.db.archive().commit();
     },
     {u"«prova.arcqv» ha nella colonna «idLuogo» della tabella «Luoghi» il valore «{milano}.6»"_s},
     kAlfa},
    {"PlaceLeftOutWithABlobForItsId",
     [](exportRefusals& t) {
         // A blob id on a place that is left out is refused even though the place would never be
         // written.
         t.db.archive().execute(u"INSERT INTO Luoghi VALUES (x'01', 'False', 'False', 'False')"_s);
         t.db.archive().commit();
     },
     {u"«prova.arcqv» ha nella colonna «idLuogo» della tabella «Luoghi» il valore «¶»"_s},
     kAlfa},
    {"DayPlaceIdWithAFraction",
     [](exportRefusals& t) { t.setDay(t.torino, u"idLuogo"_s, t.torino + 0.4); },
     {u"«prova.arcqv» ha nella colonna «idLuogo» della tabella «Dettaglio» il valore «{torino}.4»"_s},
     kAlfa},
    {"DayPlaceIdOfLetters",
     [](exportRefusals& t) { t.setDay(t.milano, u"idLuogo"_s, u"abc"_s); },
     {u"«prova.arcqv» ha nella colonna «idLuogo» della tabella «Dettaglio» il valore «abc»"_s},
     kAlfa},
    {"DayPlaceIdStoredAsATextOfDigits",
     [](exportRefusals& t) {
         // A column of no type keeps a text as it is given.
         t.db.archive().execute(u"ALTER TABLE Dettaglio RENAME TO Vecchio"_s);
         // Dettaglio is rebuilt with an untyped idLuogo and refilled through a CAST, so every
         // day's id is stored as a text of digits. The refusal quotes Milano's id.
         t.db.archive().execute(u"CREATE TABLE Dettaglio (idLuogo, Data DATE, Assenza TEXT, ImpVV TEXT, Imp04 TEXT, "
                                "Imp10 TEXT, Imp20 TEXT, ImpNI TEXT, ImpES TEXT, ImpRP TEXT)"_s);
         t.db.archive().execute(u"INSERT INTO Dettaglio SELECT CAST(idLuogo AS TEXT), Data, Assenza, ImpVV, Imp04, "
                                "Imp10, Imp20, ImpNI, ImpES, ImpRP FROM Vecchio"_s);
         t.db.archive().execute(u"DROP TABLE Vecchio"_s);
         t.db.archive().commit();
     },
     {u"«prova.arcqv» ha nella colonna «idLuogo» della tabella «Dettaglio» il valore «{milano}»"_s},
     kAlfa},
    {"DayPlaceIdColumnDeclaredForTexts",
     [](exportRefusals& t) {
         // The new table is empty, so this refusal comes from the TEXT declaration of idLuogo
         // alone, before any row is read.
         t.db.archive().execute(u"DROP TABLE Dettaglio"_s);
         t.db.archive().execute(u"CREATE TABLE Dettaglio (idLuogo TEXT, Data DATE, Assenza TEXT, ImpVV TEXT, "
                                "Imp04 TEXT, Imp10 TEXT, Imp20 TEXT, ImpNI TEXT, ImpES TEXT, ImpRP TEXT)"_s);
     },
     {u"«prova.arcqv» ha la colonna «idLuogo» della tabella «Dettaglio» dichiarata per testi"_s,
      u"non è un archivio di Quorvel"_s},
     std::nullopt},
    {"TaxpayerIdWithAFraction",
     [](exportRefusals& t) { t.setHeader(u"IdContrib"_s, 1.5); },
     {u"«prova.arcqv» ha nella colonna «IdContrib» della tabella «Record0» il valore «1.5»"_s},
     std::nullopt},
    {"CommitmentWithAFraction",
     [](exportRefusals& t) { t.setHeader(u"Impegno"_s, 1.5); },
     {u"«prova.arcqv» ha nella colonna «Impegno» della tabella «Record0» il valore «1.5»"_s},
     std::nullopt},
    // A place listed twice would be counted twice and its days sent twice.
    {"PlaceListedTwice",
     [](exportRefusals& t) {
         // Repeats Milano's archive row exactly. The message sends the user to «Apri...», which
         // removes exact repeats according to the next case's message.
         t.db.archive().execute(u"INSERT INTO Luoghi SELECT * FROM Luoghi WHERE ROWID=1"_s);
         t.db.archive().commit();
     },
     {u"Nell'archivio «prova.arcqv» il luogo di MILANO, VIA ROMA 1 (codice {milano}) compare più volte"_s,
      u"«Apri...»"_s},
     kAlfa},
    {"PlaceListedTwiceLeftOutAndNoLongerInTheRegistry",
     [](exportRefusals& t) {
         // Torino's row becomes an excluded place 999 that the registry does not know, and then it
         // is repeated. A repeat is refused even for such a place, and the message can name it
         // only by its code.
         t.db.archive().execute(u"UPDATE Luoghi SET idLuogo=999, Includi='False' WHERE ROWID=2"_s);
         t.db.archive().execute(u"INSERT INTO Luoghi SELECT * FROM Luoghi WHERE ROWID=2"_s);
         t.db.archive().commit();
     },
     {u"Nell'archivio «prova.arcqv» il luogo con codice 999 compare più volte"_s},
     kAlfa},
    // A row without an id is read as place 0; it repeats no row exactly, and "Apri..." keeps it.
    {"PlaceZeroListedAgainWithoutAnId",
     [](exportRefusals& t) {
         // The NULL row is read as 0, so place 0 is listed twice although no two rows are equal.
         t.db.archive().execute(u"INSERT INTO Luoghi VALUES (0, 'False', 'False', 'False'), "
                                "(NULL, 'False', 'False', 'False')"_s);
         t.db.archive().commit();
     },
     {u"Nell'archivio «prova.arcqv» il luogo con codice 0 compare più volte nell'elenco dei luoghi, almeno una volta "
      "in una riga senza codice del luogo (la colonna «idLuogo» non ha valore), che viene letta come codice 0"_s,
      u"«Apri...» non ne toglie nessuna"_s},
     kAlfa},
    // Rows of one place that disagree: which holds cannot be told. Refused as "Apri..." refuses
    // them, not sent to it.
    {"CopiesOfAPlaceThatDisagreeOnIncludi",
     [](exportRefusals& t) {
         // Adds a second Milano row with Includi "False" against the original row's "True".
         t.db.archive().execute(u"INSERT INTO Luoghi SELECT idLuogo, 'False', Eccez, Ventilaz FROM Luoghi WHERE ROWID=1"_s);
         t.db.archive().commit();
     },
     {u"Il file «prova.arcqv» ha nella tabella «Luoghi» due righe del luogo con codice {milano} che non concordano "
      "(nella colonna «Includi» una ha «True» e l'altra «False»), e non si può sapere quale delle due valga: non è "
      "un archivio di Quorvel o è danneggiato.\n\nIl file telematico non è stato creato."_s},
     kAlfa},
    {"CopiesOfAPlaceThatDisagreeOnEccezAndVentilazAfterAnExactRepeat",
     [](exportRefusals& t) {
         // First an exact repeat of Milano, which alone would be the PlaceListedTwice case. Then
         // comes a Torino row with a NULL Eccez and a "False" Ventilaz. The expected message
         // concerns Torino, so disagreeing rows are reported ahead of an exact repeat.
         t.db.archive().execute(u"INSERT INTO Luoghi SELECT * FROM Luoghi WHERE ROWID=1"_s);
         t.db.archive().execute(u"INSERT INTO Luoghi SELECT idLuogo, Includi, NULL, 'False' FROM Luoghi WHERE ROWID=2"_s);
         t.db.archive().commit();
     },
     {u"Il file «prova.arcqv» ha nella tabella «Luoghi» due righe del luogo con codice {torino} che non concordano "
      "(nella colonna «Eccez» una ha «True» e l'altra nessun valore; nella colonna «Ventilaz» una ha «True» e "
      "l'altra «False»)"_s},
     kAlfa},
    {"CommitmentOfFortyDigits",
     [](exportRefusals& t) {
         // Forty digits are more than a 64-bit integer holds. The column keeps them as a real,
         // which the message quotes as 1.2345678901234568e+39.
         t.setHeader(u"Impegno"_s, u"1234567890123456789012345678901234567890"_s);
     },
     {u"«Impegno» della tabella «Record0» il valore «1.2345678901234568e+39»"_s},
     std::nullopt},
    {"KindBeyondWhatAKindHolds",
     [](exportRefusals& t) { t.setHeader(u"Tipo"_s, qint64(1) << 40); },
     {u"«Tipo» della tabella «Record0» il valore «1099511627776»"_s},
     std::nullopt},
    // Days that no month holds.
    {"SameDayTwice",
     [](exportRefusals& t) { t.addAnotherDay(t.milano, QDate(2013, 1, 2)); },
     {u"«prova.arcqv»"_s, u"luogo di MILANO, VIA ROMA 1 ha più volte il giorno 02/01/2013"_s},
     kAlfa},
    {"SameDayTwiceOnceWithATimeOfDay",
     [](exportRefusals& t) {
         // The new day's date becomes the same day with a time of day. Duplicates are found by the
         // day alone, just as ADayStoredWithATimeOfDayIsWrittenAsItsDay writes such a date as its
         // day.
         t.addAnotherDay(t.torino, QDate(2013, 1, 2));
         t.db.archive().execute(u"UPDATE Dettaglio SET Data='2013-01-02 18:00' WHERE ROWID=?"_s,
                                {t.db.archive().lastRowId()});
         t.db.archive().commit();
     },
     {u"luogo di TORINO, CORSO FRANCIA 10 ha più volte il giorno 02/01/2013"_s},
     kAlfa},
    {"DayOfTheNextMonth",
     [](exportRefusals& t) { t.addAnotherDay(t.torino, QDate(2013, 2, 1)); },
     {u"luogo di TORINO, CORSO FRANCIA 10 ha il giorno 01/02/2013, che non è del mese della "
      "comunicazione (gennaio 2013)"_s},
     kAlfa},
    {"DayOfAnotherYear",
     [](exportRefusals& t) { t.addAnotherDay(t.milano, QDate(2012, 1, 5)); },
     {u"luogo di MILANO, VIA ROMA 1 ha il giorno 05/01/2012, che non è del mese"_s},
     kAlfa},
    {"DateWithTextAfterIt",
     [](exportRefusals& t) { t.setDay(t.torino, u"Data"_s, u"2013-01-02xyz"_s); },
     {u"luogo di TORINO, CORSO FRANCIA 10 ha un giorno con una data non valida («2013-01-02xyz»)"_s},
     kAlfa},
    // A value too long to read in a message box: its beginning, and where it was cut.
    {"AmountOfMillionsOfCharacters",
     [](exportRefusals& t) { t.setDay(t.milano, u"ImpRP"_s, QString(5'000'000, u'9')); },
     {u"«Importo RP»"_s, u"c'è «"_s + QString(40, u'9') + u"…» (i primi 40 di 5.000.000 caratteri)"_s},
     kAlfa},
};

// Names each case by its name field, as for exportKinds.
INSTANTIATE_TEST_SUITE_P(Telematic, exportRefusals, ::testing::ValuesIn(kRefusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each column the export reads is renamed in turn and the export is run. The old name is put back
// before the checks, so a failing check never leaves the next column's run with a changed schema.
TEST_F(exportToAFile, EveryColumnTheRecordsReadMustBeThere)
{
    addTwoPlaces();
    addHeader();
    ASSERT_TRUE(writeBytes(target, earlier));
    // file labels the trace, shape lists the tables and columns read, and said is the start of the
    // message that names the file.
    const struct {
        const char* file;
        platform::Database& db;
        std::vector<platform::TableShape> shape;
        QString said;  // how the file is named
    } files[] = {
        {"archive", db.archive(), communication::archiveShape(), u"Il file «prova.arcqv» non ha la colonna"_s},
        {"taxpayers", db.contrib(), platform::Database::shapeOf(RegistrySchema::taxpayerTables()),
         u"Non si riesce a leggere l'archivio dei contribuenti «"_s},
        {"intermediaries", db.interm(), platform::Database::shapeOf(RegistrySchema::intermediaryTables()),
         u"Non si riesce a leggere l'archivio degli intermediari «"_s},
    };
    // Counts the columns visited, so that a shape that shrinks or grows shows in the final check.
    int columns = 0;
    for (const auto& f : files) {
        for (const platform::TableShape& table : f.shape) {
            for (const QString& column : table.columns) {
                SCOPED_TRACE(std::string(f.file) + ' ' + table.table.toStdString() + '.' + column.toStdString());
                ++columns;
                // Renamed, as another program's table would call it.
                const auto rename = [&](const QString& from, const QString& to) {
                    // ALTER TABLE ... RENAME COLUMN keeps the data and renames the column, as a
                    // table written by another program might name it.
                    ASSERT_TRUE(f.db.execute(u"ALTER TABLE %1 RENAME COLUMN %2 TO %3"_s.arg(table.table, from, to)))
                        << f.db.errorMessage().toStdString();
                };
                // The "Altro" suffix makes a name the export does not know, so it must report the
                // original column as missing.
                rename(column, column + u"Altro"_s);

                const ExportResult result = exportToFile(target);

                // Put back at once, before any EXPECT, so the next column runs against an
                // otherwise whole schema.
                rename(column + u"Altro"_s, column);
                EXPECT_EQ(result.outcome, Outcome::Refused);
                EXPECT_TRUE(result.message.contains(f.said)) << result.message.toStdString();
                EXPECT_TRUE(result.message.contains(u"non ha la colonna «%1» nella tabella «%2»"_s.arg(column, table.table)))
                    << result.message.toStdString();
                // Each refused run keeps the earlier file written before the loop.
                EXPECT_EQ(contentOf(target), earlier);
            }
        }
    }
    // The first three terms match the columns of the Record0, Luoghi and Dettaglio rows built in
    // this file. The sum guards against a shape that is silently skipped or changed.
    EXPECT_EQ(columns, 10 + 4 + 10 + 10 + 11 + 2);
    // All put back: the same archive is exported.
    ASSERT_TRUE(exportToFile(target).written());
}

// copyWithChangeInLog leaves the last change only in the copy's log. The expected file shows that
// change as Torino's third entry, so the log was read. Both files must also keep their bytes, so
// the export neither checkpointed nor removed the log.
TEST_F(exportToAFile, AnArchiveWithChangesStillInItsLogIsReadWholeAndLeftAsItWas)
{
    addTwoPlaces();
    addHeader();
    db.archive().close();
    const QString logged = output.file(u"registro.arcqv"_s);
    // Torino's exempt takings of the 2nd, changed by the last change, which its log still holds.
    testsupport::copyWithChangeInLog(archivePath(), logged,
                                     u"UPDATE Dettaglio SET ImpES='8' WHERE idLuogo=?"_s, {torino});
    const QByteArray file = testsupport::bytesOf(logged);
    const QByteArray log = testsupport::bytesOf(logged + u"-wal"_s);
    ASSERT_FALSE(log.isEmpty());

    const ExportResult result =
        telematic::exportArchiveToFile(logged, db.contrib(), db.interm(), target, progress);

    ASSERT_EQ(result.outcome, Outcome::Written) << result.message.toStdString();
    std::vector<ExpectedRecord> expected = twoPlacesFile();
    // expected[4] is Torino's records 3. After the change, ES follows VV and NI on the same day.
    expected[4].at(entryAt(3), u"02012013ES            8"_s);
    EXPECT_TRUE(sameRecords(contentOf(target), expected));
    EXPECT_EQ(testsupport::bytesOf(logged), file);
    EXPECT_EQ(testsupport::bytesOf(logged + u"-wal"_s), log);
}

// In write-ahead-log mode, a checkpoint cut short leaves the header counting pages that only the
// log holds: the archive is whole through its log, and no shorter than it says.
TEST_F(exportToAFile, AnArchiveWhoseCheckpointWasCutShortIsReadWholeThroughItsLog)
{
    addTwoPlaces();
    addHeader();
    db.archive().close();
    const QString cut = output.file(u"checkpoint.arcqv"_s);
    // Days of a place the communication does not include, many pages of them.
    testsupport::copyWithCheckpointCutShort(archivePath(), cut, kManyNewDays, 4);
    const QByteArray file = testsupport::bytesOf(cut);
    const QByteArray log = testsupport::bytesOf(cut + u"-wal"_s);
    // The header's count of pages, at 28.
    ASSERT_GT(qFromBigEndian<quint32>(file.constData() + 28) * qint64(4096), file.size())
        << "the header counts pages the file does not hold";

    const ExportResult result =
        telematic::exportArchiveToFile(cut, db.contrib(), db.interm(), target, progress);

    ASSERT_EQ(result.outcome, Outcome::Written) << result.message.toStdString();
    EXPECT_TRUE(sameRecords(contentOf(target), twoPlacesFile()));
    EXPECT_EQ(testsupport::bytesOf(cut), file);
    EXPECT_EQ(testsupport::bytesOf(cut + u"-wal"_s), log);
}

TEST_F(exportToAFile, AnArchiveWithAChangeCutShortIsLeftAsItWas)
{
    addTwoPlaces();
    addHeader();
    db.archive().close();
    const QString unfinished = output.file(u"interrotto.arcqv"_s);
    // The interrupted save leaves a journal beside the copy. Opening the copy normally would roll
    // it back.
    testsupport::copyWithUnfinishedChange(archivePath(), unfinished, kManyNewDays);
    const QByteArray file = testsupport::bytesOf(unfinished);
    const QByteArray journal = testsupport::bytesOf(unfinished + u"-journal"_s);

    const ExportResult result =
        telematic::exportArchiveToFile(unfinished, db.contrib(), db.interm(), target, progress);

    // Refused, and the journal is not applied: the copy and its journal keep their bytes, and no
    // target is created.
    EXPECT_EQ(result.outcome, Outcome::Refused);
    EXPECT_TRUE(result.message.contains(u"«interrotto.arcqv» è rimasto a metà di un salvataggio interrotto"_s))
        << result.message.toStdString();
    EXPECT_EQ(testsupport::bytesOf(unfinished), file);
    EXPECT_EQ(testsupport::bytesOf(unfinished + u"-journal"_s), journal);
    EXPECT_FALSE(QFile::exists(target));
}

// SQLite would take a file by the archive's journal's name that it did not write for the journal
// of a save cut short, and delete it: the export refuses the archive by that name, and every
// file beside it keeps its bytes. An empty one, or one beginning with zeros, is no journal to
// SQLite: the archive exports.
TEST_F(exportToAFile, AFileByTheJournalsNameThatSQLiteDidNotWriteIsRefusedByNameAndKept)
{
    addTwoPlaces();
    addHeader();
    db.archive().close();
    const QString folder = QFileInfo(archivePath()).path();
    // Each lookalike replaces the previous one under the journal's name. The target is removed so
    // that a refused run must leave the output folder empty.
    for (const testsupport::JournalLookalike& lookalike : testsupport::journalLookalikes()) {
        SCOPED_TRACE(lookalike.name);
        ASSERT_TRUE(writeBytes(archivePath() + u"-journal"_s, lookalike.bytes));
        QFile::remove(target);
        const std::map<QString, QByteArray> beside = testsupport::regularFilesIn(folder);

        const ExportResult result = exportToFile(target);

        if (lookalike.refused) {
            EXPECT_EQ(result.outcome, Outcome::Refused);
            EXPECT_EQ(result.message,
                      u"Accanto a «prova.arcqv» c'è «prova.arcqv-journal», che non è un giornale di SQLite: SQLite lo "
                      "prenderebbe per il giornale di un salvataggio interrotto di «prova.arcqv» e lo cancellerebbe, "
                      "o con esso riporterebbe indietro «prova.arcqv». Spostare o rinominare "
                      "«prova.arcqv-journal».\n\nIl file telematico non è stato creato."_s);
            EXPECT_EQ(filesIn(output.path()), QStringList{});
        } else {
            ASSERT_EQ(result.outcome, Outcome::Written) << result.message.toStdString();
            EXPECT_TRUE(sameRecords(contentOf(target), twoPlacesFile()));
        }
        // The snapshot was taken after the lookalike was written, so refused and accepted runs
        // alike must leave it and the archive as they are.
        EXPECT_TRUE(testsupport::regularFilesIn(folder) == beside) << "neither the archive nor its journal changes";
    }
}

TEST_F(exportDriver, ADayStoredWithATimeOfDayIsWrittenAsItsDay)
{
    addTwoPlaces();
    addHeader();
    // As SQLite's own date functions write a moment of a day, in both of their forms.
    db.archive().execute(u"UPDATE Dettaglio SET Data = Data || ' 10:30:00' WHERE idLuogo=?"_s, {milano});
    db.archive().execute(u"UPDATE Dettaglio SET Data = Data || 'T23:59' WHERE idLuogo=?"_s, {torino});
    db.archive().commit();

    const ExportResult result = exportToMemory();

    ASSERT_EQ(result.outcome, Outcome::Written) << result.message.toStdString();
    const std::vector<ExpectedRecord> expected = twoPlacesFile();
    EXPECT_TRUE(sameRecords(bytes, expected));
}

TEST_F(exportToAFile, AFileThatIsTheArchiveOrARegistryIsRefusedBeforeAnythingIsWritten)
{
    addTwoPlaces();
    addHeader();
    const QString archive = archivePath();
    const QString contrib = db.contrib().databaseFile();
    const QString interm = db.interm().databaseFile();
    const QString symbolic = output.file(u"collegamento.grd00"_s);
    const QString hard = output.file(u"stesso file.grd00"_s);
    // A symbolic link to the archive and a hard link to the taxpayer registry name the same files
    // under other paths, and the refusal must see through both.
    ASSERT_TRUE(QFile::link(archive, symbolic));
    // link returns 0 on success, and the hard link shares the registry's data under the output
    // folder.
    ASSERT_EQ(::link(QFile::encodeName(contrib).constData(), QFile::encodeName(hard).constData()), 0);
    const QString archiveFolder = QFileInfo(archive).path();
    // name labels the trace, target is the path given to the export, and said names the file it
    // would overwrite in the message.
    const struct {
        const char* name;
        QString target;
        QString said;
    } cases[] = {
        {"TheArchive", archive, u"dell'archivio da esportare"_s},
        {"TheArchiveByAnotherPath",
         archiveFolder + u"/../"_s + QFileInfo(archiveFolder).fileName() + u"/./prova.arcqv"_s,
         u"dell'archivio da esportare"_s},
        {"ASymbolicLinkToTheArchive", symbolic, u"dell'archivio da esportare"_s},
        {"TheTaxpayerRegistry", contrib, u"dell'archivio dei contribuenti"_s},
        {"AHardLinkToTheTaxpayerRegistry", hard, u"dell'archivio dei contribuenti"_s},
        {"TheIntermediaryRegistry", interm, u"dell'archivio degli intermediari"_s},
    };
    const auto contents = [&] {
        return std::vector<QByteArray>{contentOf(archive), contentOf(contrib), contentOf(interm)};
    };
    const std::vector<QByteArray> before = contents();
    const QStringList databasesFolder = filesIn(archiveFolder);
    const QStringList outputFolder = filesIn(output.path());

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ExportResult result = exportToFile(c.target);

        EXPECT_EQ(result.outcome, Outcome::Refused);
        EXPECT_TRUE(result.message.contains(u"«"_s + c.target + u"» sarebbe lo stesso file "_s + c.said))
            << result.message.toStdString();
        EXPECT_TRUE(result.message.contains(u"Scegliere un altro nome"_s));
        // No step was reported, so the check comes before record 0 is written.
        EXPECT_TRUE(steps.empty()) << "nothing was written";
        EXPECT_EQ(contents(), before);
        EXPECT_EQ(filesIn(archiveFolder), databasesFolder);
        EXPECT_EQ(filesIn(output.path()), outputFolder);
        // The link itself survives and was not replaced by a regular file.
        EXPECT_TRUE(QFileInfo(symbolic).isSymLink());
    }

    // A copy of the archive is another file: an earlier file like any other, replaced.
    const QString copy = output.file(u"copia.grd00"_s);
    // A copy holds the archive's bytes but is another file, so it is replaced like any earlier
    // file. Six records of 1800 bytes give 10,800 bytes.
    ASSERT_TRUE(QFile::copy(archive, copy));
    ASSERT_TRUE(exportToFile(copy).written());
    EXPECT_EQ(contentOf(copy).size(), 6 * 1800);
    EXPECT_EQ(contents(), before);
}

TEST_F(exportToAFile, ArchiveThatCannotBeOpenedGivesTheDatabaseError)
{
    addHeader();
    // Another program holds the archive locked for longer than a connection waits for it.
    ASSERT_TRUE(db.archive().execute(u"BEGIN EXCLUSIVE"_s));
    ASSERT_TRUE(writeBytes(target, earlier));

    const ExportResult result = exportToFile(target);

    EXPECT_EQ(result.outcome, Outcome::DatabaseError);
    // 5 is SQLite's busy code. It is reported with SQLite's message as a database error, not as a
    // refusal with a message of the program's own.
    EXPECT_EQ(result.databaseErrorCode, 5);
    EXPECT_EQ(result.databaseErrorMessage, u"database is locked"_s);
    // No taxpayer code, because the header row was never read.
    EXPECT_EQ(result.contrib, std::nullopt);
    EXPECT_EQ(contentOf(target), earlier);
    EXPECT_TRUE(steps.empty());
    // Ends the transaction, releasing the lock before the fixture tears down.
    EXPECT_TRUE(db.archive().rollback());
}

TEST_F(exportToAFile, FolderThatCannotTakeTheFileIsSaidSo)
{
    addTwoPlaces();
    addHeader();
    // A folder that was never made, so the target's parent does not exist.
    const QString removed = output.file(u"removed folder/gennaio.grd00"_s);
    const QString readOnly = output.file(u"read-only folder/gennaio.grd00"_s);
    ASSERT_TRUE(QDir(output.path()).mkdir(u"read-only folder"_s));
    QFile::setPermissions(QFileInfo(readOnly).path(), QFile::ReadOwner | QFile::ExeOwner);
    QStringList targets{removed};
    if (geteuid() != 0)  // the super-user writes in any folder
        targets << readOnly;

    for (const QString& path : targets) {
        SCOPED_TRACE(path.toStdString());
        const ExportResult result = exportToFile(path);

        EXPECT_EQ(result.outcome, Outcome::Refused);
        EXPECT_TRUE(result.message.contains(u"«"_s + path + u"» non si può creare"_s))
            << result.message.toStdString();
        EXPECT_EQ(result.contrib, u"01234567890"_s) << "the header row was read before";
        EXPECT_TRUE(filesIn(QFileInfo(path).path()).isEmpty());
    }
    // Gives the owner write permission again once every path has been tried.
    QFile::setPermissions(QFileInfo(readOnly).path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Files of this process may grow only so far: what a full disk does to a write.
class FileSizeLimit {
public:
    // Lowers only the soft limit and keeps the hard one, so the destructor can raise the soft
    // limit back without privilege.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        // Past the limit the kernel sends SIGXFSZ, whose default action ends the process. Ignoring
        // it makes the write fail with an error instead.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not the end of the process
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Puts back the limit and the previous handler, so later tests write without either change.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    // The limits in force before the constructor, which the destructor restores.
    rlimit m_previous{};
    // The handler replaced by SIG_IGN, restored on destruction.
    void (*m_handler)(int) = nullptr;
};

TEST_F(exportToAFile, FullDiskAtTheLastFlushLeavesTheEarlierFile)
{
    addTwoPlaces();
    addHeader();
    ASSERT_TRUE(writeBytes(target, earlier));

    ExportResult result;
    {
        // The six records (10800 bytes) are still in the file's buffer when the last record is
        // written: only putting the file in place sends them to the disk, which takes 4000.
        FileSizeLimit limit(4000);
        result = exportToFile(target);
    }

    // Refused as a write of the target that did not succeed. The earlier file and the folder's
    // single file are both kept.
    EXPECT_EQ(result.outcome, Outcome::Refused);
    EXPECT_TRUE(result.message.contains(u"«"_s + target + u"» non è riuscita"_s))
        << result.message.toStdString();
    EXPECT_EQ(contentOf(target), earlier);
    EXPECT_EQ(filesIn(output.path()), QStringList{u"gennaio.grd00"_s});
    // The last value stays below 100, so the failure is reported before the final step.
    EXPECT_LT(steps.back().value, 100);
}

TEST_F(exportToAFile, FullDiskWhileWritingLeavesTheEarlierFile)
{
    // Forty places: 82 records (147,600 bytes), handed to the disk in pieces of 64 KiB as they
    // fill. The disk takes 100,000 bytes: the second piece, full with the 73rd record (of the
    // 36th place), does not go.
    const qint64 firstPlace = addPlace(idContrib);
    addArchivePlace(firstPlace, u"True"_s, u"False"_s, u"False"_s);
    for (int p = 1; p < 40; ++p)
        addArchivePlace(addPlace(idContrib), u"True"_s, u"False"_s, u"False"_s);
    addHeader();
    ASSERT_TRUE(writeBytes(target, earlier));

    ExportResult result;
    {
        // The first 64 KiB piece goes out, since 65,536 is under 100,000. The second would end at
        // 131,072, and 131,072 / 1800 = 72.8, so record 73 fills it. That write fails while the
        // places are still being written.
        FileSizeLimit limit(100000);
        result = exportToFile(target);
    }

    EXPECT_EQ(result.outcome, Outcome::Refused);
    EXPECT_TRUE(result.message.contains(u"«"_s + target + u"» non è riuscita"_s))
        << result.message.toStdString();
    EXPECT_EQ(contentOf(target), earlier);
    EXPECT_EQ(filesIn(output.path()), QStringList{u"gennaio.grd00"_s});
    // The failure stops the export before record 9, so the status never reaches it.
    EXPECT_NE(steps.back().status, kRecord9) << "stopped while the places were written";
    EXPECT_LT(steps.back().value, 100);
}

TEST_F(exportDriver, DeviceThatRefusesTheWritesIsSaidSo)
{
    addTwoPlaces();
    addHeader();
    QByteArray none;
    // A buffer opened read-only makes every write fail.
    QBuffer readOnly(&none);
    readOnly.open(QIODevice::ReadOnly);

    const ExportResult result =
        telematic::exportArchive(archivePath(), db.contrib(), db.interm(), readOnly, progress);

    EXPECT_EQ(result.outcome, Outcome::Refused);
    EXPECT_TRUE(result.message.contains(u"La scrittura del file telematico non è riuscita"_s))
        << result.message.toStdString();
    EXPECT_EQ(steps.back(), (Shown{kRecord0, 0})) << "stopped at the first record";
}

} // namespace
