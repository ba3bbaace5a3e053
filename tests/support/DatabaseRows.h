#pragma once

#include <QByteArray>
#include <QStringList>
#include <QVariant>

#include <iosfwd>
#include <map>
#include <vector>

namespace platform {
class Database;
}

// Reading and writing a database the way a test checks it: statements with bound values, and
// rows read as texts. A query names its columns c0, c1, ... so that every value is compared.
namespace testsupport {

// Runs a statement with bound values and commits it; the last inserted row id.
qint64 exec(platform::Database& db, const QString& sql, const QVariantList& values = {});
// The rows of a query, each as its columns c0, c1, ... joined by "|".
QStringList rows(platform::Database& db, const QString& sql, const QVariantList& values = {});
// The same on a database file, through a connection of its own.
QStringList fileRows(const QString& file, const QString& sql);
// Makes a new database file holding what `statements` make, and closes it (the tables of an
// archive as an older build left it, before its first close, for instance).
void makeDatabase(const QString& file, const QStringList& statements);

// Damage as it comes to a database file, each leaving `copy` (and what lies beside it) as the
// damage leaves the file; `file` itself stays as it was.
//
// A copy of `file` as a program stopped in the middle of `change` (a statement that changes many
// pages, so that some of them reach the file) leaves it: the change half written, its journal
// "-journal" still beside it.
void copyWithUnfinishedChange(const QString& file, const QString& copy, const QString& change);
// A copy of `file` in write-ahead-log mode whose last change, `change`, is still only in its log
// "-wal" beside it, as a program that stopped after committing it leaves it.
void copyWithChangeInLog(const QString& file, const QString& copy, const QString& change,
                         const QVariantList& values = {});
// Puts beside `file`, a database keeping a rollback journal, the write-ahead log of a copy of it
// whose last change, `change`, is still only in that log: a file by the log's name that is not
// `file`'s own, as copying files about leaves one. SQLite would read the change through it.
void putLogOfACopy(const QString& file, const QString& change);
// A copy of `file` in write-ahead-log mode whose last change, `change` (one that adds many pages),
// was being folded into the file when a checkpoint stopped: the header of the copy counts the
// pages after the change, the copy holds only its first `pagesKept` pages, and its log "-wal"
// beside it holds them all.
void copyWithCheckpointCutShort(const QString& file, const QString& copy, const QString& change, qint64 pagesKept);
// The database file's bytes at `offset` of the page where the table `table` begins overwritten
// with `bytes`, its size unchanged.
void overwriteInTablePage(const QString& file, const QString& table, qint64 offset, const QByteArray& bytes);
// The page where the table or index `name` of the database file begins overwritten whole with
// 0xFF bytes, as damage leaves it: SQLite then answers every read of it with SQLITE_CORRUPT, and
// its quick check calls the file malformed. The file's change counter moves on, so that the
// connections that hold the file (the program's own registries) read it again.
void damageRootPage(const QString& file, const QString& name);
// The first page of the database file overwritten with 0xFF bytes past the 100 bytes of the file's
// header, its size unchanged: the header still says SQLite, but the schema that the page begins
// is damaged, and SQLite answers the first read of it with SQLITE_CORRUPT.
void damageFirstPage(const QString& file);
// Damage that no read reports: on the root page of the table or index `name` of the database
// file (an interior page: the table must span more than one page, see addWideRows), the child
// page of its first cell and its right-most child trade places. Every row stays in the file, but a
// look-up by key (a ROWID, or the index's key) of a row under either of the two children goes down
// the other one and finds nothing, without an error; a scan still meets every row. SQLite's quick
// check finds a table so damaged ("Rowid N out of order"); an index so damaged, only its full
// integrity check ("row N missing from index ..."). The file's change counter moves on, as with
// damageRootPage.
void swapChildPages(const QString& file, const QString& name);
// Damage that no read reports either: the root page of the table or index `name` of the database
// file (a leaf page: it fits one page) says that it holds no row. Its rows stay in the file, but
// no read meets them, without an error; SQLite's quick check finds the bytes they take unaccounted
// for ("Fragmentation of N bytes reported as 0"). The change counter moves on, as with
// damageRootPage.
void hideRows(const QString& file, const QString& name);
// Adds `count` rows to `table` of the database open on `db`, each holding in `column` a text of
// over 500 characters that begins with "Z" (so that it sorts after the codes and names of the
// program's rows) and no value in the other columns: 20 of them make a table, or an index on
// `column`, span several pages of 4096 bytes.
void addWideRows(platform::Database& db, const QString& table, const QString& column, int count);
// The file's bytes (empty when it cannot be read).
QByteArray bytesOf(const QString& file);
// Makes `file` hold `bytes`, and nothing else; false when it cannot be written whole.
bool writeBytes(const QString& file, const QByteArray& bytes);

// Files by the name of a database's journal that SQLite did not write: a user's text, which
// SQLite would take for the journal of a change cut short (and delete), is refused; an empty file
// and one beginning with the zeros SQLite writes at a journal's head before its first sync are
// left to SQLite, which takes them for no change to roll back.
struct JournalLookalike {
    const char* name;
    QByteArray bytes;
    bool refused;
};
const std::vector<JournalLookalike>& journalLookalikes();
void PrintTo(const JournalLookalike& lookalike, std::ostream* os);
// The regular files of a folder by name, each with its bytes: what a reading must leave as it
// was. A pipe is not read (nothing would come), nor is what a link leads to.
std::map<QString, QByteArray> regularFilesIn(const QString& folder);

} // namespace testsupport
