/*
 * Tests checkTaxpayer's order of checks, its messages and the fields it empties, then
 * TaxpayerStore inserts and updates against a temporary SQLite file, then how the taxpayer and
 * intermediary stores behave when a table or index is damaged, or when another connection deletes
 * or locks a record. Each check case copies validPerson or validCompany and makes one small change
 * to it. The save tests share a fixture that gives each test a fresh database file. They compare
 * the dump seen by the writing connection with the dump seen by a second connection, which sees
 * only committed data. The damage and lock tests describe each registry through a struct of
 * function pointers, so one loop drives both stores.
 */
#include "TaxpayerTestData.h"

#include "communication/ArchiveCheck.h"
#include "platform/Database.h"
#include "registries/IntermediaryStore.h"
#include "registries/RegistrySchema.h"
#include "registries/TaxpayerStore.h"
#include "support/DatabaseRows.h"
#include "support/TestSupport.h"

#include <functional>
#include <map>
#include <optional>

#include <gtest/gtest.h>

using namespace taxpayertest;

namespace {

// How a change ended: the store's outcome, or nothing when the read it needed failed.
template <class Outcome>
std::optional<Outcome> outcomeOf(const platform::Result<Outcome>& change)
{
    // Collapses a Result to its outcome so one optional can be compared against an expected enum
    // value; a failed Result becomes nullopt, which equals no outcome.
    return change ? std::optional(*change) : std::nullopt;
}

// Inserts and taxpayer updates return the row id beside the outcome; only the outcome is kept. As
// a non-template exact match, this overload is chosen over the template for these results.
std::optional<SaveOutcome> outcomeOf(const platform::Result<TaxpayerStore::SaveResult>& change)
{
    return change ? std::optional(change->outcome) : std::nullopt;
}

// The lengths here are the ones the checks accept for a person (16) and a company (11), so the "15
// characters" and "12 characters" cases below really sit one character off.
TEST(TaxpayerCodes, TestCodesAreValid)
{
    EXPECT_EQ(personCode().size(), 16);
    EXPECT_EQ(otherPersonCode().size(), 16);
    EXPECT_EQ(companyCode().size(), 11);
    EXPECT_EQ(otherCompanyCode().size(), 11);
}

// --- Checks ----------------------------------------------------------------------------------

struct CheckCase {
    // Printed with a failing expectation so the loop shows which case broke.
    const char* what;
    // Builds a fresh record for each case, so no case inherits another's changes.
    std::function<TaxpayerRecord()> make;
    // The exact result expected from checkTaxpayer; an empty QString means the record passes.
    QString message;
};

// Appends the 1-based row number, e.g. rigo(address, 2) ends in "al rigo 2" and refers to
// luoghi[1].
QString rigo(const char* text, int n) { return QString::fromUtf8(text) + QString::number(n); }

TEST(TaxpayerChecks, FirstFailingCheckGivesItsExactMessage)
{
    const QString codeError = QStringLiteral("Errore nel Codice Fiscale");
    const QString personError = QStringLiteral("Errore nei dati anagrafici");
    const QString dateError = QStringLiteral("Errore nella data di nascita");
    const QString companyError = QStringLiteral("Errore nei dati societari");
    const char* province = "Non è stata indicata la provincia della CCIAA dell'attività al rigo ";
    const char* rea = "Non è stato indicato il numero e/o il progressivo REA dell'attività al rigo ";
    const char* provisional = "Non è stato indicato il numero provvisorio CCIAA dell'attività al rigo ";
    const char* address = "Non sono stati indicati i dati completi dell'indirizzo dell'attività al rigo ";

    // Turns a change into a maker: each call copies a valid person, applies the change and returns
    // it. The change is captured by value because the maker outlives this call.
    auto person = [](std::function<void(TaxpayerRecord&)> change) {
        return [change] { TaxpayerRecord r = validPerson(); change(r); return r; };
    };
    auto company = [](std::function<void(TaxpayerRecord&)> change) {
        return [change] { TaxpayerRecord r = validCompany(); change(r); return r; };
    };

    // Several cases carry more than one fault and pin the order of the checks. "code before
    // everything else" also empties the surname and places but still reports the code. "person
    // data before date" has an impossible date, yet the missing province wins. Among the places,
    // the lowest failing row is reported.
    const std::vector<CheckCase> cases = {
        {"valid person", person([](TaxpayerRecord&) {}), QString()},
        {"valid company", company([](TaxpayerRecord&) {}), QString()},
        {"empty code", person([](TaxpayerRecord& r) { r.codFisc.clear(); }), codeError},
        {"15 characters", person([](TaxpayerRecord& r) { r.codFisc.chop(1); }), codeError},
        {"wrong check letter", person([](TaxpayerRecord& r) { r.codFisc[15] = r.codFisc[15] == u'A' ? u'B' : u'A'; }), codeError},
        {"wrong check digit", company([](TaxpayerRecord& r) { r.codFisc[10] = r.codFisc[10] == u'0' ? u'1' : u'0'; }), codeError},
        {"letter in a company code", company([](TaxpayerRecord& r) { r.codFisc[3] = u'A'; }), codeError},
        {"12 characters", company([](TaxpayerRecord& r) { r.codFisc += u'0'; }), codeError},
        {"code before everything else", person([](TaxpayerRecord& r) { r.codFisc.chop(1); r.cognome.clear(); r.luoghi.clear(); }), codeError},
        {"no surname", person([](TaxpayerRecord& r) { r.cognome.clear(); }), personError},
        {"no name", person([](TaxpayerRecord& r) { r.nome.clear(); }), personError},
        {"sex on the blank row", person([](TaxpayerRecord& r) { r.sessoRow = 0; r.sesso.clear(); }), personError},
        {"no sex row at all", person([](TaxpayerRecord& r) { r.sessoRow = -1; r.sesso.clear(); }), personError},
        {"no date", person([](TaxpayerRecord& r) { r.dataNascita.clear(); }), personError},
        {"no municipality", person([](TaxpayerRecord& r) { r.comunePF.clear(); }), personError},
        {"no province", person([](TaxpayerRecord& r) { r.provPF.clear(); }), personError},
        {"blank is not empty", person([](TaxpayerRecord& r) { r.nome = QStringLiteral(" "); }), QString()},
        {"person data before date", person([](TaxpayerRecord& r) { r.provPF.clear(); r.dataNascita = QStringLiteral("99/99/9999"); }), personError},
        {"31 February", person([](TaxpayerRecord& r) { r.dataNascita = QStringLiteral("31/02/1980"); }), dateError},
        {"month 13", person([](TaxpayerRecord& r) { r.dataNascita = QStringLiteral("01/13/1980"); }), dateError},
        {"half-typed date", person([](TaxpayerRecord& r) { r.dataNascita = QStringLiteral("12/05/19"); }), dateError},
        {"real date shorter than 10", person([](TaxpayerRecord& r) { r.dataNascita = QStringLiteral("1/2/1980"); }), dateError},
        {"29 February of a leap year", person([](TaxpayerRecord& r) { r.dataNascita = QStringLiteral("29/02/1980"); }), QString()},
        {"person ignores company data", person([](TaxpayerRecord& r) { r.denominazione.clear(); }), QString()},
        {"no company name", company([](TaxpayerRecord& r) { r.denominazione.clear(); }), companyError},
        {"no office municipality", company([](TaxpayerRecord& r) { r.comunePNF.clear(); }), companyError},
        {"no office province", company([](TaxpayerRecord& r) { r.provPNF.clear(); }), companyError},
        {"company ignores person data", company([](TaxpayerRecord& r) { r.dataNascita = QStringLiteral("31/02/1980"); }), QString()},
        {"one place", company([](TaxpayerRecord& r) { r.luoghi.pop_back(); }), QStringLiteral("Indicare almeno due luoghi di attività")},
        {"no place", person([](TaxpayerRecord& r) { r.luoghi.clear(); }), QStringLiteral("Indicare almeno due luoghi di attività")},
        {"CCIAA province of one letter", company([](TaxpayerRecord& r) { r.luoghi[1].provCCIAA = QStringLiteral("M"); }), rigo(province, 2)},
        {"REA without progressive", company([](TaxpayerRecord& r) { r.luoghi[0].progrREA.clear(); }), rigo(rea, 1)},
        {"REA without number", company([](TaxpayerRecord& r) { r.luoghi.push_back(reaPlace()); r.luoghi[2].numREA.clear(); }), rigo(rea, 3)},
        {"provisional number missing", company([](TaxpayerRecord& r) { r.luoghi[1].numProvCCIAA.clear(); r.luoghi[1].numREA = QStringLiteral("5"); }), rigo(provisional, 2)},
        {"no municipality of place", company([](TaxpayerRecord& r) { r.luoghi[0].comune.clear(); }), rigo(address, 1)},
        {"no province of place", company([](TaxpayerRecord& r) { r.luoghi[1].prov.clear(); }), rigo(address, 2)},
        {"no address of place", company([](TaxpayerRecord& r) { r.luoghi[1].indirizzo.clear(); }), rigo(address, 2)},
        {"CCIAA province before REA", company([](TaxpayerRecord& r) { r.luoghi[0].provCCIAA.clear(); r.luoghi[0].numREA.clear(); }), rigo(province, 1)},
        {"first failing row wins", company([](TaxpayerRecord& r) { r.luoghi[0].indirizzo.clear(); r.luoghi[1].provCCIAA.clear(); }), rigo(address, 1)},
        {"ten rows, the tenth failing", company([](TaxpayerRecord& r) { while (r.luoghi.size() < 10) r.luoghi.push_back(reaPlace()); r.luoghi[9].prov.clear(); }), rigo(address, 10)},
    };
    // EXPECT_EQ records a failure and carries on, so every case runs even after one fails.
    for (const CheckCase& c : cases) {
        // checkTaxpayer may change the record it is given (see the next tests), so each case
        // checks its own local copy.
        TaxpayerRecord r = c.make();
        EXPECT_EQ(checkTaxpayer(r), c.message) << c.what;
    }
}

// The other kind's fields are emptied only after the code and the kind's own data pass. This
// happens even when a later check, here the count of places, still fails.
TEST(TaxpayerChecks, TheOtherKindsFieldsAreEmptiedOnceTheDataChecksPass)
{
    // A company whose person fields still hold text typed for an earlier code.
    TaxpayerRecord company = validCompany();
    const TaxpayerRecord person = validPerson();
    company.cognome = person.cognome;
    company.nome = person.nome;
    // A nonzero sex row with text; after the check it must be back to 0 and empty.
    company.sessoRow = 2;
    company.sesso = QStringLiteral("F");
    company.dataNascita = person.dataNascita;
    company.comunePF = person.comunePF;
    company.provPF = person.provPF;
    company.luoghi.pop_back(); // fails later, on the number of places
    EXPECT_EQ(checkTaxpayer(company), QStringLiteral("Indicare almeno due luoghi di attività"));
    EXPECT_EQ(company.cognome, QString());
    EXPECT_EQ(company.nome, QString());
    EXPECT_EQ(company.sessoRow, 0);
    EXPECT_EQ(company.sesso, QString());
    EXPECT_EQ(company.dataNascita, QString());
    EXPECT_EQ(company.comunePF, QString());
    EXPECT_EQ(company.provPF, QString());
    // The company's own fields are not touched by the emptying.
    EXPECT_EQ(company.denominazione, QStringLiteral("ALFA S.P.A."));

    // The mirror case: a person that passes every check loses the company fields and keeps its
    // own.
    TaxpayerRecord someone = validPerson();
    someone.denominazione = QStringLiteral("X");
    someone.comunePNF = QStringLiteral("Y");
    someone.provPNF = QStringLiteral("ZZ");
    EXPECT_EQ(checkTaxpayer(someone), QString());
    // One comparison of the concatenation shows that all three company fields are empty.
    EXPECT_EQ(someone.denominazione + someone.comunePNF + someone.provPNF, QString());
    EXPECT_EQ(someone.cognome, QStringLiteral("ROSSI"));
    EXPECT_EQ(someone.sesso, QStringLiteral("M"));

    // A refused code or person data empty nothing.
    TaxpayerRecord badCode = validCompany();
    // A company code one character short fails the first check, so the stray surname survives.
    badCode.codFisc.chop(1);
    badCode.cognome = QStringLiteral("KEPT");
    checkTaxpayer(badCode);
    EXPECT_EQ(badCode.cognome, QStringLiteral("KEPT"));
    // A person failing on its own data (no name) keeps the stray company name.
    TaxpayerRecord badPerson = validPerson();
    badPerson.nome.clear();
    badPerson.denominazione = QStringLiteral("KEPT");
    checkTaxpayer(badPerson);
    EXPECT_EQ(badPerson.denominazione, QStringLiteral("KEPT"));
}

// Within the places, each row's cells that do not apply are emptied before that row's later
// checks. Checking stops at the first failing row, so rows after it keep whatever was typed.
TEST(TaxpayerChecks, CellsThatDoNotApplyAreEmptiedRowByRowUpToTheFailure)
{
    TaxpayerRecord r = validCompany();
    r.luoghi[0].numProvCCIAA = QStringLiteral("TYPED"); // REA ticked: provisional number goes
    r.luoghi[1].numREA = QStringLiteral("9");           // not ticked: REA number and progressive go
    r.luoghi[1].progrREA = QStringLiteral("3");
    r.luoghi[1].indirizzo.clear(); // fails on its address, after its own cells are emptied
    // A third row whose provisional number would be emptied if it were reached; row 2 fails first.
    TaxpayerPlace third = reaPlace();
    third.numProvCCIAA = QStringLiteral("UNTOUCHED");
    r.luoghi.push_back(third);

    EXPECT_EQ(checkTaxpayer(r),
              QStringLiteral("Non sono stati indicati i dati completi dell'indirizzo dell'attività al rigo 2"));
    EXPECT_EQ(r.luoghi[0].numProvCCIAA, QString());
    // The ticked row keeps its REA number; only its provisional cell is emptied.
    EXPECT_EQ(r.luoghi[0].numREA, QStringLiteral("123456"));
    EXPECT_EQ(r.luoghi[1].numREA, QString());
    EXPECT_EQ(r.luoghi[1].progrREA, QString());
    // Row 2 is not ticked, so its provisional number is the cell that applies and stays.
    EXPECT_EQ(r.luoghi[1].numProvCCIAA, QStringLiteral("PROV77"));
    EXPECT_EQ(r.luoghi[2].numProvCCIAA, QStringLiteral("UNTOUCHED")) << "rows below the failure are not looked at";

    // A row failing on its REA data keeps its cells; the rows above are emptied.
    TaxpayerRecord s = validCompany();
    s.luoghi[0].numProvCCIAA = QStringLiteral("TYPED");
    // Row 2 is now ticked, with a number but no progressive, so it fails its REA check.
    s.luoghi[1].assIdREA = true;
    s.luoghi[1].numREA = QStringLiteral("7");
    EXPECT_EQ(checkTaxpayer(s),
              QStringLiteral("Non è stato indicato il numero e/o il progressivo REA dell'attività al rigo 2"));
    EXPECT_EQ(s.luoghi[0].numProvCCIAA, QString());
    EXPECT_EQ(s.luoghi[1].numProvCCIAA, QStringLiteral("PROV77"));
}

// --- Saving ----------------------------------------------------------------------------------

class TaxpayerSaveTest : public ::testing::Test {
protected:
    // Each test gets an empty file in its own temporary folder with the registry tables created,
    // so taxpayer ids and place row numbers start from 1 in every test.
    void SetUp() override
    {
        db.setDatabaseFile(folder.file(QStringLiteral("Contribuenti.rsd")));
        ASSERT_TRUE(db.createDatabaseFile());
        createRegistryTables(db);
    }

