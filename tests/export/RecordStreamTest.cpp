#include "export/RecordStream.h"

#include "export/Formatters.h"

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

// Bytes of one character each (ISO-8859-1) are written and refused as the same text given as
// characters is: the same bytes, the same first character reported, in the same text.
TEST(exportStream, BytesOfOneCharacterEachAreCheckedAsTextsAre)
{
    const QByteArray cases[] = {
        "VIA ROMA",                               // nothing to report
        "CAF\xC8 \xA0\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", // accents, a no-break space, y-umlaut runs
        QByteArray("AB\0D", 4),                   // a NUL among few
        "12345678\x7F",                            // DEL just past eight
        "0201201304     \t  10000",                // a tab inside a whole entry
        "0201201304        1000\x85",              // a line end of ISO-8859-1 at its end
        "\x01\x02",                                // the first of two is reported
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ\x9F",          // the last of the C1 controls, far in
    };
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        QByteArray asBytes;
        QBuffer bytesBuffer(&asBytes);
        bytesBuffer.open(QIODevice::WriteOnly);
        telematic::RecordStream bytesOut(bytesBuffer);
        QByteArray asText;
        QBuffer textBuffer(&asText);
        textBuffer.open(QIODevice::WriteOnly);
        telematic::RecordStream textOut(textBuffer);

        bytesOut.write(QLatin1StringView(bytes));
        bytesOut.flush();
        textOut.write(QString::fromLatin1(bytes));
        textOut.flush();

        EXPECT_EQ(asBytes, asText);
        EXPECT_EQ(bytesOut.hasBadCharacter(), textOut.hasBadCharacter());
        EXPECT_EQ(bytesOut.badCharacter(), textOut.badCharacter());
        EXPECT_EQ(bytesOut.badCharacterText(), textOut.badCharacterText());
        EXPECT_EQ(bytesOut.badCharacterIsControl(), textOut.badCharacterIsControl());
    }
}

// A field fitted by a formatter is written, and reported, as the formatter's text would be.
TEST(exportStream, AFittedFieldIsWrittenAndReportedAsItsText)
{
    QByteArray fitted;
    QBuffer fittedBuffer(&fitted);
    fittedBuffer.open(QIODevice::WriteOnly);
    telematic::RecordStream fittedOut(fittedBuffer);
    QByteArray formatted;
    QBuffer formattedBuffer(&formatted);
    formattedBuffer.open(QIODevice::WriteOnly);
    telematic::RecordStream formattedOut(formattedBuffer);

    fittedOut.write(Module1::fitNUposiz(u"7", 3));
    fittedOut.write(Module1::fitNUnoposiz(u"12", 5));
    fittedOut.write(Module1::fitAN(u"X\tY", 4));
    fittedOut.write(Module1::fitAN(u"BAR\nSPORT", 5));
    fittedOut.flush();
    formattedOut.write(Module1::CampoNUposiz(u"7"_s, 3));
    formattedOut.write(Module1::CampoNUnoposiz(u"12"_s, 5));
    formattedOut.write(Module1::CampoAN(u"X\tY"_s, 4));
    formattedOut.write(Module1::CampoAN(u"BAR\nSPORT"_s, 5));
    formattedOut.flush();

    EXPECT_EQ(fitted, QByteArray("007   12X?Y BAR?S"));
    EXPECT_EQ(fitted, formatted);
    EXPECT_EQ(fittedOut.badCharacter(), u"\t"_s);
    EXPECT_EQ(fittedOut.badCharacterText(), u"X\tY "_s);
    EXPECT_EQ(fittedOut.badCharacterText(), formattedOut.badCharacterText());
}

} // namespace
