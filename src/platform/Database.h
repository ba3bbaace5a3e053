#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/DatabaseFiles.h"
#include "platform/Files.h"
#include "platform/Result.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class Database;
class RowReader;

// A value bound to a '?' parameter of a statement. Values never become part of the SQL text.
using SqlValue = QVariant;
using SqlValues = std::vector<SqlValue>;

// The rows of a query. The set stands on its first row right after the select (or at its
// end when the query found nothing); `moveNext` steps forward. Fields are read by column name,
// compared without regard to case.
class RecordSet {
public:
    ~RecordSet();
    RecordSet(const RecordSet&) = delete;
    RecordSet& operator=(const RecordSet&) = delete;

    bool eof() const { return m_row >= static_cast<int>(m_rows.size()); }
    void moveNext();
    int rowCount() const { return static_cast<int>(m_rows.size()); }

    bool hasField(const QString& name) const;
    // Whether the field holds no value (NULL), or there is no such field or no current row.
    bool fieldIsNull(const QString& name) const;
    QString fieldText(const QString& name) const;
    // The field read as an integer, as SQLite reads one: a real rounded, a text by the number it
    // begins with (0 when none), a number beyond the 64-bit range held at its nearest end.
    qint64 fieldInteger(const QString& name) const;
    // The field as the integer it holds, for a column the program writes integers to: an integer,
    // a real without a fraction within the 64-bit range (2.0 is 2), or no value (0). Nothing for
    // anything else, which no such column of a file the program wrote holds and which no reading
    // may turn into some integer: a real with a fraction (1.6), a real beyond the range (1e300),
    // a text ("2", "abc") or a blob.
    std::optional<qint64> fieldCheckedInteger(const QString& name) const;
    // A date column: "yyyy-MM-dd", or that followed by a time of day (see Database::dateOf);
    // invalid when empty or of any other form.
    QDate fieldDate(const QString& name) const;

    // Changes a field of the current row; `update` writes the changed fields back to that row
    // of `table`, `deleteRecord` deletes it.
    //
    // The row is the one whose ROWID the query selected. When the query did not select ROWID,
    // it is the row of `table` that still holds the values read, compared over the selected
    // columns that are columns of `table`: when those are all of its columns, identical rows
    // are interchangeable and any one of them is the row; when they are only some of them and
    // more than one row holds the values, the row cannot be told and nothing is written.
    // Writing to no row (it is gone, or the set is past its last row) is a failure, like any
    // other, with the connection's error code and message set.
    void setField(const QString& name, const SqlValue& value);
    bool update(const QString& table);
    bool deleteRecord(const QString& table);

private:
    friend class Database;
    friend class PreparedQuery;
    RecordSet(Database& db, QStringList columns, std::vector<std::vector<QVariant>> rows);
    int columnIndex(const QString& name) const;
    const QVariant& value(const QString& name) const;
    // The current row's values as they stand in the database (before any pending edit).
    const std::vector<QVariant>& storedRow() const;
    // Fills `where` and `values` with the condition that picks the current row of `table`;
    // false, with the error set, when it cannot be told.
    bool rowCondition(const QString& table, QString& where, SqlValues& values);

    Database& m_db;
    QStringList m_columns;
    std::vector<std::vector<QVariant>> m_rows;
    std::vector<std::pair<QString, QVariant>> m_edits;
    // The current row as read, kept from its first edit until the edits are written.
    std::optional<std::vector<QVariant>> m_stored;
    int m_row = 0;
};

// A table as the program reads it: its name, the columns it reads, and those of them it writes
// integers to.
struct TableShape {
    QString table;
    QStringList columns;
    QStringList integerColumns;
};

// What a database lacks of the tables the program reads.
struct ShapeFault {
    enum class Kind {
        NoTable,    // there is no table of that name
        NotATable,  // the name is a view's, or a virtual table's, or an index's...
        NoColumn,   // the table lacks `column`
        TextColumn, // `column`, one the program writes integers to, is declared for texts: SQLite
                    // would store every integer written to it as a text
    };
    Kind kind = Kind::NoTable;
    QString table;
    QString column;
};

