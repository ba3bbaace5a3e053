#include "export/DaysByPlace.h"

#include "ExportFixture.h"
#include "TestSupport.h"
#include "support/DatabaseRows.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;
using exporttest::Databases;
using telematic::DayRow;
using telematic::DaysByPlace;

namespace {

class exportDaysByPlace : public ::testing::Test {
protected:
    // A day row: the place id and the Data as SQL (a literal of any kind), the Imp04 text.
    void addRow(const QString& idLuogo, const QString& data, const QString& imp04,
                const QString& assenza = u"False"_s)
    {
        testsupport::exec(db.archive(),
                          u"INSERT INTO Dettaglio (idLuogo, Data, Assenza, Imp04, ImpRP) VALUES (%1, %2, ?, ?, ?)"_s
                              .arg(idLuogo, data),
                          {assenza, imp04, QString(u"RP "_s + imp04)});
    }

    // Each place's rows, as `days` hands them out, are those "ORDER BY Data, ROWID" gives, read as
    // a record set reads them.
    void expectAsSqlOrders(std::initializer_list<qint64> places)
    {
        auto sorted = db.archive().select(u"SELECT * FROM Dettaglio ORDER BY Data, ROWID"_s);
        ASSERT_TRUE(sorted);
        const std::vector<DayRow> all = exporttest::readDayRows(*sorted);
        for (const qint64 place : places) {
            SCOPED_TRACE(place);
            std::vector<DayRow> expected;
            std::copy_if(all.begin(), all.end(), std::back_inserter(expected),
                         [&](const DayRow& day) { return day.idLuogo == place; });
            const std::span<const DayRow> got = days.of(place);
            ASSERT_EQ(got.size(), expected.size());
            for (size_t i = 0; i < got.size(); ++i) {
                SCOPED_TRACE(expected[i].DataText.toStdString());
                ASSERT_EQ(got[i].DataText, expected[i].DataText);
                ASSERT_EQ(got[i].Data, expected[i].Data);
                ASSERT_EQ(got[i].Assenza, expected[i].Assenza);
                ASSERT_EQ(got[i].Imp04, expected[i].Imp04);
                ASSERT_EQ(got[i].ImpRP, expected[i].ImpRP);
            }
        }
    }

    // The Imp04 texts of the rows handed out for `idLuogo`, in their order.
    static QStringList markers(std::span<const DayRow> days)
    {
        QStringList texts;
        for (const DayRow& day : days)
            texts << QString::fromUtf8(day.Imp04);
        return texts;
    }

