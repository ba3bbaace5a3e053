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

} // namespace
