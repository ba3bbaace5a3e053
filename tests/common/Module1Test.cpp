/*
 * Tests Module1's code checks, its number rounding and its row search. ControllaCF and
 * ControllaPIVA each run as a parameterised suite over a table of CodeCase pairs. intVB is checked
 * against a table of inputs and results. CercaNome is called with a small Rows type that offers
 * only count and itemText, so no widget is needed.
 */
#include "common/Module1.h"

#include "support/TestSupport.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct CodeCase {
    const char* code;
    bool valid;
};

// GoogleTest finds this overload by name to print each parameter, so a failing case shows its code
// in quotes instead of the struct's raw bytes.
void PrintTo(const CodeCase& c, std::ostream* os) { *os << '"' << c.code << '"'; }

class ControllaCFTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(ControllaCFTest, JudgesTheCheckLetter)
{
    EXPECT_EQ(Module1::ControllaCF(QString::fromUtf8(GetParam().code)), GetParam().valid) << GetParam().code;
}

// The valid CF cases show that only the last character is judged. It must be a capital letter that
// matches the first fifteen characters, and the whole code must be exactly sixteen capitals or
// digits.
INSTANTIATE_TEST_SUITE_P(Codes, ControllaCFTest, ::testing::Values(
    // Real published codes.
    CodeCase{"RSSMRA85T10A562S", true},
    CodeCase{"MRTMTT25D09F205Z", true},
    CodeCase{"RSSMRA85T10A562T", false},
    // Structure is not checked: any 15 capitals and digits with the right letter pass.
    CodeCase{"AAAAAAAAAAAAAAAI", true},
    CodeCase{"000000000000000I", true},
    CodeCase{"IIIIIIIIIIIIIIIA", true},
    // The check character is always a letter.
    CodeCase{"AAAAAAAAAAAAAAAJ", false},
    CodeCase{"0000000000000000", false},
    // Length.
    CodeCase{"", false},
    CodeCase{"AAAAAAAAAAAAAAA", false},
    CodeCase{"AAAAAAAAAAAAAAAIA", false},
    CodeCase{"06363391001", false},
    // Characters outside capitals and digits.
    CodeCase{"AAAAAAA AAAAAAAI", false},
    CodeCase{"AAAAAAA-AAAAAAAI", false},
    CodeCase{"AAAAAAA.AAAAAAAI", false},
    CodeCase{"AAAAAAA\xc3\x88" "AAAAAAAI", false},
    CodeCase{"rssmra85t10a562s", false}));

class ControllaPIVATest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(ControllaPIVATest, JudgesTheCheckDigit)
{
    EXPECT_EQ(Module1::ControllaPIVA(QString::fromUtf8(GetParam().code)), GetParam().valid) << GetParam().code;
}

INSTANTIATE_TEST_SUITE_P(Codes, ControllaPIVATest, ::testing::Values(
    // Real published codes.
    CodeCase{"06363391001", true},
    CodeCase{"00743110157", true},
    CodeCase{"06363391002", false},
    // Sum 0, sum 15, sum 10 (a multiple of ten gives 0).
    CodeCase{"00000000000", true},
    CodeCase{"11111111115", true},
    CodeCase{"11111111111", false},
    CodeCase{"19000000000", true},
    CodeCase{"19000000001", false},
    // Letters, blanks and lengths.
    CodeCase{"0000000000A", false},
    CodeCase{"00000 00000", false},
    CodeCase{"0000000000", false},
    CodeCase{"000000000000", false},
    CodeCase{"RSSMRA85T10A562S", false}));

// Positive values are truncated: 4.7 gives 4 and 1.5 gives 1. Zero and negatives go one below the
// floor: 0.0 gives -1, -0.5 gives -1 and -2.0 gives -3.
TEST(IntVB, DropsTheFractionAndStepsDownAtZeroAndBelow)
{
    const struct {
        double x;
        int expected;
    } cases[] = {{4.7, 4}, {0.1, 0}, {1.5, 1}, {0.0, -1}, {-0.5, -1}, {-2.0, -3}, {-2.5, -3}};
    for (const auto& c : cases)
        EXPECT_EQ(Module1::intVB(c.x), c.expected) << c.x;
}

// A stand-in with the two calls the search uses.
struct Rows {
    QStringList rows;
    int count() const { return static_cast<int>(rows.size()); }
    QString itemText(int i) const { return rows.at(i); }
};

// The search is by prefix, and the lowest index wins. "MARI" fits both rows but returns 0, "201"
// fits 2010 and 2011 but returns 1, and "MARIOS" is longer than any row, so it returns -1.
TEST(CercaNome, FindsTheFirstRowBeginningWithTheName)
{
    const Rows names{{QStringLiteral("MARIA"), QStringLiteral("MARIO")}};
    EXPECT_EQ(Module1::CercaNome(QStringLiteral("MARI"), names), 0);
    EXPECT_EQ(Module1::CercaNome(QStringLiteral("MARIO"), names), 1);
    EXPECT_EQ(Module1::CercaNome(QStringLiteral("MARIOS"), names), -1);

    const Rows years{{QStringLiteral("2009"), QStringLiteral("2010"), QStringLiteral("2011")}};
    EXPECT_EQ(Module1::CercaNome(QStringLiteral("2010"), years), 1);
    EXPECT_EQ(Module1::CercaNome(QStringLiteral("201"), years), 1);
}

TEST(CercaNome, EmptyNameOrNoRowsFindNothing)
{
    // Every string begins with the empty string, yet an empty name still returns -1 rather than 0,
    // even with an empty row at index 0.
    EXPECT_EQ(Module1::CercaNome(QString(), Rows{{QString(), QStringLiteral("A")}}), -1);
    EXPECT_EQ(Module1::CercaNome(QStringLiteral("A"), Rows{}), -1);
}

} // namespace
