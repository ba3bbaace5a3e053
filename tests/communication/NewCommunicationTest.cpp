#include "CommunicationFixture.h"

#include "communication/Archive.h"
#include "communication/NewCommunication.h"
#include "platform/FileType.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;
using communication::ChosenFile;

namespace {

TEST(NewArchiveName, IsTheCodeTheMonthsFirstLettersAndTheYearsLastDigits)
{
    const char* months[] = {"GEN", "FEB", "MAR", "APR", "MAG", "GIU", "LUG", "AGO", "SET", "OTT", "NOV", "DIC"};
    for (int month = 0; month < 12; ++month)
        EXPECT_EQ(communication::suggestedArchiveName(u"RSSMRA80A01H501U"_s, month, 2013),
                  u"RSSMRA80A01H501U_"_s + QString::fromLatin1(months[month]) + u"13"_s);
    EXPECT_EQ(communication::suggestedArchiveName(u"01234567890"_s, 11, 2009), u"01234567890_DIC09"_s);
    EXPECT_EQ(communication::suggestedArchiveName(u"01234567890"_s, 0, 2020), u"01234567890_GEN20"_s);
}

TEST(NewArchiveName, TheTaxpayerCodeIsTheRowUpToItsFirstBlank)
{
    EXPECT_EQ(communication::codeOfTaxpayerRow(u"RSSMRA80A01H501U - ROSSI MARIO"_s), u"RSSMRA80A01H501U"_s);
    EXPECT_EQ(communication::codeOfTaxpayerRow(u"01234567890 - ALFA E OMEGA SPA"_s), u"01234567890"_s);
}

// What lies in the chosen file before the user picks it for RSSMRA80A01H501U, March 2013.
enum class Content { Nothing, SameArchive, OtherTaxpayer, OtherMonth, OtherYear, NoHeader, Junk, Empty, OtherDatabase };

struct ChosenCase {
    const char* name;
    Content content;
    ChosenFile kind;
    const char* refusal; // after the file's path; "" when the file may be used
};

void PrintTo(const ChosenCase& c, std::ostream* os) { *os << c.name; }

class ChosenFileTest : public communicationtest::RegistryFixture, public ::testing::WithParamInterface<ChosenCase> {
protected:
    // An archive whose header names this taxpayer, month and year.
    void writeArchive(const QString& code, int month, const QString& year)
    {
        communication::Archive archive(path);
        ASSERT_TRUE(archive.create(platform::FileType{u"Archivio di Quorvel"_s, u".arcqv"_s, u"QVdb"_s, u"QVap"_s}));
        if (code.isEmpty())
            return;
        communication::GeneralData data;
        data.month = month;
        data.year = year;
        data.intermediary = u"Invio telematico diretto"_s;
        ASSERT_TRUE(archive.writeHeader(data, communication::TaxpayerRef{code, 1}));
    }

    void writeBytes(const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    void put(Content content)
    {
        const QString code = u"RSSMRA80A01H501U"_s;
        switch (content) {
        case Content::Nothing: break;
        case Content::SameArchive: writeArchive(code, 2, u"2013"_s); break;
        case Content::OtherTaxpayer: writeArchive(u"01234567890"_s, 2, u"2013"_s); break;
        case Content::OtherMonth: writeArchive(code, 3, u"2013"_s); break;
        case Content::OtherYear: writeArchive(code, 2, u"2012"_s); break;
        case Content::NoHeader: writeArchive(QString(), 0, QString()); break;
        case Content::Junk: writeBytes(QByteArray(3000, 'q')); break;
        case Content::Empty: writeBytes(QByteArray()); break;
        case Content::OtherDatabase: {
            platform::Database other(path);
            ASSERT_TRUE(other.createDatabaseFile());
            ASSERT_TRUE(other.execute(u"CREATE TABLE Conti (Numero TEXT)"_s));
            break;
        }
        }
    }

    static QByteArray bytesOf(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QString path = archivePath(u"scelto.arcqv"_s);
};

TEST_P(ChosenFileTest, OnlyThisCommunicationsOwnArchiveOrANewFileIsUsedAndNothingIsWritten)
{
    const ChosenCase& c = GetParam();
    put(c.content);
    const QByteArray before = bytesOf(path);

    const auto verdict = communication::judgeChosenFile(path, u"RSSMRA80A01H501U"_s, 2, 2013);
    EXPECT_EQ(verdict.kind, c.kind);
    const QString refusal = QString::fromUtf8(c.refusal);
    EXPECT_EQ(verdict.refusal, refusal.isEmpty() ? QString() : u"Il file "_s + QDir::toNativeSeparators(path) + refusal);
    EXPECT_EQ(verdict.usable(), refusal.isEmpty());
    EXPECT_EQ(bytesOf(path), before) << "the chosen file is only read";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChosenFileTest,
    ::testing::Values(
        ChosenCase{"NoSuchFile", Content::Nothing, ChosenFile::New, ""},
        ChosenCase{"SameCommunication", Content::SameArchive, ChosenFile::SameCommunication, ""},
        ChosenCase{"OtherTaxpayer", Content::OtherTaxpayer, ChosenFile::OtherCommunication,
                   " è già l'archivio della comunicazione di 01234567890 per Marzo 2013: non viene né aperto né "
                   "sovrascritto. Scegliere un altro file."},
        ChosenCase{"OtherMonth", Content::OtherMonth, ChosenFile::OtherCommunication,
                   " è già l'archivio della comunicazione di RSSMRA80A01H501U per Aprile 2013: non viene né aperto "
                   "né sovrascritto. Scegliere un altro file."},
        ChosenCase{"OtherYear", Content::OtherYear, ChosenFile::OtherCommunication,
                   " è già l'archivio della comunicazione di RSSMRA80A01H501U per Marzo 2012: non viene né aperto "
                   "né sovrascritto. Scegliere un altro file."},
        ChosenCase{"ArchiveWithoutHeader", Content::NoHeader, ChosenFile::ArchiveWithoutHeader,
                   " è un archivio di comunicazione che non contiene ancora i dati generali (si registrano alla "
                   "chiusura della comunicazione), quindi non si sa di quale contribuente e periodo sia: non viene "
                   "né aperto né sovrascritto. Scegliere un altro file."},
        ChosenCase{"NotADatabase", Content::Junk, ChosenFile::NotAnArchive,
                   " esiste già e non è un archivio di comunicazione di Quorvel: non viene né aperto né sovrascritto. "
                   "Scegliere un altro file."},
        ChosenCase{"EmptyFile", Content::Empty, ChosenFile::NotAnArchive,
                   " esiste già e non è un archivio di comunicazione di Quorvel: non viene né aperto né sovrascritto. "
                   "Scegliere un altro file."},
        ChosenCase{"OtherDatabase", Content::OtherDatabase, ChosenFile::NotAnArchive,
                   " esiste già e non è un archivio di comunicazione di Quorvel: non viene né aperto né sovrascritto. "
                   "Scegliere un altro file."}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
