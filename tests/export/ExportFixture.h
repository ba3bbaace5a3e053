#pragma once

#include "export/RecordWriters.h"
#include "platform/Database.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace testsupport {
class TempFolder;
}

namespace exporttest {

// A record as it must appear in the file, worked out by hand from its layout: 1800 characters,
// spaces wherever no field is set, "A" at 1798, CR LF at 1799-1800. Fields are placed by their
// first position, counted from 1 as the layouts count them.
class ExpectedRecord {
public:
    explicit ExpectedRecord(char type);
    ExpectedRecord& at(int position, const QString& text);
    ExpectedRecord& at(std::initializer_list<std::pair<int, QString>> fields);
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// The day rows of `rows` (Dettaglio columns, read by name), from its current row to its end,
// where it leaves it: rows fed to the day writers straight from a fixture's archive. A date in
// the archive's own form is read as the export reads it (telematic::storedDay), any other as
// the record set reads a date column.
std::vector<telematic::DayRow> readDayRows(platform::RecordSet& rows);

// A file's bytes (none when it cannot be read); the files of a folder,
// hidden ones included (a leftover temporary file shows).
QByteArray contentOf(const QString& path);
QStringList filesIn(const QString& folder);

// The status line of the export while each record is written, as the user reads it.
inline const QString kRecord0 = QStringLiteral("Scrivo il Record 0...");
inline const QString kRecord1 = QStringLiteral("Scrivo il Record 1...");
inline const QString kRecord2 = QStringLiteral("Scrivo il Record 2...");
inline const QString kRecord3 = QStringLiteral("Scrivo il Record 3...");
inline const QString kRecord9 = QStringLiteral("Scrivo il Record 9...");

// What the export shows at one moment: its status line and the value of its progress bar.
struct Shown {
    QString status;
    int value = 0;
    bool operator==(const Shown&) const = default;
};
void PrintTo(const Shown& shown, std::ostream* os);

// Checks that `actual` is exactly the given records, naming the record and the first position
// that differs.
::testing::AssertionResult sameRecords(const QByteArray& actual,
                                       const std::vector<ExpectedRecord>& expected);

using Columns = std::vector<std::pair<QString, QVariant>>;

// The taxpayer and intermediary registries and one communication archive, created with the
// program's own CREATE statements in a temporary folder.
class Databases {
public:
    Databases();
    ~Databases();

    platform::Database& contrib() { return m_contrib; }
    platform::Database& interm() { return m_interm; }
    platform::Database& archive() { return m_archive; }

    // Inserts a row (a QDate becomes a date column) and commits; returns its ROWID.
    static qint64 insert(platform::Database& db, const QString& table, const Columns& columns);

    std::unique_ptr<platform::RecordSet> header();
    std::unique_ptr<platform::RecordSet> taxpayer(const QString& codFisc);
    std::unique_ptr<platform::RecordSet> days(qint64 idLuogo);

private:
    std::unique_ptr<testsupport::TempFolder> m_folder;
    platform::Database m_contrib;
    platform::Database m_interm;
    platform::Database m_archive;
};

// First position of day entry k (from 1) of a record 2 or 3.
inline int entryAt(int k) { return 47 + 23 * (k - 1); }

// The databases, with helpers that add the rows most tests need: a person or a company in the
// taxpayer registry, two intermediaries, places and day rows.
class ExportData : public ::testing::Test {
protected:
    // ROSSI MARIO, RSSMRA70C15F205X, born 15/03/1970 in MILANO (MI); `changes` replace columns.
    qint64 addPerson(const Columns& changes = {});
    // ALFA COMMERCIO S.R.L., 01234567890, TORINO (TO).
    qint64 addCompany(const Columns& changes = {});
    qint64 addTaxpayer(Columns columns, const Columns& changes);
    // BNCLGU60A01H501Z number 123, CRSNNA55B41F205Y number 98765.
    void addIntermediaries();
    // A place registered with REA number and progressive (MI 1234567 5), MILANO (MI), VIA ROMA
    // 1, without marks unless changed.
    qint64 addPlace(qint64 idContrib, const Columns& changes = {});
    // The head fields of the place addPlace makes by default.
    static ExpectedRecord placeRecord(char type);
    // A day row of the archive with no mark and every amount empty, unless given.
    void addDay(qint64 idLuogo, const QDate& day, const Columns& values);

    Databases db;
};

} // namespace exporttest
