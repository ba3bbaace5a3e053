/*
 * Tests the writers of records 0, 9, 1, 2 and 3 against the fixture's two registries and its
 * archive. Each test adds rows through the ExportData helpers and opens the record sets a writer
 * reads. It then calls the writer with a RecordStream over an in-memory QBuffer and compares the
 * bytes, position by position, with ExpectedRecord values through sameRecords. A writer returns a
 * Result: a failure when a registry cannot be read, otherwise an Esito that says the record was
 * written or which row was missing or invalid. The writers of records 1, 2 and 3 share one
 * PlaceLookup over the taxpayer registry, and the day writers take DayRow vectors read from the
 * archive.
 */
#include "export/RecordWriters.h"

#include "export/RecordStream.h"

#include "ExportFixture.h"
#include "support/DatabaseRows.h"
#include "TestSupport.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using exporttest::Columns;
using exporttest::Databases;
using exporttest::entryAt;
using exporttest::ExpectedRecord;
using exporttest::sameRecords;
using Module2::Esito;

namespace {

// The Intermed value of a direct sending. With Impegno -1 the header cases expect the intermediary
// field at 285 to stay blank and 301, 306 and 307 to be zero-filled.
const QString kDirect = u"Invio telematico diretto"_s;
// Zero fillers of a date left empty (8), of the period's two dates at 259 and 267 together (16),
// and of the protocol at 18 (17).
const QString kZeros8 = u"00000000"_s;
const QString kZeros16 = u"0000000000000000"_s;
const QString kZeros17 = u"00000000000000000"_s;

// What a writer reports; a writer whose read of a registry failed reports nothing, and the test
// fails.
Esito esitoOf(const platform::Result<Esito>& written)
{
    // A failed read is recorded as a non-fatal failure. The value cast from -1 is handed back so
    // the caller's comparison runs and reports as well.
    if (!written) {
        ADD_FAILURE() << "the read failed: " << written.failure().message.toStdString();
        return static_cast<Esito>(-1);
    }
    return *written;
}

// Every test of this group writes into one stream whose bytes stay in memory, so the whole file
// written by a test can be compared at once.
class exportWriters : public exporttest::ExportData {
protected:
    // The buffer is opened here, after `out` was built over it. A test whose device fails to open
    // stops before any writer runs.
    void SetUp() override { ASSERT_TRUE(buffer.open(QIODevice::WriteOnly)); }

    // Reads the place's day rows from the archive into DayRow values, checks that readDayRows left
    // the set at its end, then calls scriviRecord2 for type '2' and scriviRecord3 for any other
    // type.
    platform::Result<Esito> writeDays(char type, qint64 idLuogo, qint64 idContrib)
    {
        auto days = db.days(idLuogo);
        EXPECT_TRUE(days);
        const std::vector<telematic::DayRow> rows = exporttest::readDayRows(*days);
        EXPECT_TRUE(days->eof()) << "the day rows are read to their end";
        return type == '2' ? Module2::scriviRecord2(rows, idLuogo, idContrib, luoghi, out)
                           : Module2::scriviRecord3(rows, idLuogo, idContrib, luoghi, out);
    }

