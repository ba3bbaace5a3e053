#include "export/RecordStream.h"

#include "TestSupport.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(exportStream, WritesOneLatin1BytePerCharacter)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    telematic::RecordStream out(buffer);

    out.write(u"NICOLÒ "_s);
    out.write(u"D'ANNUNZIO è"_s);
    out.endLine();

    EXPECT_EQ(bytes, QByteArray("NICOL\xD2 D'ANNUNZIO \xE8\r\n"));
    EXPECT_TRUE(out.ok());
    EXPECT_FALSE(out.hasBadCharacter());
}

TEST(exportStream, ReportsTheFirstCharacterLatin1CannotHold)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    telematic::RecordStream out(buffer);

    out.write(u"VIA ROMA"_s);
    out.write(u"PREZZO 5€"_s);
    out.write(u"CAFFÈ “SPORT” 😀"_s);
    out.flush();

    // The frame keeps its length: each unit of a character it cannot hold becomes one "?".
    EXPECT_EQ(bytes, QByteArray("VIA ROMAPREZZO 5?CAFF\xC8 ?SPORT? ??"));
    EXPECT_FALSE(out.ok());
    EXPECT_TRUE(out.hasBadCharacter());
    EXPECT_FALSE(out.badCharacterIsControl());
    EXPECT_EQ(out.badCharacter(), u"€"_s);
    EXPECT_EQ(out.badCharacterText(), u"PREZZO 5€"_s);
    EXPECT_FALSE(out.writeFailed());
}

TEST(exportStream, ReportsACharacterBeyondTheFirstPlaneWhole)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    telematic::RecordStream out(buffer);

    out.write(u"BAR 😀"_s);

    EXPECT_EQ(out.badCharacter(), u"😀"_s);
}

TEST(exportStream, ReportsAWriteTheDeviceRefuses)
{
    QByteArray bytes("already here");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    telematic::RecordStream out(buffer);

    out.write(u"0GRD00"_s);
    out.flush();

    EXPECT_TRUE(out.writeFailed());
    EXPECT_FALSE(out.ok());
    EXPECT_FALSE(out.hasBadCharacter());
}

struct ControlCase {
    const char* name;
    QString text;
    QString character;
};

void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

class exportStreamControl : public ::testing::TestWithParam<ControlCase> {};

// A line end, a tab or a NUL inside a field would break the record frame: it is refused like a
// character ISO-8859-1 cannot hold, and only the record's own line end passes.
TEST_P(exportStreamControl, RefusesAControlCharacterInAField)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    telematic::RecordStream out(buffer);

    out.write(u"VIA ROMA 1"_s);
    out.write(GetParam().text);
    out.endLine();

    EXPECT_FALSE(out.ok());
    EXPECT_TRUE(out.badCharacterIsControl());
    EXPECT_EQ(out.badCharacter(), GetParam().character);
    EXPECT_EQ(out.badCharacterText(), GetParam().text);
    // One "?" in its place: the frame keeps its length and its only line end.
    EXPECT_EQ(bytes.size(), 10 + GetParam().text.size() + 2);
    EXPECT_EQ(bytes.count("\r\n"), 1);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Telematic, exportStreamControl,
    ::testing::Values(ControlCase{"LineFeed", u"MILANO\nCENTRO"_s, u"\n"_s},
                      ControlCase{"CarriageReturn", u"ROSSI\r"_s, u"\r"_s},
                      ControlCase{"Tab", u"\tMARIO"_s, u"\t"_s},
                      ControlCase{"Nul", u"BAR"_s + QChar(0) + u"SPORT"_s, QString(QChar(0))},
                      ControlCase{"Delete", u"CAFF\x7F"_s, u"\x7F"_s},
                      // ISO-8859-1 holds it as a byte, but it is a line end of its own.
                      ControlCase{"NextLine", u"VIA\u0085ROMA"_s, u"\u0085"_s}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