// A row to insert: column names paired with their values, in order.
class DatabaseRecord {
public:
    void column(const QString& name, const QString& text) { m_values.emplace_back(name, text); }
    void integerColumn(const QString& name, qint64 value) { m_values.emplace_back(name, value); }
    void dateColumn(const QString& name, const QDate& date);
    const std::vector<std::pair<QString, QVariant>>& values() const { return m_values; }

private:
    std::vector<std::pair<QString, QVariant>> m_values;
};

// One connection to one SQLite database file.
//
// Other connections may hold the same file (the export and the open command read an archive
// the editor holds): a connection that finds the file locked waits a little for the lock to go
// before it gives up with SQLITE_BUSY.
//
// Writes are pending until `commit`: the first insert, update or delete after a commit or a
// rollback opens a transaction once it is ready to run (compiled, its values bound), so a
// group of changes committed together is all-or-nothing, also when the process dies halfway.
// Schema statements (CREATE ...) open no group of their own: outside a group they take effect
// at once; within one (begun with `beginImmediate`, say) they go with it.
//
// A connection is used by one thread at a time (the program has but one), so SQLite is told not
// to lock it at every call.
class Database {
public:
    Database() = default;
    explicit Database(QString path) : m_path(std::move(path)) {}
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void setDatabaseFile(const QString& path) { m_path = path; }
    QString databaseFile() const { return m_path; }

    // Opens the existing file. A file that is not an SQLite database, or cannot be read,
    // is a failed open with the library's error code and message. SQLite never opens what is not
    // a regular file: a folder, a pipe (opening one waits for a writer for ever), a socket or a
    // device, in the file's place or in the place of its journal, log or shared memory beside
    // it, is a failed open that `refusal` tells. So is a file by the journal's name that SQLite
    // did not write (a user's text, say): SQLite would take it for the journal of a change cut
    // short and delete it, or roll the database back with it. So is a file by the write-ahead
    // log's name, not empty, beside a file whose header does not say it keeps a log (one keeping
    // a rollback journal, as the program writes them): SQLite would read and write the file's
    // pages through it. So is a symbolic link by the journal's or the log's name, whether it
    // leads anywhere or nowhere (see refusalBeforeOpening). A journal SQLite wrote is rolled back
    // as ever, and a file in write-ahead-log mode opens with its log.
    bool connect();
    // The same for reading only: nothing is ever written to the file, or to a file beside it, not
    // even by SQLite itself (a read-write connection folds the changes a write-ahead log holds
    // into the file, or rolls back a change cut short). A file in write-ahead-log mode is read
    // with its log. A file holding a change cut short cannot be read so: the open fails and
    // `changeLeftUnfinished` tells. An empty file is refused too (`refusal` tells): SQLite would
    // take it for a new database and remove a log lying beside it.
    bool connectReadOnly();
    // Creates a new empty database file and opens it, refusing the same files beside it as
    // `connect` does (a new file keeps no log: any log beside it is not its own).
    bool createDatabaseFile();
    bool isOpen() const { return m_db != nullptr; }
    void close();
    // Whether the file this connection has open is no longer under its path: removed, renamed,
    // or another file put in its place since it was opened. False when nothing is open.
    bool fileMoved() const;

    bool execute(const QString& sql, const SqlValues& values = {});
    // The rows of a query, or nullptr when the statement fails.
    std::unique_ptr<RecordSet> select(const QString& sql, const SqlValues& values = {});
    // The rows of a query read forward (RowReader), or nothing when the statement cannot be
    // compiled or bound.
    std::optional<RowReader> read(const QString& sql, const SqlValues& values = {});
    bool insertRecord(const QString& table, const DatabaseRecord& record);
    qint64 lastRowId() const;

    // Opens the pending group at once and takes the file's write lock with it, waiting for
    // another connection's lock to go like any write. What is read after it cannot be changed by
    // another connection before the group ends, so a write decided on it (insert or update) is
    // never overtaken. False, with the error, when a group is pending already or the lock does
    // not come.
    bool beginImmediate();
    // A commit that fails rolls the pending changes back, so that they never ride along with a
    // later commit; the commit's error code and message stay for the caller.
    bool commit();
    bool rollback();

    bool error() const { return m_errorCode != 0; }
    int errorCode() const { return m_errorCode; }
    QString errorMessage() const { return m_errorMessage; }
    // The last failure as it stands now, to be carried on after the connection's next statement
    // has cleared it.
    DatabaseFailure failure() const { return {m_path, m_errorCode, m_extendedErrorCode, m_errorMessage}; }
    // Whether the last failure was a change that a program stopped in the middle of writing,
    // which only a connection that may write can undo (its journal lies beside the file).
    bool changeLeftUnfinished() const;

