/*
 * Tests the checks run before a communication is written, the month helpers behind its day grid,
 * and the registry reads. For each row of the general data form, the checks give the message of
 * the first check that fails, or an empty text when all pass. Day rows are scanned for the first
 * faulty day. Months are 0-based, and they drive both the day list and the ordinary-rate column
 * heading. The registry tests use the fixture's two fresh SQLite files, and the damage test
 * restores each file's bytes before the next case reads it.
 */
#include "CommunicationFixture.h"

#include "communication/ArchiveCheck.h"
#include "communication/Checks.h"
#include "communication/Month.h"
#include "communication/Registry.h"

#include <QFileInfo>

#include <functional>

using namespace Qt::StringLiterals;
using communication::DayRow;
using communication::GeneralDataForm;

namespace {

// One parameterised case; its name serves both as the test-name suffix and as what PrintTo shows.
struct GeneralCase {
    const char* name;
    GeneralDataForm form;
    const char* message; // "" when every check passes
};

// Lets gtest show a failing parameter by its case name instead of dumping the struct's bytes.
void PrintTo(const GeneralCase& c, std::ostream* os) { *os << c.name; }

// Baseline form that passes every check: a taxpayer is chosen, intermediary row 0 and commitment
// row -1. Each case changes only the fields it is about.
GeneralDataForm ordinary()
{
    GeneralDataForm f;
    f.taxpayerChosen = true;
    f.optionDateLabel = u"Data"_s;
    f.intermediaryRow = 0;
    f.commitmentRow = -1;
    return f;
}

// Takes the form by value, so each case edits its own copy of ordinary(); change is any callable
// that takes a GeneralDataForm by reference.
GeneralDataForm with(GeneralDataForm f, auto change)
{
    change(f);
    return f;
}

class GeneralDataCheck : public ::testing::TestWithParam<GeneralCase> {};

// The expected text is read as UTF-8 because the messages hold accented letters; an empty literal
// stands for a pass.
TEST_P(GeneralDataCheck, ReportsTheFirstFailingCheck)
{
    EXPECT_EQ(communication::checkGeneralData(GetParam().form), QString::fromUtf8(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GeneralDataCheck,
    ::testing::Values(
        GeneralCase{"OrdinaryDirect", ordinary(), ""},
        GeneralCase{"NoTaxpayerComesFirst",
                    with(ordinary(), [](auto& f) {
                        // A missing taxpayer and a malformed option date together give only the
                        // taxpayer message, so the taxpayer check runs before the date check.
                        f.taxpayerChosen = false;
                        f.optionDateEnabled = true;
                        f.optionDate = u"1/1"_s;
                    }),
                    "Non è stato scelto alcun contribuente!"},
        GeneralCase{"AdhesionDateTooShort",
                    with(ordinary(), [](auto& f) {
                        // "01/03/13" has a two-digit year and is rejected; the message quotes
                        // whatever label the form carries.
                        f.optionDateEnabled = true;
                        f.optionDateLabel = u"Data di adesione"_s;
                        f.optionDate = u"01/03/13"_s;
                    }),
                    "Non è stata indicata correttamente la Data di adesione!"},
        GeneralCase{"RevocationDateNotADate",
                    with(ordinary(), [](auto& f) {
                        f.optionDateEnabled = true;
                        f.optionDateLabel = u"Data di revoca"_s;
                        // The text has the right shape, but 2013 has no 31 February, so it fails
                        // as a calendar date.
                        f.optionDate = u"31/02/2013"_s;
                    }),
                    "Non è stata indicata correttamente la Data di revoca!"},
        GeneralCase{"RevocationDateFine",
                    with(ordinary(), [](auto& f) {
                        f.optionDateEnabled = true;
                        // The label stays "Data" from ordinary(); 28/02/2013 is a real date, so
                        // the form passes.
                        f.optionDate = u"28/02/2013"_s;
                    }),
                    ""},
        GeneralCase{"ProtocolOf16Digits",
                    with(ordinary(), [](auto& f) {
                        f.protocolEnabled = true;
                        // Sixteen digits fail while the seventeen-digit case below passes.
                        f.protocol = u"1234567890123456"_s;
                    }),
                    "Non è stato indicato correttamente il protocollo da sostituire!"},
        GeneralCase{"ProtocolOf17Digits",
                    with(ordinary(), [](auto& f) {
                        f.protocolEnabled = true;
                        f.protocol = u"12345678901234567"_s;
                    }),
                    ""},
        GeneralCase{"IntermediaryWithoutCommitment",
                    with(ordinary(), [](auto& f) {
                        // With commitment row still -1, intermediary row 1 fails on the commitment
                        // type; the bad date "xx" is never reported.
                        f.intermediaryRow = 1;
                        f.commitmentDate = u"xx"_s;
                    }),
                    "Non è stato indicato il tipo dell'impegno!"},
        GeneralCase{"BlankCommitmentRowPassesButTheDateIsStillTested",
                    with(ordinary(), [](auto& f) {
                        // Commitment row 0 gets past the type check, yet month 13 in the date
                        // still fails.
                        f.intermediaryRow = 2;
                        f.commitmentRow = 0;
                        f.commitmentDate = u"01/13/2013"_s;
                    }),
                    "Non è stato indicata correttamente la data dell'impegno!"},
        GeneralCase{"IntermediaryInOrder",
                    with(ordinary(), [](auto& f) {
                        f.intermediaryRow = 1;
                        f.commitmentRow = 2;
                        f.commitmentDate = u"01/04/2013"_s;
                    }),
                    ""},
        GeneralCase{"DirectSendingIgnoresTheCommitment",
                    with(ordinary(), [](auto& f) { f.commitmentDate = u"rubbish"_s; }), ""}),
    [](const auto& info) { return std::string(info.param.name); });

DayRow dayWith(bool absent, std::initializer_list<std::pair<DayRow::Amount, const char*>> amounts)
{
    DayRow row;
    row.absent = absent;
    for (const auto& [column, text] : amounts)
        row.amounts[column] = QString::fromUtf8(text);
    return row;
}

TEST(DayCheck, ADayWithoutASNeedsAnAmountAndNoAmountWorthZero)
{
    // A day marked absent is never checked. Any other day fails when it has no amount or an amount
    // worth zero ("0", "000", "abc"). It also fails when an amount is not plain optionally signed
    // digits: "+7", " 12", "1.5", "1,5", "12abc" and "1e3" all fail. Fourteen digits fail,
    // thirteen pass, and "-123456789012" and "007" pass.
    const struct {
        DayRow day;
        bool fails;
    } cases[] = {
        {dayWith(true, {}), false},
        {dayWith(true, {{DayRow::R10, "0"}}), false}, // days marked "AS" are not looked at
        {dayWith(false, {}), true},
        {dayWith(false, {{DayRow::R04, "0"}}), true},
        {dayWith(false, {{DayRow::R04, "000"}}), true},
        {dayWith(false, {{DayRow::R04, "-5"}}), false},
        {dayWith(false, {{DayRow::RP, "abc"}}), true},
        // Amounts the telematic file cannot carry as typed, though worth more than 0.
        {dayWith(false, {{DayRow::RP, "12abc"}}), true},
        {dayWith(false, {{DayRow::RP, "1,5"}}), true},
        {dayWith(false, {{DayRow::R04, "1.5"}}), true},
        {dayWith(false, {{DayRow::R10, "a123"}}), true},
        {dayWith(false, {{DayRow::NI, "+7"}}), true},
        {dayWith(false, {{DayRow::ES, " 12"}}), true},
        {dayWith(false, {{DayRow::RP, "12345678901234"}}), true},
        {dayWith(false, {{DayRow::R04, "150"}, {DayRow::VV, "1e3"}}), true}, // hidden or not
        {dayWith(false, {{DayRow::RP, "1234567890123"}}), false},
        {dayWith(false, {{DayRow::RP, "-123456789012"}}), false},
        {dayWith(false, {{DayRow::Ordinary, "007"}}), false},
        {dayWith(true, {{DayRow::RP, "12abc"}}), false},
        {dayWith(false, {{DayRow::VV, "12"}, {DayRow::ES, "0"}}), true},
        {dayWith(false, {{DayRow::Ordinary, "150"}, {DayRow::NI, "7"}}), false},
    };
    // Each case is a one-day month, so a failing day is at index 0 and a passing one gives -1.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(communication::firstFailingDay({cases[i].day}), cases[i].fails ? 0 : -1) << "case " << i;

    // Only the first failing day counts.
    std::vector<DayRow> month(10, dayWith(true, {}));
    // Indexes 2 and 9 both fail, and the expected result is 2: the scan stops at the first failing
    // index, counted from 0.
    month[2] = dayWith(false, {});
    month[9] = dayWith(false, {{DayRow::R04, "0"}});
    EXPECT_EQ(communication::firstFailingDay(month), 2);
    // The message quotes the date text as given.
    EXPECT_EQ(communication::dayMessage(u"03/04/2012"_s), u"Controllare il giorno 03/04/2012"_s);
}

// Reads the longest numeric prefix, much as strtod does. Leading spaces, a sign, a point and an
// exponent are read, so "2e3" gives 2000 and "2e" gives 2. A comma stops the read ("1,5" gives 1),
// hex is not read ("0x1F" gives 0), and an empty or non-numeric text gives 0.
TEST(DayCheck, LeadingNumberReadsAsFarAsTheTextIsANumber)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {{"", 0},       {"abc", 0},   {"0", 0},         {"000", 0},     {"-5", -5},
                 {"+7", 7},     {" 12", 12},  {"12abc", 12},    {"1.5", 1.5},   {"1,5", 1},
                 {".5", 0.5},   {"-", 0},     {"2e3", 2000},    {"2e", 2},      {"0x1F", 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(communication::leadingNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}

// The month is 0-based: {1, 2012} is February of a leap year with 29 days, and {0, 2009} is
// January with 31.
TEST(Month, HoldsEveryCalendarDayOfTheMonth)
{
    const struct {
        int month, year, days;
    } cases[] = {{1, 2012, 29}, {1, 2013, 28}, {11, 2013, 31}, {3, 2012, 30}, {0, 2009, 31}};
    for (const auto& c : cases) {
        const auto days = communication::daysOfMonth(c.month, c.year);
        // ASSERT here stops the loop before front() or back() could touch an empty vector.
        ASSERT_EQ(static_cast<int>(days.size()), c.days) << c.month << "/" << c.year;
        EXPECT_EQ(days.front(), QDate(c.year, c.month + 1, 1));
        EXPECT_EQ(days.back(), QDate(c.year, c.month + 1, c.days));
    }
}

// Month 12, negative months, both int extremes and year 0 (which QDate does not have) give no
// days. INT_MIN is written as -2147483647 - 1 because 2147483648 is not an int literal. The rate
// heading is still non-empty for all of them.
TEST(Month, ANonsenseMonthOrYearHasNoDays)
{
    const struct {
        int month, year;
    } cases[] = {{12, 2012}, {-1, 2012}, {2147483647, 2012}, {-2147483647 - 1, 2012}, {3, 0}};
    for (const auto& c : cases) {
        EXPECT_TRUE(communication::daysOfMonth(c.month, c.year).empty()) << c.month << "/" << c.year;
        EXPECT_FALSE(communication::ordinaryRateHeading(c.month, c.year).isEmpty());
    }
}

// The leading number is truncated to an int: "2012.9" gives 2012 and " 2012x" gives 2012. Values
// above 9999 ("99999", "1e300") and below range give 0, while 9999 is kept.
TEST(Month, AStoredYearIsReadAsTheNumberItBeginsWith)
{
    const struct {
        const char* text;
        int year;
    } cases[] = {{"2012", 2012}, {"2030", 2030}, {" 2012x", 2012}, {"", 0}, {"abc", 0}, {"1e300", 0}, {"-1e300", 0},
                 {"99999", 0},   {"9999", 9999}, {"2012.9", 2012}};
    for (const auto& c : cases)
        EXPECT_EQ(communication::yearNumber(QString::fromUtf8(c.text)), c.year) << c.text;
}

// The list runs from the current year down to 2009. A numeric stored year is slotted in by
// descending order without duplication. A non-numeric one is appended last, and an empty one is
// left out.
TEST(Month, TheYearsShownHoldTheStoredYearInItsPlace)
{
    const struct {
        const char* stored;
        QStringList years;
    } cases[] = {
        {"2012", {u"2013"_s, u"2012"_s, u"2011"_s, u"2010"_s, u"2009"_s}},
        {"2030", {u"2030"_s, u"2013"_s, u"2012"_s, u"2011"_s, u"2010"_s, u"2009"_s}},
        {"2008", {u"2013"_s, u"2012"_s, u"2011"_s, u"2010"_s, u"2009"_s, u"2008"_s}},
        {"abc", {u"2013"_s, u"2012"_s, u"2011"_s, u"2010"_s, u"2009"_s, u"abc"_s}},
        {"", {u"2013"_s, u"2012"_s, u"2011"_s, u"2010"_s, u"2009"_s}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(communication::yearsShowing(2013, QString::fromUtf8(c.stored)), c.years) << c.stored;
    // With current year 2008 the range down to 2009 is empty, so only the stored year is listed.
    EXPECT_EQ(communication::yearsShowing(2008, u"2012"_s), QStringList{u"2012"_s});
}

// Months are 0-based: {7, 2011} is August 2011 at 20%, September 2011 gets the mixed heading, and
// October 2011 is 21%. September 2013 is still 21%, and October 2013 is 22%.
TEST(Month, TheOrdinaryRateColumnIsHeadedByThePeriod)
{
    const struct {
        int month, year;
        const char* heading;
    } cases[] = {{7, 2011, "Importo 20%"},  {8, 2011, "Imp.20/21%"},  {9, 2011, "Importo 21%"},
                 {0, 2012, "Importo 21%"},  {8, 2013, "Importo 21%"}, {9, 2013, "Importo 22%"},
                 {0, 2014, "Importo 22%"},  {5, 2010, "Importo 20%"}, {11, 2030, "Importo 22%"}};
    for (const auto& c : cases)
        EXPECT_EQ(communication::ordinaryRateHeading(c.month, c.year), QString::fromUtf8(c.heading))
            << c.month + 1 << "/" << c.year;
}

using RegistryReads = communicationtest::RegistryFixture;

// A 16-character code adds a person and an 11-digit code adds a company; the last two flags mark
// the second place as having ventilation.
TEST_F(RegistryReads, TaxpayersAndPlacesReadAsTheWindowsShowThem)
{
    const qint64 person = addTaxpayer(u"RSSMRA80A01H501U"_s, u"ROSSI"_s, u"MARIO"_s);
    const qint64 company = addTaxpayer(u"01234567890"_s, u"ALFA SPA"_s);
    const qint64 roma = addPlace(person, u"ROMA"_s, u"RM"_s, u"VIA ROMA 1"_s);
    const qint64 milano = addPlace(person, u"MILANO"_s, u"MI"_s, u"CORSO COMO 2"_s, false, true);

    // The result nests two tests: the outer one is false when the read failed, the inner one is
    // false when no taxpayer has that code.
    const auto rossi = communication::findTaxpayer(contrib, u"RSSMRA80A01H501U"_s);
    ASSERT_TRUE(rossi && *rossi);
    EXPECT_EQ((*rossi)->id, person);
    EXPECT_EQ((*rossi)->text, u"RSSMRA80A01H501U - ROSSI MARIO"_s);
    const auto nobody = communication::findTaxpayer(contrib, u"XXXXXX00X00X000X"_s);
    ASSERT_TRUE(nobody);
    EXPECT_FALSE(*nobody);

    const auto all = communication::allTaxpayers(contrib);
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 2u);
    // Sorting is by code, so the company's digit code comes before the person's letter code.
    EXPECT_EQ(all->at(0).text, u"01234567890 - ALFA SPA"_s) << "digits sort before letters";
    EXPECT_EQ(all->at(0).id, company);
    EXPECT_EQ(all->at(1).code, u"RSSMRA80A01H501U"_s);

    const auto places = communication::placesOf(contrib, person);
    ASSERT_TRUE(places);
    ASSERT_EQ(places->size(), 2u);
    EXPECT_EQ(places->at(0).id, roma);
    // Places are shown as "TOWN(PROV) - ADDRESS", with " (VENTILAZIONE)" added when that flag is
    // set.
    EXPECT_EQ(places->at(0).text, u"ROMA(RM) - VIA ROMA 1"_s);
    EXPECT_EQ(places->at(1).text, u"MILANO(MI) - CORSO COMO 2 (VENTILAZIONE)"_s);
    EXPECT_TRUE(communication::placesOf(contrib, company)->empty());
    EXPECT_EQ(*communication::placeHasVentilation(contrib, milano), true);
    EXPECT_EQ(*communication::placeHasVentilation(contrib, roma), false);
    // An unknown place id is a successful read that answers false, not a failure.
    const auto gone = communication::placeHasVentilation(contrib, 999);
    ASSERT_TRUE(gone);
    EXPECT_FALSE(*gone);

    // An empty registry is read, and holds no intermediary; one without its table cannot be read.
    EXPECT_EQ(*communication::intermediaryCodes(interm), QStringList());
    // Inserted Z first, but the codes come back in ascending order.
    exec(interm, u"INSERT INTO Intermediari VALUES ('ZZZZZZ00Z00Z000Z', '1'), ('AAAAAA00A00A000A', '2')"_s);
    EXPECT_EQ(*communication::intermediaryCodes(interm), (QStringList{u"AAAAAA00A00A000A"_s, u"ZZZZZZ00Z00Z000Z"_s}));
    ASSERT_TRUE(interm.execute(u"DROP TABLE Intermediari"_s));
    // With the table gone the read fails, and its failure carries SQLite's own error text.
    const auto unread = communication::intermediaryCodes(interm);
    ASSERT_FALSE(unread);
    EXPECT_EQ(unread.failure().message, u"no such table: Intermediari"_s);
}

// Damage in a table or its index makes SQLite refuse to read it: each read says that it failed,
// which is not a taxpayer, a place or an intermediary that is not there, nor a registry without
// any; and the user is told the file is damaged, with what to do.
TEST_F(RegistryReads, AReadOfADamagedRegistryFailsAndIsToldAsDamage)
{
    const qint64 person = addTaxpayer(u"RSSMRA80A01H501U"_s, u"ROSSI"_s, u"MARIO"_s);
    const qint64 roma = addPlace(person, u"ROMA"_s, u"RM"_s, u"VIA ROMA 1"_s);
    exec(interm, u"INSERT INTO Intermediari VALUES ('BNCGNN70B02F205X', '1')"_s);
    const QString contribFile = contrib.databaseFile();
    const QString intermFile = interm.databaseFile();
    // Common tail of both messages; each message starts with the registry's role and the file name
    // in guillemets.
    const QString damage =
        u" è danneggiato o non è quello scritto da Quorvel: SQLite non riesce a leggerlo («database disk image is "
        "malformed»). Rimettere al suo posto, accanto al programma, una copia integra del file."_s;
    const QString taxpayers = u"L'archivio dei contribuenti «"_s + QFileInfo(contribFile).fileName() + u'»' + damage;
    const QString intermediaries = u"L'archivio degli intermediari «"_s + QFileInfo(intermFile).fileName() + u'»' + damage;
    // The failure that a read gives, or nothing when it did not fail.
    const auto failureOf = [](const auto& read) {
        // A successful read maps to an empty optional, a failed one to its failure.
        return read ? std::optional<platform::DatabaseFailure>() : std::optional(read.failure());
    };
    using Failures = std::vector<std::optional<platform::DatabaseFailure>>;
    // Each case names the table, or the index SQLite builds for a unique constraint, whose root
    // page is damaged. It also says which registry that is and which reads must fail. For the
    // index, only the lookup by code is listed.
    const struct {
        const char* damaged;
        bool taxpayerRegistry;
        // Each read that must fail on that damage, with what it gave.
        std::function<Failures()> reads;
    } cases[] = {
        {"Contribuenti", true,
         [&] {
             return Failures{failureOf(communication::findTaxpayer(contrib, u"RSSMRA80A01H501U"_s)),
                             failureOf(communication::allTaxpayers(contrib))};
         }},
        {"sqlite_autoindex_Contribuenti_1", true,
         [&] { return Failures{failureOf(communication::findTaxpayer(contrib, u"RSSMRA80A01H501U"_s))}; }},
        {"Luoghi", true,
         [&] {
             return Failures{failureOf(communication::placesOf(contrib, person)),
                             failureOf(communication::placeHasVentilation(contrib, roma))};
         }},
        {"Intermediari", false, [&] { return Failures{failureOf(communication::intermediaryCodes(interm))}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damaged);
        platform::Database& db = c.taxpayerRegistry ? contrib : interm;
        const QString file = db.databaseFile();
        // The undamaged bytes are kept so that the file can be restored before the next case.
        const QByteArray sound = testsupport::bytesOf(file);
        testsupport::damageRootPage(file, QString::fromLatin1(c.damaged));
        // Each failure is told from what its read gave, whatever the connection read after it.
        for (const std::optional<platform::DatabaseFailure>& failure : c.reads()) {
            ASSERT_TRUE(failure);
            // The message depends only on the failure and on the file's role, which picks the
            // opening words.
            EXPECT_EQ(files::readFailureMessage(*failure, c.taxpayerRegistry ? files::FileRole::TaxpayerRegistry
                                                                             : files::FileRole::IntermediaryRegistry),
                      c.taxpayerRegistry ? taxpayers : intermediaries);
        }
        // The sound copy put back: the same connection reads it again.
        ASSERT_TRUE(testsupport::writeBytes(file, sound));
        // Both registries are read back after the restore on the connections already open, without
        // reopening them.
        const auto rossi = communication::findTaxpayer(contrib, u"RSSMRA80A01H501U"_s);
        EXPECT_TRUE(rossi && *rossi);
        EXPECT_EQ(*communication::intermediaryCodes(interm), QStringList{u"BNCGNN70B02F205X"_s});
    }
}

} // namespace