    Databases db;
    DaysByPlace days;
};

TEST_F(exportDaysByPlace, GivesEachPlaceItsRowsByDayThenInTheOrderSaved)
{
    addRow(u"7"_s, u"'2013-01-03'"_s, u"7 on the 3rd"_s);
    addRow(u"9"_s, u"'2013-01-01'"_s, u"9 on the 1st"_s);
    addRow(u"'7'"_s, u"'2013-01-01'"_s, u"7 on the 1st, first"_s, u"True"_s);  // the id as a text
    addRow(u"8"_s, u"'2013-01-01'"_s, u"8: not asked for"_s);
    addRow(u"7"_s, u"'2013-01-02'"_s, u"7 on the 2nd"_s);
    addRow(u"7"_s, u"'2013-01-01'"_s, u"7 on the 1st, second"_s);

    const qint64 asked[] = {7, 9, 11};
    ASSERT_TRUE(days.read(db.archive(), asked));

    EXPECT_EQ(days.size(), 5u) << "the rows of place 8 are not kept";
    EXPECT_EQ(markers(days.of(7)), (QStringList{u"7 on the 1st, first"_s, u"7 on the 1st, second"_s,
                                                u"7 on the 2nd"_s, u"7 on the 3rd"_s}));
    EXPECT_EQ(markers(days.of(9)), QStringList{u"9 on the 1st"_s});
    EXPECT_TRUE(days.of(11).empty());
    EXPECT_TRUE(days.of(8).empty());

    const std::span<const DayRow> seven = days.of(7);
    ASSERT_EQ(seven.size(), 4u);
    EXPECT_EQ(seven[0].idLuogo, 7);
    EXPECT_EQ(seven[0].Data, QDate(2013, 1, 1));
    EXPECT_EQ(seven[0].DataText, u"2013-01-01"_s);
    EXPECT_TRUE(seven[0].Assenza);
    EXPECT_FALSE(seven[1].Assenza);
    EXPECT_EQ(seven[3].ImpRP, "RP 7 on the 3rd");
    EXPECT_TRUE(seven[3].ImpVV.isEmpty());
}

// Whatever the archive holds, each place's rows come as "ORDER BY Data, ROWID" orders them, read
// as a record set reads them: the rows of that query, kept for the place.
struct OrderCase {
    const char* name;
    std::vector<QString> data;  // as SQL, one row each, places 1 and 2 in turn
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class exportDaysInSqlOrder : public exportDaysByPlace, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(exportDaysInSqlOrder, AsSqlOrdersThem)
{
    int n = 0;
    for (const QString& data : GetParam().data) {
        // Texts of every sort: beyond ASCII, long enough for a longer length, empty.
        const QString imp04 = n % 4 == 0 ? u"Città %1 €"_s.arg(n)
            : n % 4 == 1 ? QString(200 + n, u'9')
            : n % 4 == 2 ? QString()
                         : QString::number(n);
        addRow(QString::number(1 + n % 2), data, imp04, n % 3 == 0 ? u"True"_s : u"False"_s);
        ++n;
    }

    const qint64 asked[] = {1, 2};
    ASSERT_TRUE(days.read(db.archive(), asked));

    expectAsSqlOrders({1, 2});
}

INSTANTIATE_TEST_SUITE_P(
    Telematic, exportDaysInSqlOrder,
    ::testing::Values(
        // Texts only: put in order as read.
        OrderCase{"Texts",
                  {u"'2013-01-05'"_s, u"'2013-01-05'"_s, u"'2013-01-04'"_s, u"'2013-1-5'"_s,
                   u"' 2013-01-03'"_s, u"'2013-01-05 10:30:00'"_s, u"''"_s, u"'2013-02-29'"_s,
                   u"'0999-01-05'"_s, u"'2013-01-04'"_s, u"'2013-01-05'"_s, u"'not a date'"_s}},
        // Numbers, blobs, no value and letters beyond ASCII as well: SQLite orders them.
        OrderCase{"EveryKind",
                  {u"'2013-01-05'"_s, u"20130105"_s, u"'2013-01-04'"_s, u"NULL"_s, u"2013.5"_s,
                   u"x'323031332D30312D3033'"_s, u"'２０１３-01-05'"_s, u"'2013-01-04'"_s,
                   u"NULL"_s, u"'2013-01-02'"_s, u"20130101"_s, u"'2013-01-05'"_s}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(exportDaysByPlace, ARowLargerThanABlockIsKeptWhole)
{
    const QString large(static_cast<qsizetype>(platform::kBigBlockSize) + 1000, u'7');
    addRow(u"1"_s, u"'2013-01-02'"_s, large);
    addRow(u"1"_s, u"'2013-01-01'"_s, u"small"_s);

    const qint64 asked[] = {1};
    ASSERT_TRUE(days.read(db.archive(), asked));

    EXPECT_EQ(markers(days.of(1)), (QStringList{u"small"_s, large}));
}

TEST_F(exportDaysByPlace, ALargeTableReadInTwoHalvesAtOnceGivesWhatOneReadingGives)
{
    // 30,000 rows of three places: each place's rows of one day lie on both sides of the half.
    testsupport::exec(db.archive(),
                      u"INSERT INTO Dettaglio (idLuogo, Data, Assenza, Imp04, ImpRP) WITH RECURSIVE r(i) AS "
                      "(SELECT 0 UNION ALL SELECT i + 1 FROM r LIMIT 30000) SELECT 1 + i % 3, "
                      "printf('2013-01-%02d', 1 + i / 7 % 31), CASE WHEN i % 5 = 0 THEN 'True' ELSE 'False' END, "
                      "'row ' || i, 'RP ' || i FROM r"_s);
    const qint64 asked[] = {1, 2, 3};

    ASSERT_TRUE(days.read(db.archive(), asked));
    EXPECT_EQ(days.size(), 30000u);
    expectAsSqlOrders({1, 2, 3});

    // A date that is not a plain text in the later half: the whole table in SQL's order.
    testsupport::exec(db.archive(), u"UPDATE Dettaglio SET Data=20130105 WHERE ROWID=25000"_s);
    ASSERT_TRUE(days.read(db.archive(), asked));
    expectAsSqlOrders({1, 2, 3});

    // A place id beyond 64 bits in either half: the first one in the table's order is named.
    testsupport::exec(db.archive(), u"UPDATE Dettaglio SET idLuogo=1e300 WHERE ROWID=25001"_s);
    EXPECT_FALSE(days.read(db.archive(), asked));
    EXPECT_EQ(days.badPlaceId(), u"1e+300"_s);
    testsupport::exec(db.archive(), u"UPDATE Dettaglio SET idLuogo=-1e300 WHERE ROWID=100"_s);
    EXPECT_FALSE(days.read(db.archive(), asked));
    EXPECT_EQ(days.badPlaceId(), u"-1e+300"_s);
}

TEST_F(exportDaysByPlace, ATableThatCannotBeReadIsSaidSo)
{
    const QString tables[] = {
        u"DROP TABLE Dettaglio"_s,
        // Without its Data the rows cannot be put in order.
        u"ALTER TABLE Dettaglio RENAME COLUMN Data TO Giorno"_s,
    };
    for (const QString& change : tables) {
        SCOPED_TRACE(change.toStdString());
        Databases other;
        testsupport::exec(other.archive(), u"INSERT INTO Dettaglio (idLuogo, Data) VALUES (1, '2013-01-01')"_s);
        ASSERT_TRUE(other.archive().execute(change));
        const qint64 asked[] = {1};

        EXPECT_FALSE(days.read(other.archive(), asked));
        EXPECT_TRUE(other.archive().error());
    }
}

} // namespace