    // The refusal of the last open, when that is why it failed (see refusalBeforeOpening).
    const std::optional<FileRefusal>& refusal() const { return m_refusal; }
    // Whether the last failure was SQLite finding the file damaged, or no database at all.
    bool damagedOrNoDatabase() const;
    // The tables that `createStatements` (CREATE TABLE statements) make, each with its columns.
    static std::vector<TableShape> shapeOf(const QStringList& createStatements);
    // The first of `tables` that this database does not hold as a table with those columns
    // (compared without regard to case), its integer columns not declared for texts, or nothing.
    // Only the schema is read, nothing of the tables.
    Result<std::optional<ShapeFault>> checkShape(const std::vector<TableShape>& tables);
    // Runs SQLite's quick integrity check of the whole file: its first finding, or nothing when it
    // finds the file whole.
    Result<std::optional<QString>> quickCheck();
    // The same with SQLite's full integrity check, which also reads every index against its table:
    // an index entry under the wrong key (a row that a look-up by that index no longer finds,
    // without an error) is one of its findings, which the quick check does not look for.
    Result<std::optional<QString>> integrityCheck();

private:
    friend class RecordSet;
    friend class RowReader;
    friend class PreparedQuery;
    friend class TransactionGuard;
    bool open(int flags);
    // `open` of a file that must exist already.
    bool openExisting(int flags);
    // Runs `check`, a pragma answering "ok" or its findings: the first one as `quickCheck` tells it.
    Result<std::optional<QString>> firstFinding(const QString& check);
    sqlite3_stmt* prepare(const QString& sql, const SqlValues& values);
    bool beginIfNeeded(const QString& sql);
    bool endTransaction(const char* statement);
    // Runs a data change that must change exactly one row.
    bool changeOneRow(const QString& sql, const SqlValues& values);
    // Rolls back the pending changes after a failure, keeping that failure's error (unless
    // the rollback itself fails).
    void abandonTransaction();
    void setError(int code);
    void setError(int code, const QString& message);
    void clearError();

    QString m_path;
    sqlite3* m_db = nullptr;
    int m_errorCode = 0;
    int m_extendedErrorCode = 0;
    QString m_errorMessage;
    std::optional<FileRefusal> m_refusal;
};

// The rows of one statement, read forward as SQLite hands them over: a column's position is
// looked up once, each value is read straight from the statement, and nothing of a row is kept
// once the next one is read. For large reads, where a RecordSet would hold every value of every
// row at once.
//
//     auto rows = db.read(u"SELECT idLuogo, Data FROM Dettaglio"_s);
//     const int id = rows->column(u"idLuogo");
//     while (rows->next())
//         use(rows->integer(id));
//     if (rows->failed()) ... // the connection holds the error
class RowReader {
public:
    RowReader(RowReader&& other) noexcept;
    RowReader& operator=(RowReader&&) = delete;
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;
    ~RowReader();

    // Steps to the next row (the first call to the first row). False at the end, or when the
    // step fails: `failed` then tells, and the connection holds the error.
    bool next();
    bool failed() const { return m_failed; }

    int columnCount() const;
    // The position of the column called `name` (compared without regard to case), -1 when
    // the statement has none.
    int column(QStringView name) const;

    // The values of the current row, by position. Each reads as the same value of a
    // RecordSet does: `text` as fieldText, `integer` as fieldInteger, `checkedInteger` as
    // fieldCheckedInteger (an integer, or a real without a fraction, or no value; nothing for a
    // fraction, a text or a blob), `date` as fieldDate.
    bool isNull(int column) const;
    QString text(int column) const;
    qint64 integer(int column) const;
    std::optional<qint64> checkedInteger(int column) const;
    QDate date(int column) const;
    // Whether the value is stored as an integer (not as a text, a real, a blob or NULL).
    bool isInteger(int column) const;
    // Whether the value is stored as a text (not as a number, a blob or NULL). Asked before the
    // value is read: reading a blob as a text converts it where it stands.
    bool isText(int column) const;
    // Whether the column is a table's column declared as a text (its type names CHAR, CLOB or
    // TEXT, and not INT): SQLite then stores every value in it as a text, a blob or NULL, never
    // as a number.
    bool holdsNoNumbers(int column) const;
    // The value's text as UTF-8 bytes, without a copy: valid until the next step.
    QByteArrayView utf8(int column) const;

private:
    friend class Database;
    friend class PreparedQuery;
    // `owned`: the reader finalizes the statement; otherwise it only resets it for its owner.
    RowReader(Database& db, sqlite3_stmt* stmt, bool owned);