    // One place lookup over the taxpayer registry serves records 1, 2 and 3. These writers find
    // the place by its id and its taxpayer's id through it.
    telematic::PlaceLookup luoghi{db.contrib()};
    // Members are built in declaration order: `bytes` must exist before `buffer` points at it, and
    // `buffer` before `out` wraps it.
    QByteArray bytes;
    QBuffer buffer{&bytes};
    telematic::RecordStream out{buffer};
};

// --- Records 0 and 9 ---------------------------------------------------------------------

const std::initializer_list<std::pair<int, QString>> kPersonFields{
    {35, u"RSSMRA70C15F205X"_s}, {51, u"ROSSI"_s},  {77, u"MARIO"_s}, {102, u"M"_s},
    {103, u"15031970"_s},        {111, u"MILANO"_s}, {151, u"MI"_s}};
// A company leaves the person's fields at 51 to 102 blank and puts zeros where a birth date would
// go. Its name goes at 153 and its seat at 213 and 253.
const std::initializer_list<std::pair<int, QString>> kCompanyFields{
    {35, u"01234567890"_s}, {103, kZeros8}, {153, u"ALFA COMMERCIO S.R.L."_s},
    {213, u"TORINO"_s},     {253, u"TO"_s}};

struct HeaderCase {
    const char* name;
    bool company;
    Columns header;  // Contrib and IdContrib are added by the test
    // Passed to scriviRecord0 as its first count and written at 275 as five zero-filled digits (3
    // gives "00003").
    int included;
    // The second count, written at 280 in the same way (1 gives "00001").
    int withException;
    std::vector<std::pair<int, QString>> fields;  // besides the taxpayer's and 2-8
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class exportHeaderRecords : public exportWriters, public ::testing::WithParamInterface<HeaderCase> {};

// Header columns start with the taxpayer's code and id, then the case's own columns. Record 0 must
// hold "GRD00" at 2, "27" at 7, the taxpayer's fields and every field the case lists, with spaces
// everywhere else.
TEST_P(exportHeaderRecords, CarryTheGeneralDataOfTheCommunication)
{
    const HeaderCase& c = GetParam();
    addIntermediaries();
    const qint64 id = c.company ? addCompany() : addPerson();
    const QString codFisc = c.company ? u"01234567890"_s : u"RSSMRA70C15F205X"_s;
    Columns header{{u"Contrib"_s, codFisc}, {u"IdContrib"_s, id}};
    header.insert(header.end(), c.header.begin(), c.header.end());
    Databases::insert(db.archive(), u"Record0"_s, header);
    auto record0 = db.header();
    auto taxpayer = db.taxpayer(codFisc);
    ASSERT_TRUE(record0 && taxpayer);

    // The record sets are passed positioned on their row; the two counts come straight from the
    // case.
    EXPECT_EQ(esitoOf(Module2::scriviRecord0(*record0, *taxpayer, c.included, c.withException, db.interm(), out)),
              Esito::Scritto);

    ExpectedRecord expected('0');
    expected.at({{2, u"GRD00"_s}, {7, u"27"_s}});
    expected.at(c.company ? kCompanyFields : kPersonFields);
    for (const auto& [position, text] : c.fields)
        expected.at(position, text);
    EXPECT_TRUE(sameRecords(bytes, {expected}));
    EXPECT_TRUE(out.ok());
}

// Periodo counts months from 0. With Tipo 0, Periodo 0 of 2012 gives the dates 01012012 and
// 31012012, and Periodo 1 of 2012 ends on the leap day 29022012. Tipo 3 also carries the dates
// (December 2013 for Periodo 11) and puts its 17-character Prot at 18. Tipo 1 and 2 write zeros
// for both dates and carry DataOpz at 10. An intermediary's number comes from its registry: 123 is
// written "00123" at 301.
const HeaderCase kHeaderCases[] = {
    {"PersonOrdinaryDirectSending", false,
     {{u"Tipo"_s, 0}, {u"DataOpz"_s, QString()}, {u"Prot"_s, QString()}, {u"Periodo"_s, 0},
      {u"Anno"_s, u"2012"_s}, {u"Intermed"_s, kDirect}, {u"Impegno"_s, -1}, {u"DataImp"_s, QString()}},
     3, 1,
     {{9, u"0"_s}, {10, kZeros8}, {18, kZeros17}, {255, u"2012"_s}, {259, u"01012012"_s},
      {267, u"31012012"_s}, {275, u"00003"_s}, {280, u"00001"_s}, {301, u"00000"_s}, {306, u"0"_s},
      {307, kZeros8}}},
    {"CompanyAdhesionCommitment2", true,
     {{u"Tipo"_s, 1}, {u"DataOpz"_s, u"05/06/2013"_s}, {u"Prot"_s, QString()}, {u"Periodo"_s, 5},
      {u"Anno"_s, u"2013"_s}, {u"Intermed"_s, u"BNCLGU60A01H501Z"_s}, {u"Impegno"_s, 2},
      {u"DataImp"_s, u"10/06/2013"_s}},
     0, 0,
     {{9, u"1"_s}, {10, u"05062013"_s}, {18, kZeros17}, {255, u"2013"_s}, {259, kZeros16},
      {275, u"00000"_s}, {280, u"00000"_s}, {285, u"BNCLGU60A01H501Z"_s}, {301, u"00123"_s},
      {306, u"2"_s}, {307, u"10062013"_s}}},
    {"PersonRevocationCommitment1", false,
     {{u"Tipo"_s, 2}, {u"DataOpz"_s, u"31/12/2013"_s}, {u"Prot"_s, QString()}, {u"Periodo"_s, 11},
      {u"Anno"_s, u"2013"_s}, {u"Intermed"_s, u"CRSNNA55B41F205Y"_s}, {u"Impegno"_s, 1},
      {u"DataImp"_s, u"02/01/2014"_s}},
     2, 2,
     {{9, u"2"_s}, {10, u"31122013"_s}, {18, kZeros17}, {255, u"2013"_s}, {259, kZeros16},
      {275, u"00002"_s}, {280, u"00002"_s}, {285, u"CRSNNA55B41F205Y"_s}, {301, u"98765"_s},
      {306, u"1"_s}, {307, u"02012014"_s}}},
    {"CompanySubstituteDecemberBlankCommitment", true,
     {{u"Tipo"_s, 3}, {u"DataOpz"_s, QString()}, {u"Prot"_s, u"12345678901234567"_s},
      {u"Periodo"_s, 11}, {u"Anno"_s, u"2013"_s}, {u"Intermed"_s, u"BNCLGU60A01H501Z"_s},
      {u"Impegno"_s, 0}, {u"DataImp"_s, u"10/01/2014"_s}},
     12345, 0,
     {{9, u"3"_s}, {10, kZeros8}, {18, u"12345678901234567"_s}, {255, u"2013"_s},
      {259, u"01122013"_s}, {267, u"31122013"_s}, {275, u"12345"_s}, {280, u"00000"_s},
      {285, u"BNCLGU60A01H501Z"_s}, {301, u"00123"_s}, {306, u"0"_s}, {307, u"10012014"_s}}},
    {"PersonOrdinaryLeapFebruary", false,
     {{u"Tipo"_s, 0}, {u"DataOpz"_s, QString()}, {u"Prot"_s, QString()}, {u"Periodo"_s, 1},
      {u"Anno"_s, u"2012"_s}, {u"Intermed"_s, kDirect}, {u"Impegno"_s, -1}, {u"DataImp"_s, QString()}},
     1, 0,
     {{9, u"0"_s}, {10, kZeros8}, {18, kZeros17}, {255, u"2012"_s}, {259, u"01022012"_s},
      {267, u"29022012"_s}, {275, u"00001"_s}, {280, u"00000"_s}, {301, u"00000"_s}, {306, u"0"_s},
      {307, kZeros8}}},
};

INSTANTIATE_TEST_SUITE_P(Telematic, exportHeaderRecords, ::testing::ValuesIn(kHeaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A header row for an ordinary direct sending of Periodo 8 of 2013, which the tests using it
// expect as 01092013 to 30092013.
Columns directSending(const QString& codFisc, qint64 id)
{
    return {{u"Contrib"_s, codFisc}, {u"IdContrib"_s, id}, {u"Tipo"_s, 0}, {u"DataOpz"_s, QString()},
            {u"Prot"_s, QString()}, {u"Periodo"_s, 8}, {u"Anno"_s, u"2013"_s},
            {u"Intermed"_s, kDirect}, {u"Impegno"_s, -1}, {u"DataImp"_s, QString()}};
}

// Record 9 is written from the same rows and counts as record 0, so only its first byte may
// differ.
TEST_F(exportWriters, Record9RepeatsRecord0ButForItsType)
{
    const qint64 id = addPerson();
    Databases::insert(db.archive(), u"Record0"_s, directSending(u"RSSMRA70C15F205X"_s, id));
    auto record0 = db.header();
    auto taxpayer = db.taxpayer(u"RSSMRA70C15F205X"_s);

    ASSERT_EQ(esitoOf(Module2::scriviRecord0(*record0, *taxpayer, 2, 1, db.interm(), out)), Esito::Scritto);
    ASSERT_EQ(esitoOf(Module2::scriviRecord9(*record0, *taxpayer, 2, 1, db.interm(), out)), Esito::Scritto);

    // Two records of 1800 bytes each, the second starting at offset 1800.
    ASSERT_EQ(bytes.size(), 3600);
    EXPECT_EQ(bytes[0], '0');
    EXPECT_EQ(bytes[1800], '9');
    // Offsets 1 to 1799 are positions 2 to 1800 of each record, CR LF included.
    EXPECT_EQ(bytes.mid(1, 1799), bytes.mid(1801, 1799));
    // Both record sets stay on the rows they were given.
    EXPECT_FALSE(record0->eof());
    EXPECT_FALSE(taxpayer->eof());
}

// Cognome is cut to the 26 characters of its field at 51 and the town to the 40 of its field at
// 111; leftmost characters are kept.
TEST_F(exportWriters, HeaderRecordCutsLongValuesAndWritesAccentsAsLatin1)
{
    const qint64 id = addPerson({{u"Cognome"_s, u"DELLA ROVERE DI SAN GIORGIO"_s},
                                 {u"Nome"_s, u"NICOLÒ"_s},
                                 {u"ComunePF"_s, u"SAN GIOVANNI IN PERSICETO DI SOPRA E DI SOTTO"_s},
                                 {u"ProvPF"_s, u"BO"_s}});
    Databases::insert(db.archive(), u"Record0"_s, directSending(u"RSSMRA70C15F205X"_s, id));

    ASSERT_EQ(esitoOf(Module2::scriviRecord0(*db.header(), *db.taxpayer(u"RSSMRA70C15F205X"_s), 1, 0,
                                             db.interm(), out)),
              Esito::Scritto);

    ExpectedRecord expected('0');
    expected.at({{2, u"GRD00"_s}, {7, u"27"_s}, {9, u"0"_s}, {10, kZeros8}, {18, kZeros17},
                 {35, u"RSSMRA70C15F205X"_s}, {51, u"DELLA ROVERE DI SAN GIORGI"_s},
                 {77, u"NICOLÒ"_s}, {102, u"M"_s}, {103, u"15031970"_s},
                 {111, u"SAN GIOVANNI IN PERSICETO DI SOPRA E DI "_s}, {151, u"BO"_s},
                 {255, u"2013"_s}, {259, u"01092013"_s}, {267, u"30092013"_s},
                 {275, u"00001"_s}, {280, u"00000"_s}, {301, u"00000"_s}, {306, u"0"_s},
                 {307, kZeros8}});
    EXPECT_TRUE(sameRecords(bytes, {expected}));
    // Offset 76 is position 77, where Nome starts: Ò occupies a single byte, 0xD2, so the
    // following fields do not shift.
    EXPECT_EQ(bytes.mid(76, 6), QByteArray("NICOL\xD2"));
}

TEST_F(exportWriters, HeaderRecordCutsALongCompanyName)
{
    // A name longer than the 60-character field at 153 keeps its first 60 characters.
    const qint64 id = addCompany(
        {{u"Denominazione"_s, u"SOCIETA COOPERATIVA DI CONSUMO DEI LAVORATORI DELLA VALLE SUPERIORE"_s}});
    Databases::insert(db.archive(), u"Record0"_s, directSending(u"01234567890"_s, id));

    ASSERT_EQ(esitoOf(Module2::scriviRecord0(*db.header(), *db.taxpayer(u"01234567890"_s), 1, 0, db.interm(), out)),
              Esito::Scritto);

    ExpectedRecord expected('0');
    expected.at({{2, u"GRD00"_s}, {7, u"27"_s}, {9, u"0"_s}, {10, kZeros8}, {18, kZeros17},
                 {35, u"01234567890"_s}, {103, kZeros8},
                 {153, u"SOCIETA COOPERATIVA DI CONSUMO DEI LAVORATORI DELLA VALLE SU"_s},
                 {213, u"TORINO"_s}, {253, u"TO"_s}, {255, u"2013"_s}, {259, u"01092013"_s},
                 {267, u"30092013"_s}, {275, u"00001"_s}, {280, u"00000"_s}, {301, u"00000"_s},
                 {306, u"0"_s}, {307, kZeros8}});
    EXPECT_TRUE(sameRecords(bytes, {expected}));
}

// Each missing row is detected before anything reaches the stream. The checks run in the order
// header row, taxpayer, intermediary, and the stream stays empty through all of them.
TEST_F(exportWriters, HeaderRecordIsNotWrittenWithoutItsRows)
{
    addIntermediaries();
    const qint64 id = addPerson();

    // No header row yet: the editor was never closed on this archive.
    EXPECT_EQ(esitoOf(Module2::scriviRecord0(*db.header(), *db.taxpayer(u"RSSMRA70C15F205X"_s), 1, 0,
                                             db.interm(), out)),
              Esito::MancaIntestazione);

    // The taxpayer has left the registry.
    Columns header = directSending(u"RSSMRA70C15F205X"_s, id);
    Databases::insert(db.archive(), u"Record0"_s, header);
    EXPECT_EQ(esitoOf(Module2::scriviRecord0(*db.header(), *db.taxpayer(u"XXXXXX00X00X000X"_s), 1, 0,
                                             db.interm(), out)),
              Esito::MancaContribuente);

    // The intermediary has left the registry: a record without it would be rejected.
    ASSERT_TRUE(db.archive().execute(u"UPDATE Record0 SET Intermed=?, Impegno=?"_s,
                                     {u"VRDGPP80A01L219K"_s, 1}));
    // Record 9 checks the intermediary as record 0 does. VRDGPP80A01L219K is not among the two
    // that addIntermediaries stores.
    EXPECT_EQ(esitoOf(Module2::scriviRecord9(*db.header(), *db.taxpayer(u"RSSMRA70C15F205X"_s), 1, 0,
                                             db.interm(), out)),
              Esito::MancaIntermediario);

    // The intermediary registry cannot be read: that is said, not that the intermediary left it.
    ASSERT_TRUE(db.interm().execute(u"DROP TABLE Intermediari"_s));
    // With the table dropped, the writer returns a failure carrying the registry's file and the
    // database's message instead of an Esito.
    const auto unread =
        Module2::scriviRecord9(*db.header(), *db.taxpayer(u"RSSMRA70C15F205X"_s), 1, 0, db.interm(), out);
    ASSERT_FALSE(unread);
    EXPECT_EQ(unread.failure().path, db.interm().databaseFile());
    EXPECT_EQ(unread.failure().message, u"no such table: Intermediari"_s);

    EXPECT_TRUE(bytes.isEmpty());
}

// --- Record 1 ----------------------------------------------------------------------------

struct PlaceCase {
    // Name shown for the case in test output.
    const char* name;
    // Columns that replace those of the place addPlace makes by default.
    Columns place;
    std::vector<std::pair<int, QString>> fields;  // besides the type
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class exportPlaceRecord : public exportWriters, public ::testing::WithParamInterface<PlaceCase> {};

// A second place of the same taxpayer is added first, so the writer must pick the place by its id,
// not by taxpayer alone.
TEST_P(exportPlaceRecord, DescribesThePlaceFromTheRegistry)
{
    const qint64 idContrib = addCompany();
    addPlace(idContrib, {{u"Comune"_s, u"ALTRO"_s}});  // another place of the same taxpayer
    const qint64 idLuogo = addPlace(idContrib, GetParam().place);

    ASSERT_EQ(esitoOf(Module2::scriviRecord1(idLuogo, idContrib, luoghi, out)), Esito::Scritto);

    ExpectedRecord expected('1');
    for (const auto& [position, text] : GetParam().fields)
        expected.at(position, text);
    EXPECT_TRUE(sameRecords(bytes, {expected}));
}

// In these cases the fields are: 2 chamber province, 4 REA number, 13 progressive as three
// zero-filled digits ("5" gives "005", empty gives "000"), 16 REA mark, 17 provisional number, 47
// town, 87 province, 89 address cut to 35 characters, 124 exception and 125 ventilation. Per the
// cases, 16 is "0" only for AssIDREA "True" and "1" for "False", empty or "true". Eccez gives "1"
// for "True" and "true" and "0" for "FALSE" and the default. Ventilaz gives "1" for "True" and for
// empty.
const PlaceCase kPlaceCases[] = {
    {"ReaNumberWithVentilation",
     {{u"Ventilaz"_s, u"True"_s}},
     {{2, u"MI"_s}, {4, u"1234567"_s}, {13, u"005"_s}, {16, u"0"_s}, {47, u"MILANO"_s}, {87, u"MI"_s},
      {89, u"VIA ROMA 1"_s}, {124, u"0"_s}, {125, u"1"_s}}},
    {"ProvisionalNumberWithExceptionAndLongAddress",
     {{u"ProvCCIAA"_s, u"TO"_s}, {u"NumREA"_s, QString()}, {u"ProgrREA"_s, QString()},
      {u"AssIDREA"_s, u"False"_s}, {u"NumProvCCIAA"_s, u"TO-PROV-998877"_s}, {u"Comune"_s, u"TORINO"_s},
      {u"Prov"_s, u"TO"_s}, {u"Indirizzo"_s, u"CORSO VITTORIO EMANUELE II 123 INTERNO B"_s},
      {u"Eccez"_s, u"True"_s}},
     {{2, u"TO"_s}, {13, u"000"_s}, {16, u"1"_s}, {17, u"TO-PROV-998877"_s}, {47, u"TORINO"_s},
      {87, u"TO"_s}, {89, u"CORSO VITTORIO EMANUELE II 123 INTE"_s}, {124, u"1"_s}, {125, u"0"_s}}},
    {"MarksNeitherTrueNorFalse",
     {{u"AssIDREA"_s, QString()}, {u"Eccez"_s, u"true"_s}, {u"Ventilaz"_s, QString()}},
     {{2, u"MI"_s}, {4, u"1234567"_s}, {13, u"005"_s}, {16, u"1"_s}, {47, u"MILANO"_s}, {87, u"MI"_s},
      {89, u"VIA ROMA 1"_s}, {124, u"1"_s}, {125, u"1"_s}}},
    {"LowerCaseTrueIsNotAReaMark",
     {{u"AssIDREA"_s, u"true"_s}, {u"Eccez"_s, u"FALSE"_s}},
     {{2, u"MI"_s}, {4, u"1234567"_s}, {13, u"005"_s}, {16, u"1"_s}, {47, u"MILANO"_s}, {87, u"MI"_s},
      {89, u"VIA ROMA 1"_s}, {124, u"1"_s}, {125, u"0"_s}}},
};

INSTANTIATE_TEST_SUITE_P(Telematic, exportPlaceRecord, ::testing::ValuesIn(kPlaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(exportWriters, PlaceMissingFromTheRegistryIsReportedNotWritten)
{
    // Two taxpayers, so a place of one can be asked for under the other.
    const qint64 rossi = addPerson();
    const qint64 alfa = addCompany();
    const qint64 placeOfRossi = addPlace(rossi);
    const qint64 gone = addPlace(rossi);
    // The place is deleted after its id was taken, and the deletion is committed so the lookup
    // sees it gone.
    ASSERT_TRUE(db.contrib().execute(u"DELETE FROM Luoghi WHERE ROWID=?"_s, {gone}));
    ASSERT_TRUE(db.contrib().commit());

    // A place id of another taxpayer, and one that no longer exists (the taxpayer was stored
    // again and its places got new ids).
    EXPECT_EQ(esitoOf(Module2::scriviRecord1(placeOfRossi, alfa, luoghi, out)), Esito::MancaLuogo);
    EXPECT_EQ(esitoOf(Module2::scriviRecord1(gone, rossi, luoghi, out)), Esito::MancaLuogo);
    // A day row with an amount, so the day writers have an entry to write and reach the place
    // lookup.
    addDay(gone, QDate(2013, 1, 1), {{u"Imp04"_s, u"100"_s}});
    EXPECT_EQ(esitoOf(writeDays('2', gone, rossi)), Esito::MancaLuogo);
    EXPECT_EQ(esitoOf(writeDays('3', gone, rossi)), Esito::MancaLuogo);

    EXPECT_TRUE(bytes.isEmpty());
}

// A damaged Luoghi table must give a read failure from every writer. It must never be taken for a
// missing place (MancaLuogo).
TEST_F(exportWriters, PlacesThatCannotBeReadAreReportedAsSuchNotAsMissing)
{
    const qint64 rossi = addPerson();
    const qint64 place = addPlace(rossi);
    addDay(place, QDate(2013, 1, 1), {{u"Imp04"_s, u"100"_s}});
    // Damages the Luoghi table's root page in the registry file, so reading places fails.
    testsupport::damageRootPage(db.contrib().databaseFile(), u"Luoghi"_s);

    // Each writer fails with the registry's failure, taken as the read failed.
    for (const platform::Result<Esito>& written : {Module2::scriviRecord1(place, rossi, luoghi, out),
                                                   writeDays('2', place, rossi), writeDays('3', place, rossi)}) {
        ASSERT_FALSE(written);
        EXPECT_EQ(written.failure().path, db.contrib().databaseFile());
        EXPECT_TRUE(written.failure().damagedOrNoDatabase());
    }
    EXPECT_TRUE(bytes.isEmpty());
}

// --- Records 2 and 3 ---------------------------------------------------------------------

struct DayRowCase {
    // '2' or '3': the kind of day record written.
    char type;
    // Expected entries in order, each as a two-character code and its 13-character amount field.
    std::vector<std::pair<QString, QString>> entries;  // rate code and amount field
};

void PrintTo(const DayRowCase& c, std::ostream* os) { *os << "record " << c.type; }

class exportDayRowEntries : public exportWriters, public ::testing::WithParamInterface<DayRowCase> {};

// A day entry is 23 characters: date ddMMyyyy, two-character code, then the amount right-aligned
// in 13 spaces. The AS entry carries a blank amount field. Record 3 adds the VV entry right after
// AS; record 2 has none. Imp20 goes under code 21 on 15/01/2013.
TEST_P(exportDayRowEntries, FollowTheOrderOfTheRateCodes)
{
    const qint64 idContrib = addCompany();
    const qint64 idLuogo = addPlace(idContrib, {{u"Ventilaz"_s, u"True"_s}});
    // An amount goes in as stored: a zero, a leading zero and a sign are kept.
    addDay(idLuogo, QDate(2013, 1, 15),
           {{u"Assenza"_s, u"True"_s}, {u"ImpVV"_s, u"500"_s}, {u"Imp04"_s, u"12345"_s},
            {u"Imp10"_s, u"0"_s}, {u"Imp20"_s, u"-0750"_s}, {u"ImpES"_s, u"750"_s},
            {u"ImpRP"_s, u"1234567890123"_s}});
    // Neither this row nor anything for it must appear; the record holds only the first day's
    // entries.
    addDay(idLuogo, QDate(2013, 1, 16), {});  // no takings and no mark: leaves no trace

    ASSERT_EQ(esitoOf(writeDays(GetParam().type, idLuogo, idContrib)), Esito::Scritto);

    // Every day record starts with the head of the place; entry k starts at entryAt(k).
    ExpectedRecord expected = placeRecord(GetParam().type);
    int k = 1;
    for (const auto& [code, amount] : GetParam().entries) {
        expected.at(entryAt(k), u"15012013"_s + code + amount);
        ++k;
    }
    EXPECT_TRUE(sameRecords(bytes, {expected}));
}

INSTANTIATE_TEST_SUITE_P(
    Telematic, exportDayRowEntries,
    ::testing::Values(DayRowCase{'2',
                                 {{u"AS"_s, u"             "_s},
                                  {u"04"_s, u"        12345"_s},
                                  {u"10"_s, u"            0"_s},
                                  {u"21"_s, u"        -0750"_s},
                                  {u"ES"_s, u"          750"_s},
                                  {u"RP"_s, u"1234567890123"_s}}},
                      DayRowCase{'3',
                                 {{u"AS"_s, u"             "_s},
                                  {u"VV"_s, u"          500"_s},
                                  {u"04"_s, u"        12345"_s},
                                  {u"10"_s, u"            0"_s},
                                  {u"21"_s, u"        -0750"_s},
                                  {u"ES"_s, u"          750"_s},
                                  {u"RP"_s, u"1234567890123"_s}}}),
    [](const auto& info) { return std::string("Record") + info.param.type; });

// The code of Imp20 depends on the day. 16/09/2011 gives "20", 17/09/2011 and 30/09/2013 give
// "21", and 01/10/2013 gives "22".
TEST_F(exportWriters, OrdinaryRateCodeFollowsTheDay)
{
    const qint64 idContrib = addPerson();
    const qint64 idLuogo = addPlace(idContrib);
    for (const QDate& day : {QDate(2011, 9, 16), QDate(2011, 9, 17), QDate(2013, 9, 30),
                             QDate(2013, 10, 1)})
        addDay(idLuogo, day, {{u"Imp20"_s, u"100"_s}});

    ASSERT_EQ(esitoOf(writeDays('2', idLuogo, idContrib)), Esito::Scritto);

    EXPECT_TRUE(sameRecords(bytes, {placeRecord('2').at({
                                       {entryAt(1), u"1609201120          100"_s},
                                       {entryAt(2), u"1709201121          100"_s},
                                       {entryAt(3), u"3009201321          100"_s},
                                       {entryAt(4), u"0110201322          100"_s},
                                   })}));
}

// Fields of one entry-count case.
struct CountCase {
    const char* name;
    char type;
    // The entries written before any empty rows.
    int entries;    // day rows give two entries each, "04" then "10"; an odd count ends on a "04"
    int emptyRows;  // rows with no takings and no mark, after the others
    // The number of records of 1800 bytes the writer must produce.
    int records;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class exportEntryCount : public exportWriters, public ::testing::WithParamInterface<CountCase> {};

// Entry i carries the amount 10000 + i, so a misplaced entry shows its index. 75 entries need 38
// rows; the last has only Imp04, since 2 * 37 + 1 = 75 is not below 75.
TEST_P(exportEntryCount, SeventyFiveEntriesToARecord)
{
    const CountCase& c = GetParam();
    const qint64 idContrib = addPerson();
    const qint64 idLuogo = addPlace(idContrib);
    const QDate first(2013, 1, 1);
    // Rounds up: an odd count needs one more row for its last "04".
    const int rows = (c.entries + 1) / 2;
    for (int r = 0; r < rows; ++r) {
        Columns amounts{{u"Imp04"_s, QString::number(10000 + 2 * r)}};
        // Row r gives entries 2r and 2r + 1; the second is added only when the count reaches it.
        if (2 * r + 1 < c.entries)
            amounts.emplace_back(u"Imp10"_s, QString::number(10000 + 2 * r + 1));
        addDay(idLuogo, first.addDays(r), amounts);
    }
    for (int r = 0; r < c.emptyRows; ++r)
        addDay(idLuogo, first.addDays(rows + r), {});

    ASSERT_EQ(esitoOf(writeDays(c.type, idLuogo, idContrib)), Esito::Scritto);

    // Every record starts with the place's head; entry i (from 0) is the (i % 75 + 1)th of
    // record i / 75; the last record is filled with blank entries.
    std::vector<ExpectedRecord> expected(static_cast<size_t>(c.records), placeRecord(c.type));
    for (int i = 0; i < c.entries; ++i) {
        const QString day = first.addDays(i / 2).toString(u"ddMMyyyy"_s);
        const QString code = i % 2 == 0 ? u"04"_s : u"10"_s;
        // For example entry 75 (from 0) goes to record 1 at entryAt(1), right after that record's
        // head.
        expected[static_cast<size_t>(i / 75)].at(entryAt(i % 75 + 1),
                                                  day + code + u"        "_s + QString::number(10000 + i));
    }
    EXPECT_TRUE(sameRecords(bytes, expected));
}

// With no entry at all, one record with only the head is still written.
const CountCase kCountCases[] = {
    {"NoDayRows", '2', 0, 0, 1},
    {"OnlyRowsWithoutEntries", '3', 0, 3, 1},
    {"SeventyFive", '2', 75, 0, 1},
    // The 75th entry is a day's "04": its "10" opens the second record, after a new head.
    {"SeventySixSplitsADay", '2', 76, 0, 2},
    {"SeventySixInRecords3", '3', 76, 1, 2},
    {"HundredFifty", '2', 150, 0, 2},
};

INSTANTIATE_TEST_SUITE_P(Telematic, exportEntryCount, ::testing::ValuesIn(kCountCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(exportWriters, DayRowsReadTheirDateAsTheRecordSetDoes)
{
    // The stored form is read without the record set's date reading; any other text goes
    // through it. Both must give the same day, or none.
    const QString stored[] = {u"2013-01-05"_s,          u"2012-02-29"_s, u"2013-02-29"_s,
                              u"2013-13-01"_s,          u"0000-01-01"_s, u"2013-1-5"_s,
                              u" 2013-01-05 "_s,        u"2013-01-05 10:30:00"_s,
                              u"2013/01/05"_s,          u"05/01/2013"_s, u"2013-01-0x"_s,
                              u"２０１３-01-05"_s,      QString()};
    // All rows share place 1 and carry the absence mark, so none is dropped for lack of takings.
    for (const QString& text : stored)
        Databases::insert(db.archive(), u"Dettaglio"_s,
                          {{u"idLuogo"_s, 1}, {u"Data"_s, text}, {u"Assenza"_s, u"True"_s}});

    // readDayRows leaves this set at its end, so a second select below walks the same rows again
    // for comparison.
    auto rows = db.archive().select(u"SELECT * FROM Dettaglio ORDER BY ROWID"_s);
    const std::vector<telematic::DayRow> days = exporttest::readDayRows(*rows);
    rows = db.archive().select(u"SELECT * FROM Dettaglio ORDER BY ROWID"_s);
    // One DayRow per stored row, including those whose date reads as none.
    ASSERT_EQ(days.size(), std::size(stored));
    for (const telematic::DayRow& day : days) {
        EXPECT_EQ(day.Data, rows->fieldDate(u"Data"_s)) << day.DataText.toStdString();
        EXPECT_EQ(day.DataText, rows->fieldText(u"Data"_s));
        rows->moveNext();
    }
    // The stored form reads as its day.
    EXPECT_EQ(days[0].Data, QDate(2013, 1, 5));
    // 29 February 2013 does not exist, so the stored form gives an invalid date rather than a
    // nearby day.
    EXPECT_FALSE(days[2].Data.isValid());
}

// A day row whose date reads as none makes the record 2 writer report DataNonValida.
TEST_F(exportWriters, DayRowWithoutADateIsReported)
{
    const qint64 idContrib = addPerson();
    const qint64 idLuogo = addPlace(idContrib);
    addDay(idLuogo, QDate(2013, 1, 1), {{u"Imp04"_s, u"100"_s}});
    Databases::insert(db.archive(), u"Dettaglio"_s,
                      {{u"idLuogo"_s, idLuogo}, {u"Data"_s, u"not a date"_s}, {u"Imp04"_s, u"5"_s}});

    // The valid row comes first, so the bad row is reached after the writer has already read a
    // good one.
    auto days = db.archive().select(u"SELECT * FROM Dettaglio WHERE idLuogo=? ORDER BY ROWID"_s, {idLuogo});
    EXPECT_EQ(esitoOf(Module2::scriviRecord2(exporttest::readDayRows(*days), idLuogo, idContrib, luoghi, out)),
              Esito::DataNonValida);
}

TEST_F(exportWriters, DayRowTheFileCannotCarryIsReportedNotWritten)
{
    const qint64 idContrib = addPerson();
    const qint64 idLuogo = addPlace(idContrib);
    // Each case checks one day row that the file cannot carry; ventilation in records 2 is the one
    // case that must still be written.
    const struct {
        const char* name;
        char type;
        QVariant data;  // a date, or the text stored
        Columns values;
        Esito esito;
    } cases[] = {
        {"YearOfThreeDigits", '2', u"0999-01-02"_s, {{u"Imp04"_s, u"5"_s}}, Esito::DataNonValida},
        {"YearOfFiveDigits", '3', u"10000-01-02"_s, {{u"Imp04"_s, u"5"_s}}, Esito::DataNonValida},
        {"DecimalComma", '2', QDate(2013, 1, 2), {{u"Imp10"_s, u"7,50"_s}}, Esito::ImportoNonValido},
        {"Blanks", '2', QDate(2013, 1, 2), {{u"Imp20"_s, u"  "_s}}, Esito::ImportoNonValido},
        {"FourteenCharacters", '3', QDate(2013, 1, 2), {{u"ImpRP"_s, u"12345678901234"_s}},
         Esito::ImportoNonValido},
        // An "AS" day's amounts are written, so they are checked.
        {"LettersOnAnAbsentDay", '2', QDate(2013, 1, 2),
         {{u"Assenza"_s, u"True"_s}, {u"ImpES"_s, u"abc"_s}}, Esito::ImportoNonValido},
        {"VentilationInRecords3", '3', QDate(2013, 1, 2), {{u"ImpVV"_s, u"1.000"_s}},
         Esito::ImportoNonValido},
        // Records 2 carry no ventilation amount: whatever it holds is neither written nor looked at.
        {"VentilationInRecords2", '2', QDate(2013, 1, 2), {{u"ImpVV"_s, u"1.000"_s}}, Esito::Scritto},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows are cleared and committed between cases, so each case writes from its one row
        // alone.
        ASSERT_TRUE(db.archive().execute(u"DELETE FROM Dettaglio"_s));
        ASSERT_TRUE(db.archive().commit());
        Columns values = c.values;
        // Added last among the values, so the case's date or raw text stands for the row's Data.
        values.emplace_back(u"Data"_s, c.data);
        addDay(idLuogo, QDate(2013, 1, 2), values);
        // A stream of its own: a refused record leaves its head pending in the stream.
        QByteArray written;
        QBuffer device(&written);
        ASSERT_TRUE(device.open(QIODevice::WriteOnly));
        telematic::RecordStream stream(device);
        // The unique_ptr from db.days lives until the end of this statement, after readDayRows has
        // copied its rows out.
        const std::vector<telematic::DayRow> rows = exporttest::readDayRows(*db.days(idLuogo));

        const Esito esito = esitoOf(c.type == '2' ? Module2::scriviRecord2(rows, idLuogo, idContrib, luoghi, stream)
                                                  : Module2::scriviRecord3(rows, idLuogo, idContrib, luoghi, stream));

        EXPECT_EQ(esito, c.esito);
        // Only the written case is compared byte for byte. Its only amount is ignored by records
        // 2, which leaves a single record with the place's head and no entries.
        if (c.esito == Esito::Scritto) {
            EXPECT_TRUE(sameRecords(written, {placeRecord('2')}));
        }
    }
}

} // namespace
