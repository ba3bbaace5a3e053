/*
 * Helpers for export tests that build temporary taxpayer, intermediary and archive databases, seed
 * them with default rows that each test can override, read rows back, and check exported output
 * against expected fixed-width records of 1800 bytes. Databases creates the three files and their
 * tables when constructed. ExportData adds rows through Databases::insert, which commits after
 * each row. Tests read rows back with header, taxpayer, days and readDayRows, and compare output
 * with sameRecords against ExpectedRecord values built with at(), whose positions are 1-based.
 */
#include "ExportFixture.h"

#include "TestSupport.h"

#include "communication/Archive.h"
#include "registries/RegistrySchema.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace exporttest {

// Walks the record set from its current row to eof, so a set already moved forward yields fewer
// days. rowCount only sizes the reservation.
std::vector<telematic::DayRow> readDayRows(platform::RecordSet& rows)
{
    std::vector<telematic::DayRow> days;
    days.reserve(static_cast<size_t>(rows.rowCount()));
    for (; !rows.eof(); rows.moveNext()) {
        telematic::DayRow& day = days.emplace_back();
        day.idLuogo = rows.fieldInteger(QStringLiteral("idLuogo"));
        day.DataText = rows.fieldText(QStringLiteral("Data"));
        // If storedDay cannot parse the stored text, the field read as a date is used instead.
        // fieldDate is evaluated in both cases, because value_or takes its argument eagerly.
        day.Data = telematic::storedDay(day.DataText.toUtf8()).value_or(rows.fieldDate(QStringLiteral("Data")));
        // Only the exact text "True" counts as an absence. Any other text, including an empty one,
        // gives false.
        day.Assenza = rows.fieldText(QStringLiteral("Assenza")) == QLatin1String("True");
        day.ImpVV = rows.fieldText(QStringLiteral("ImpVV")).toUtf8();
        day.Imp04 = rows.fieldText(QStringLiteral("Imp04")).toUtf8();
        day.Imp10 = rows.fieldText(QStringLiteral("Imp10")).toUtf8();
        day.Imp20 = rows.fieldText(QStringLiteral("Imp20")).toUtf8();
        day.ImpNI = rows.fieldText(QStringLiteral("ImpNI")).toUtf8();
        day.ImpES = rows.fieldText(QStringLiteral("ImpES")).toUtf8();
        day.ImpRP = rows.fieldText(QStringLiteral("ImpRP")).toUtf8();
    }
    return days;
}

namespace {
// The length includes the fixed tail of 'A' and CR LF, which the constructor places in the last
// three bytes.
constexpr int kRecordLength = 1800;
}

// Every byte starts as a space, so any field a test does not set is expected to be blank. The type
// goes in position 1 and the tail in positions 1798 to 1800, which leaves positions 2 to 1797 for
// data.
ExpectedRecord::ExpectedRecord(char type) : m_bytes(kRecordLength, ' ')
{
    m_bytes[0] = type;
    m_bytes[1797] = 'A';
    m_bytes[1798] = '\r';
    m_bytes[1799] = '\n';
}

ExpectedRecord& ExpectedRecord::at(int position, const QString& text)
{
    // Data fields stop at 1797; a field beyond it is a slip in the test itself.
    EXPECT_GE(position, 1);
    EXPECT_LE(position + text.size() - 1, 1797) << "field at " << position << " runs past 1797";
    const QByteArray latin1 = text.toLatin1();
    // The bound stops the copy before the fixed tail even when the expectation above has already
    // failed. For example, at(13, "005") writes indexes 12 to 14.
    for (qsizetype i = 0; i < latin1.size() && position - 1 + i < 1797; ++i)
        m_bytes[position - 1 + i] = latin1[i];
    return *this;
}