    Database* m_db;
    sqlite3_stmt* m_stmt;
    bool m_owned;
    bool m_failed = false;
};

// A statement prepared once and run many times with new values (for loops that would
// otherwise prepare the same text again and again).
class PreparedQuery {
public:
    PreparedQuery(Database& db, const QString& sql);
    ~PreparedQuery();
    PreparedQuery(const PreparedQuery&) = delete;
    PreparedQuery& operator=(const PreparedQuery&) = delete;

    // Runs the query with `values`; nullptr when it fails.
    std::unique_ptr<RecordSet> select(const SqlValues& values);
    // Runs the query with `values`, its rows read forward; nothing when it cannot be compiled
    // or bound. One reader at a time: the next run begins where this reader ends.
    std::optional<RowReader> read(const SqlValues& values);
    // Runs an INSERT, UPDATE or DELETE with `values`, pending until the connection commits
    // like any other change (see Database).
    bool execute(const SqlValues& values);

private:
    // Compiles the statement the first time, resets it after that, and binds `values`.
    sqlite3_stmt* bind(const SqlValues& values);

    Database& m_db;
    QString m_sql;
    sqlite3_stmt* m_stmt = nullptr;
};

// The size in bytes that the header of the SQLite database file at `path` declares, the number
// of its pages times their size; nothing when the header declares none that SQLite would trust
// (a file too short to hold one, one that is no database, one written by a program that does not
// keep the count), or none that the file alone must hold: a file in write-ahead-log mode with its
// log beside it, whose pages may lie in the log (a checkpoint cut short leaves the header
// counting pages that only the log holds).
std::optional<qint64> declaredDatabaseSize(const QString& path);

// The day a date column holds: "yyyy-MM-dd", or that followed by a blank or "T" and a time of day
// "hh:mm", "hh:mm:ss" or "hh:mm:ss.fff..." (as SQLite's own date functions write one), nothing
// before or after it. Invalid for anything else, "2012-02-10xyz" and " 2012-02-10" included.
QDate dateOfColumn(QStringView text);

// The text of the database error box: "Database Error: ", the connection's error code in
// decimal, two line ends and its error message; when a file is given, two more line ends and
// the file's path.
QString databaseErrorText(const Database& db, const QString& file = QString());
// The same text for an error kept apart from its connection.
QString databaseErrorText(int code, const QString& message, const QString& file = QString());
// Whether `code`, a database error code, says that the file is no SQLite database at all (its
// header is not SQLite's), rather than one SQLite finds damaged or cannot read now.
bool isNoDatabaseError(int code);

// Rolls back the pending changes unless committed before it goes out of scope; a commit that
// fails counts as not committed. The error that made the work fail stays readable after it.
class TransactionGuard {
public:
    explicit TransactionGuard(Database& db) : m_db(db) {}
    ~TransactionGuard() { if (!m_done) m_db.abandonTransaction(); }
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;
    bool commit() { return m_done = m_db.commit(); }

private:
    Database& m_db;
    bool m_done = false;
};

// Removes the database file `path`, with its rollback journal, when no connection holds the file:
// neither another program's nor another of this program's own. SQLite's own lock tells: the file
// is locked whole without waiting and removed while still locked, so that no connection can take
// it up between the look and the removal. Only a regular file that is empty or an SQLite database
// goes, and its journal only when it is empty or SQLite's; anything else stays. True when the file
// was removed.
bool removeDatabaseIfUnheld(const QString& path);

// Removes what creations of `target` that were cut short left beside it: the hidden files of the
// program's mark that makeHiddenFileBeside (Files.h) made for it, empty or SQLite databases that
// no connection holds, with their journals, and the journals whose database is gone, empty or
// SQLite's. Whatever else has such a name, or cannot be removed, stays, without a word.
void removeLeftoverBuildingFiles(const QString& target);

} // namespace platform