    // Makes every insert of a place in `comune` fail.
    void failPlacesIn(const QString& comune)
    {
        // The trigger aborts any insert into Luoghi whose Comune matches, so a save fails partway
        // through writing places. The name is spliced into the SQL text, so callers pass plain
        // words without quotes.
        ASSERT_TRUE(db.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Luoghi WHEN NEW.Comune = '")
                               + comune + QStringLiteral("' BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    }

    // What another connection sees: only committed data.
    QStringList committed()
    {
        // A second connection to the same file: changes left uncommitted on db are invisible here.
        // Comparing this dump with db's own tells a rolled-back write from one only left pending.
        platform::Database other(db.databaseFile());
        other.connect();
        return dump(other);
    }

    // Declared before db, so db is destroyed first and its connection closes before the folder
    // goes.
    testsupport::TempFolder folder;
    platform::Database db;
};

TEST_F(TaxpayerSaveTest, NewTaxpayerIsWrittenWithItsPlacesInGridOrder)
{
    TaxpayerRecord r = validPerson();
    // The record passes the checks first, so insert receives what checkTaxpayer has accepted and
    // emptied.
    ASSERT_EQ(checkTaxpayer(r), QString());
    const platform::Result<TaxpayerStore::SaveResult> inserted = TaxpayerStore::insert(db, r);
    ASSERT_TRUE(inserted) << inserted.failure().message.toStdString();
    const TaxpayerStore::SaveResult& saved = *inserted;
    ASSERT_EQ(saved.outcome, SaveOutcome::Saved);

    const QString id = QString::number(saved.id);
    // The dump lists the taxpayer line first, then one line per place, numbered in insertion order
    // and pointing at the taxpayer's id.
    EXPECT_EQ(committed(), (QStringList{QStringLiteral("C ") + id + QLatin1Char('|') + personCode()
                                            + QStringLiteral("|ROSSI|MARIO|M|10/12/1985|CANTÙ|CO|||"),
                                        QStringLiteral("L 1|") + id, QStringLiteral("L 2|") + id}));
    // Places are stored in grid order: the REA row first, the row with the provisional number
    // second.
    EXPECT_EQ(placesOf(db, saved.id),
              (QStringList{id + QStringLiteral("|RM|123456|1|True||ROMA|RM|VIA ROMA 1|False|True"),
                           id + QStringLiteral("|MI|||False|PROV77|MILANO|MI|CORSO COMO 2|True|False")}));

    // Reading back by code gives the same id, the sex and the place flags as booleans.
    const std::optional<StoredTaxpayer> loaded = loadedTaxpayer(db, personCode());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->id, saved.id);
    EXPECT_EQ(loaded->record.sesso, QStringLiteral("M"));
    ASSERT_EQ(loaded->record.luoghi.size(), 2u);
    EXPECT_TRUE(loaded->record.luoghi[0].assIdREA && loaded->record.luoghi[0].ventilaz);
    EXPECT_TRUE(loaded->record.luoghi[1].eccez && !loaded->record.luoghi[1].assIdREA);
    // A code never stored reads as nothing, not as a failed read.
    EXPECT_FALSE(loadedTaxpayer(db, companyCode()));
}

TEST_F(TaxpayerSaveTest, DuplicateCodeIsRefusedAndTheRegistryUnchanged)
{
    seed(db, validCompany());
    const QStringList before = committed();
    TaxpayerRecord again = validCompany();
    again.denominazione = QStringLiteral("BETA");
    // The same code under another name: insert answers Refused as an outcome rather than failing
    // the Result.
    EXPECT_EQ(outcomeOf(TaxpayerStore::insert(db, again)), SaveOutcome::Refused);
    // Neither connection sees a change, so nothing is left pending either.
    EXPECT_EQ(dump(db), before);
    EXPECT_EQ(committed(), before);
}

TEST_F(TaxpayerSaveTest, UpdateKeepsTheRowIdWhenTheCodeChangesAndReplacesThePlaces)
{
    // A second taxpayer whose place rows show that the update touches only its own places.
    const qint64 id = seed(db, validCompany());
    const qint64 other = seed(db, validPerson());
    TaxpayerRecord changed = validCompany();
    changed.codFisc = otherCompanyCode();
    changed.denominazione = QStringLiteral("ALFA NUOVA");
    changed.luoghi = {provisionalPlace(QStringLiteral("PAVIA")), reaPlace(QStringLiteral("LODI")),
                      reaPlace(QStringLiteral("COMO"))};

    // The record is found by its old code, and the new code is written into the same row.
    const platform::Result<TaxpayerStore::SaveResult> updated = TaxpayerStore::update(db, companyCode(), changed);
    ASSERT_TRUE(updated) << updated.failure().message.toStdString();
    const TaxpayerStore::SaveResult& saved = *updated;
    ASSERT_EQ(saved.outcome, SaveOutcome::Saved);
    EXPECT_EQ(saved.id, id);
    const std::optional<StoredTaxpayer> loaded = loadedTaxpayer(db, otherCompanyCode());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->id, id);
    EXPECT_EQ(loaded->record.denominazione, QStringLiteral("ALFA NUOVA"));
    EXPECT_FALSE(loadedTaxpayer(db, companyCode()));
    QStringList comuni;
    for (const TaxpayerPlace& p : loaded->record.luoghi)
        comuni << p.comune;
    EXPECT_EQ(comuni, (QStringList{QStringLiteral("PAVIA"), QStringLiteral("LODI"), QStringLiteral("COMO")}));
    // The old place rows 1 and 2 are gone, new rows follow the other taxpayer's, which stay.
    const QString me = QString::number(id);
    const QString them = QString::number(other);
    // Drops the two taxpayer lines, which the dump lists first, leaving only the place lines.
    const QStringList placeRows = committed().mid(2);
    // Old places 1 and 2 are deleted. The three new ones take 5 to 7, after the other taxpayer's 3
    // and 4.
    EXPECT_EQ(placeRows, (QStringList{QStringLiteral("L 3|") + them, QStringLiteral("L 4|") + them,
                                      QStringLiteral("L 5|") + me, QStringLiteral("L 6|") + me,
                                      QStringLiteral("L 7|") + me}));
}

TEST_F(TaxpayerSaveTest, UpdateToAnotherTaxpayersCodeIsRefusedAndChangesNothing)
{
    // The person gets id 1 and the company id 2, so placesOf(db, 2) reads the company's places.
    seed(db, validPerson());
    seed(db, validCompany());
    const QStringList before = committed();
    const QStringList places = placesOf(db, 2);
    TaxpayerRecord changed = validCompany();
    changed.codFisc = personCode();
    // Moving the company onto the person's code collides with another row; the update is refused.
    EXPECT_EQ(outcomeOf(TaxpayerStore::update(db, companyCode(), changed)), SaveOutcome::Refused);
    EXPECT_EQ(dump(db), before);
    EXPECT_EQ(placesOf(db, 2), places);
}

TEST_F(TaxpayerSaveTest, UpdateOfATaxpayerNoLongerThereWritesNothing)
{
    seed(db, validPerson());
    const QStringList before = committed();
    // Only the person is stored, so updating the company code answers Gone, not Refused, and
    // writes nothing.
    EXPECT_EQ(outcomeOf(TaxpayerStore::update(db, companyCode(), validCompany())), SaveOutcome::Gone);
    EXPECT_EQ(dump(db), before);
}

TEST_F(TaxpayerSaveTest, AFailingPlaceInsertLeavesTheOldPlacesIntact)
{
    const qint64 id = seed(db, validCompany());
    const QStringList before = committed();
    const QStringList oldPlaces = placesOf(db, id);
    // The second new place hits the trigger, so the update fails partway through its places. The
    // whole change must roll back, the old name and old places included.
    failPlacesIn(QStringLiteral("BOOM"));

    TaxpayerRecord changed = validCompany();
    changed.denominazione = QStringLiteral("CHANGED");
    changed.luoghi = {reaPlace(QStringLiteral("FIRST")), reaPlace(QStringLiteral("BOOM"))};
    EXPECT_EQ(outcomeOf(TaxpayerStore::update(db, companyCode(), changed)), SaveOutcome::Refused);
    EXPECT_EQ(dump(db), before);
    EXPECT_EQ(committed(), before);
    EXPECT_EQ(placesOf(db, id), oldPlaces);

    // The connection is usable afterwards, and a later save goes through whole.
    changed.luoghi[1] = reaPlace(QStringLiteral("SECOND"));
    EXPECT_EQ(outcomeOf(TaxpayerStore::update(db, companyCode(), changed)), SaveOutcome::Saved);
    // A fresh connection shows that the second save was committed, not merely visible to db.
    platform::Database other(db.databaseFile());
    ASSERT_TRUE(other.connect());
    EXPECT_EQ(placesOf(other, id).size(), 2);
}

TEST_F(TaxpayerSaveTest, ANewTaxpayerWhosePlaceFailsIsNotWrittenAtAll)
{
    // A new taxpayer whose second place fails: the taxpayer row and its first place must both be
    // rolled back.
    failPlacesIn(QStringLiteral("BOOM"));
    TaxpayerRecord r = validPerson();
    r.luoghi[1].comune = QStringLiteral("BOOM");
    EXPECT_EQ(outcomeOf(TaxpayerStore::insert(db, r)), SaveOutcome::Refused);
    EXPECT_EQ(dump(db), QStringList());
    EXPECT_EQ(committed(), QStringList());
}

// --- A registry that cannot be read ----------------------------------------------------------

// How a read for one record ended.
enum class Read { Found, None, Failed };

template <class T>
Read readOf(const platform::Result<std::optional<T>>& lookup)
{
    // A failed Result means the read failed; otherwise the optional tells whether the record was
    // there.
    return !lookup ? Read::Failed : *lookup ? Read::Found : Read::None;
}

// One registry file seen through its store: two records, `code` one of them, `missing` in none.
struct RegistryUnderTest {
    QString file;
    QString table; // the table of its records
    // Selects the expected damage message and is passed to readFailureMessage.
    files::FileRole role;
    QString code;
    QString missing;
    // Creates the tables in an empty file and stores the two records.
    void (*fill)(platform::Database&);
    // How many rows the list reads; nothing when it cannot be read.
    std::optional<size_t> (*listed)(platform::Database&);
    Read (*load)(platform::Database&, const QString&);
    // The changes: the store's outcome, or the failure of the read the change needed.
    platform::Result<SaveOutcome> (*update)(platform::Database&, const QString&);
    platform::Result<RemoveOutcome> (*remove)(platform::Database&, const QString&);
};

// The row count of a list read, or nothing when the read failed.
std::optional<size_t> countOf(const platform::Result<std::vector<RegistryRow>>& rows)
{
    return rows ? std::optional(rows->size()) : std::nullopt;
}

RegistryUnderTest taxpayerRegistry()
{
    // Stores companyCode and personCode; otherCompanyCode is never stored, so it is the missing
    // one.
    return {QStringLiteral("Contribuenti.rsd"), QStringLiteral("Contribuenti"), files::FileRole::TaxpayerRegistry,
            companyCode(), otherCompanyCode(),
            [](platform::Database& db) {
                createRegistryTables(db);
                seed(db, validCompany());
                seed(db, validPerson());
            },
            [](platform::Database& db) { return countOf(TaxpayerStore::rows(db)); },
            [](platform::Database& db, const QString& code) { return readOf(TaxpayerStore::load(db, code)); },
            [](platform::Database& db, const QString& code) {
                TaxpayerRecord changed = validCompany();
                changed.denominazione = QStringLiteral("CAMBIATA");
                const platform::Result<TaxpayerStore::SaveResult> updated = TaxpayerStore::update(db, code, changed);
                // Keeps only the outcome; a failure passes through unchanged, so callers still see
                // the read that failed.
                return updated ? platform::Result<SaveOutcome>(updated->outcome) : updated.failure();
            },
            [](platform::Database& db, const QString& code) { return TaxpayerStore::remove(db, code); }};
}

RegistryUnderTest intermediaryRegistry()
{
    return {QStringLiteral("Intermediari.rsd"), QStringLiteral("Intermediari"), files::FileRole::IntermediaryRegistry,
            companyCode(), otherCompanyCode(),
            [](platform::Database& db) {
                for (const QString& statement : RegistrySchema::intermediaryTables())
                    testsupport::exec(db, statement);
                // Two rows keyed by companyCode and personCode, leaving otherCompanyCode missing.
                testsupport::exec(db, QStringLiteral("INSERT INTO Intermediari VALUES (?, '1'), (?, '2')"),
                                  {companyCode(), personCode()});
            },
            [](platform::Database& db) { return countOf(IntermediaryStore::rows(db)); },
            [](platform::Database& db, const QString& code) { return readOf(IntermediaryStore::load(db, code)); },
            [](platform::Database& db, const QString& code) {
                // Keeps the code and writes a new second value, so the change only needs the
                // record to exist.
                return IntermediaryStore::update(db, code, {code, QStringLiteral("99")});
            },
            [](platform::Database& db, const QString& code) { return IntermediaryStore::remove(db, code); }};
}

// A table or an index of a registry that SQLite finds damaged fails each read that needs it, and
// each change that must first read the record: never an empty registry, a record that is not
// there or a taxpayer without places. Nothing is written, and the connection keeps the error to
// tell it as damage.
TEST(RegistryStoreReadsTest, ADamagedTableOrIndexFailsEveryReadThatNeedsItAndWritesNothing)
{
    // For each case: the registry, the table or index to damage, and the expected results
    // afterwards. A nullopt means the read fails; an outcome means the call returned one.
    const struct {
        RegistryUnderTest (*registry)();
        const char* damaged;
        std::optional<size_t> listed;
        std::optional<SaveOutcome> updated;   // nothing: the read the change needs fails
        std::optional<RemoveOutcome> removed;
    } cases[] = {
        {taxpayerRegistry, "Contribuenti", std::nullopt, std::nullopt, std::nullopt},
        {taxpayerRegistry, "sqlite_autoindex_Contribuenti_1", std::nullopt, std::nullopt, std::nullopt},
        // The taxpayer is read, its places are not: the change fails on them and is rolled back.
        {taxpayerRegistry, "Luoghi", 2u, SaveOutcome::Refused, RemoveOutcome::Refused},
        {intermediaryRegistry, "Intermediari", std::nullopt, std::nullopt, std::nullopt},
        {intermediaryRegistry, "sqlite_autoindex_Intermediari_1", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damaged);
        const RegistryUnderTest registry = c.registry();
        testsupport::TempFolder folder;
        platform::Database db(folder.file(registry.file));
        ASSERT_TRUE(db.createDatabaseFile());
        registry.fill(db);
        // Sound, the registry tells a missing record from a failed read.
        EXPECT_EQ(registry.listed(db), 2u);
        EXPECT_EQ(registry.load(db, registry.code), Read::Found);
        EXPECT_EQ(registry.load(db, registry.missing), Read::None);
        EXPECT_EQ(outcomeOf(registry.update(db, registry.missing)), SaveOutcome::Gone);
        EXPECT_EQ(outcomeOf(registry.remove(db, registry.missing)), RemoveOutcome::Gone);

        // Damages the root page of the named table or index, then snapshots every file in the
        // folder. The snapshot lets the test prove that no later call writes a byte or leaves a
        // new file.
        testsupport::damageRootPage(db.databaseFile(), QString::fromLatin1(c.damaged));
        const std::map<QString, QByteArray> damaged = testsupport::regularFilesIn(folder.path());
        // The exact message expected for the user, chosen by the registry's role.
        const QString told = (registry.role == files::FileRole::TaxpayerRegistry
                                  ? QStringLiteral("L'archivio dei contribuenti «Contribuenti.rsd»")
                                  : QStringLiteral("L'archivio degli intermediari «Intermediari.rsd»"))
            + QStringLiteral(" è danneggiato o non è quello scritto da Quorvel: SQLite non riesce a leggerlo («database "
                             "disk image is malformed»). Rimettere al suo posto, accanto al programma, una copia "
                             "integra del file.");
        // Reads the last error kept on the connection and checks that it is reported as damage.
        const auto toldAsDamage = [&](const char* after) {
            EXPECT_EQ(files::readFailureMessage(db, registry.role), told) << after;
        };
        // A change whose read failed carries that failure; one refused leaves it on the connection.
        const auto changeToldAsDamage = [&](const auto& change, const char* after) {
            // A change that returned an outcome, as the Luoghi case does with Refused, left its
            // error on the connection; otherwise the failure travels inside the Result.
            if (change)
                toldAsDamage(after);
            else
                EXPECT_EQ(files::readFailureMessage(change.failure(), registry.role), told) << after;
        };

        EXPECT_EQ(registry.listed(db), c.listed);
        // When the list still reads (only Luoghi damaged), there is no list error to check.
        if (!c.listed)
            toldAsDamage("rows");
        EXPECT_EQ(registry.load(db, registry.code), Read::Failed);
        toldAsDamage("load");
        const platform::Result<SaveOutcome> updated = registry.update(db, registry.code);
        EXPECT_EQ(outcomeOf(updated), c.updated);
        changeToldAsDamage(updated, "update");
        const platform::Result<RemoveOutcome> removed = registry.remove(db, registry.code);
        EXPECT_EQ(outcomeOf(removed), c.removed);
        changeToldAsDamage(removed, "remove");
        // Compares names and full contents, so a changed byte or an added file both fail.
        EXPECT_TRUE(testsupport::regularFilesIn(folder.path()) == damaged) << "a byte of the folder changed";
    }
}

// A record that another program deleted after it was read is gone for the change: nothing is
// written, not a place of a deleted taxpayer either, and the write lock that the change took to
// look for it is let go at once. A registry another program holds locked writes nothing either.
TEST(RegistryStoreReadsTest, ARecordDeletedByAnotherProgramIsGoneAndNothingIsWritten)
{
    // Both registries go through the same steps.
    for (RegistryUnderTest (*make)() : {taxpayerRegistry, intermediaryRegistry}) {
        const RegistryUnderTest registry = make();
        SCOPED_TRACE(registry.file.toStdString());
        testsupport::TempFolder folder;
        platform::Database db(folder.file(registry.file));
        ASSERT_TRUE(db.createDatabaseFile());
        registry.fill(db);
        ASSERT_EQ(registry.load(db, registry.code), Read::Found); // as its form opens it

        // A second connection plays the other program.
        platform::Database other(db.databaseFile());
        ASSERT_TRUE(other.connect());
        // The record's own row only, as a user's DELETE takes it: a taxpayer's places stay behind.
        testsupport::exec(other, QStringLiteral("DELETE FROM ") + registry.table + QStringLiteral(" WHERE CodFisc=?"),
                          {registry.code});
        const std::map<QString, QByteArray> deleted = testsupport::regularFilesIn(folder.path());

        // The deleted record is Gone for the update, and db is left without an error.
        EXPECT_EQ(outcomeOf(registry.update(db, registry.code)), SaveOutcome::Gone);
        EXPECT_FALSE(db.error()) << db.errorMessage().toStdString();
        EXPECT_TRUE(testsupport::regularFilesIn(folder.path()) == deleted) << "a byte of the folder changed";
        // beginImmediate on the other connection succeeds only if db no longer holds a write
        // transaction.
        EXPECT_TRUE(other.beginImmediate()) << "the lock is still held: " << other.errorMessage().toStdString();
        EXPECT_TRUE(other.rollback());
        // Nothing is left pending on the connection either: the next change takes the lock again.
        EXPECT_EQ(outcomeOf(registry.update(db, registry.code)), SaveOutcome::Gone);

        // The other program now holding the registry whole: without the lock the record cannot be
        // looked at, which is told as the read it stops (SQLite's answer), not as a code taken.
        ASSERT_TRUE(other.execute(QStringLiteral("BEGIN EXCLUSIVE")));
        const platform::Result<SaveOutcome> locked = registry.update(db, registry.code);
        ASSERT_FALSE(locked);
        EXPECT_EQ(locked.failure().code, 5); // SQLITE_BUSY
        EXPECT_EQ(locked.failure().message, QStringLiteral("database is locked"));
        // Releases the exclusive lock; the folder must still match the snapshot taken after the
        // deletion.
        EXPECT_TRUE(other.rollback());
        EXPECT_TRUE(testsupport::regularFilesIn(folder.path()) == deleted) << "a byte of the folder changed";
    }
}

} // namespace