// Fields are applied in order, so a later pair overwrites any bytes it shares with an earlier one.
ExpectedRecord& ExpectedRecord::at(std::initializer_list<std::pair<int, QString>> fields)
{
    for (const auto& [position, text] : fields)
        at(position, text);
    return *this;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, so it looks the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesIn(const QString& folder)
{
    // Returns only file names, sorted by name, including hidden and system files. Directories are
    // excluded.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

void PrintTo(const Shown& shown, std::ostream* os)
{
    *os << '"' << shown.status.toStdString() << "\" " << shown.value;
}

::testing::AssertionResult sameRecords(const QByteArray& actual,
                                       const std::vector<ExpectedRecord>& expected)
{
    // Checks record by record and stops at the first differing byte. It shows 30 bytes starting 10
    // bytes earlier, so a mismatch at index 25 shows positions 16 to 45. A record cut short is
    // reported as ending early.
    const qsizetype expectedSize = static_cast<qsizetype>(expected.size()) * kRecordLength;
    for (size_t r = 0; r < expected.size(); ++r) {
        const QByteArray want = expected[r].bytes();
        // mid returns a shorter or empty array past the end of the output, and the i >= got.size()
        // check catches that.
        const QByteArray got = actual.mid(static_cast<qsizetype>(r) * kRecordLength, kRecordLength);
        for (qsizetype i = 0; i < kRecordLength; ++i) {
            if (i >= got.size())
                return ::testing::AssertionFailure()
                    << "record " << r + 1 << " ends at position " << got.size() << " of 1800";
            if (got[i] != want[i]) {
                const qsizetype from = std::max<qsizetype>(0, i - 10);
                return ::testing::AssertionFailure()
                    << "record " << r + 1 << " differs at position " << i + 1 << ": expected '"
                    << want.mid(from, 30).toStdString() << "', got '"
                    << got.mid(from, 30).toStdString() << "' (from position " << from + 1 << ")";
            }
        }
    }
    // This is checked last, so extra bytes after the final record are reported only when every
    // expected record matched.
    if (actual.size() != expectedSize)
        return ::testing::AssertionFailure() << "the output has " << actual.size()
                                             << " bytes, expected " << expectedSize;
    return ::testing::AssertionSuccess();
}

Databases::Databases() : m_folder(std::make_unique<testsupport::TempFolder>())
{
    m_contrib.setDatabaseFile(m_folder->file(u"Contribuenti.rsd"_s));
    m_interm.setDatabaseFile(m_folder->file(u"Intermediari.rsd"_s));
    m_archive.setDatabaseFile(m_folder->file(u"prova.arcqv"_s));
    // Failures are non-fatal expectations that carry the database error message, so construction
    // continues and the remaining tables are still created.
    const auto create = [](platform::Database& db, const QStringList& statements) {
        EXPECT_TRUE(db.createDatabaseFile()) << db.errorMessage().toStdString();
        for (const QString& sql : statements)
            EXPECT_TRUE(db.execute(sql)) << db.errorMessage().toStdString();
    };
    create(m_contrib, RegistrySchema::taxpayerTables());
    create(m_interm, RegistrySchema::intermediaryTables());
    create(m_archive, communication::Archive::tableStatements());
}

Databases::~Databases() = default;

// The storage kind follows the QVariant type. QDate becomes a date column, Int or LongLong becomes
// an integer column, and anything else, including numeric strings such as "123", is stored as
// text. The row id is read before the commit.
qint64 Databases::insert(platform::Database& db, const QString& table, const Columns& columns)
{
    platform::DatabaseRecord record;
    for (const auto& [name, value] : columns) {
        if (value.typeId() == QMetaType::QDate)
            record.dateColumn(name, value.toDate());
        else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
            record.integerColumn(name, value.toLongLong());
        else
            record.column(name, value.toString());
    }
    EXPECT_TRUE(db.insertRecord(table, record)) << db.errorMessage().toStdString();
    const qint64 id = db.lastRowId();
    EXPECT_TRUE(db.commit());
    return id;
}

std::unique_ptr<platform::RecordSet> Databases::header()
{
    return m_archive.select(u"SELECT * from Record0"_s);
}

std::unique_ptr<platform::RecordSet> Databases::taxpayer(const QString& codFisc)
{
    return m_contrib.select(u"SELECT * FROM Contribuenti WHERE CodFisc=?"_s, {codFisc});
}

// Days come back in Data order, which is the order readDayRows keeps.
std::unique_ptr<platform::RecordSet> Databases::days(qint64 idLuogo)
{
    return m_archive.select(u"SELECT * FROM Dettaglio WHERE idLuogo=? ORDER BY Data"_s, {idLuogo});
}

// Uses defaults for an individual. Changes replace only columns already listed, and any other name
// is ignored.
qint64 ExportData::addPerson(const Columns& changes)
{
    return addTaxpayer({{u"CodFisc"_s, u"RSSMRA70C15F205X"_s},
                        {u"Cognome"_s, u"ROSSI"_s},
                        {u"Nome"_s, u"MARIO"_s},
                        {u"Sesso"_s, u"M"_s},
                        {u"DataNascita"_s, u"15/03/1970"_s},
                        {u"ComunePF"_s, u"MILANO"_s},
                        {u"ProvPF"_s, u"MI"_s},
                        {u"Denominazione"_s, QString()},
                        {u"ComunePNF"_s, QString()},
                        {u"ProvPNF"_s, QString()}},
                       changes);
}

qint64 ExportData::addCompany(const Columns& changes)
{
    // The company defaults leave the individual's fields as empty strings rather than leaving them
    // out.
    return addTaxpayer({{u"CodFisc"_s, u"01234567890"_s},
                        {u"Cognome"_s, QString()},
                        {u"Nome"_s, QString()},
                        {u"Sesso"_s, QString()},
                        {u"DataNascita"_s, QString()},
                        {u"ComunePF"_s, QString()},
                        {u"ProvPF"_s, QString()},
                        {u"Denominazione"_s, u"ALFA COMMERCIO S.R.L."_s},
                        {u"ComunePNF"_s, u"TORINO"_s},
                        {u"ProvPNF"_s, u"TO"_s}},
                       changes);
}

qint64 ExportData::addTaxpayer(Columns columns, const Columns& changes)
{
    // When changes repeat a name, the last one wins. A name not present in columns is dropped
    // without warning.
    for (const auto& [name, value] : changes)
        for (auto& column : columns)
            if (column.first == name)
                column.second = value;
    return Databases::insert(db.contrib(), u"Contribuenti"_s, columns);
}

void ExportData::addIntermediaries()
{
    Databases::insert(db.interm(), u"Intermediari"_s,
                      {{u"CodFisc"_s, u"BNCLGU60A01H501Z"_s}, {u"Numero"_s, u"123"_s}});
    Databases::insert(db.interm(), u"Intermediari"_s,
                      {{u"CodFisc"_s, u"CRSNNA55B41F205Y"_s}, {u"Numero"_s, u"98765"_s}});
}

// IDContrib is passed as a string, so insert stores it as text and not as an integer column.
qint64 ExportData::addPlace(qint64 idContrib, const Columns& changes)
{
    Columns columns{{u"IDContrib"_s, QString::number(idContrib)},
                    {u"ProvCCIAA"_s, u"MI"_s},
                    {u"NumREA"_s, u"1234567"_s},
                    {u"ProgrREA"_s, u"5"_s},
                    {u"AssIDREA"_s, u"True"_s},
                    {u"NumProvCCIAA"_s, QString()},
                    {u"Comune"_s, u"MILANO"_s},
                    {u"Prov"_s, u"MI"_s},
                    {u"Indirizzo"_s, u"VIA ROMA 1"_s},
                    {u"Eccez"_s, u"False"_s},
                    {u"Ventilaz"_s, u"False"_s}};
    for (const auto& [name, value] : changes)
        for (auto& column : columns)
            if (column.first == name)
                column.second = value;
    return Databases::insert(db.contrib(), u"Luoghi"_s, columns);
}

ExpectedRecord ExportData::placeRecord(char type)
{
    // Expects the addPlace defaults in the record: province at 2, NumREA at 4, ProgrREA padded to
    // three digits ("5" becomes "005") at 13, and "0" at 16.
    return ExpectedRecord(type).at({{2, u"MI"_s}, {4, u"1234567"_s}, {13, u"005"_s}, {16, u"0"_s}});
}

void ExportData::addDay(qint64 idLuogo, const QDate& day, const Columns& values)
{
    // idLuogo and day keep their own types so that insert stores them as integer and date columns.
    // The amount fields default to empty text.
    Columns columns{{u"idLuogo"_s, idLuogo}, {u"Data"_s, day}, {u"Assenza"_s, u"False"_s},
                    {u"ImpVV"_s, QString()}, {u"Imp04"_s, QString()}, {u"Imp10"_s, QString()},
                    {u"Imp20"_s, QString()}, {u"ImpNI"_s, QString()}, {u"ImpES"_s, QString()},
                    {u"ImpRP"_s, QString()}};
    for (const auto& [name, value] : values)
        for (auto& column : columns)
            if (column.first == name)
                column.second = value;
    Databases::insert(db.archive(), u"Dettaglio"_s, columns);
}

} // namespace exporttest
