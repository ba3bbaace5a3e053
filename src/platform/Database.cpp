#include "platform/Database.h"

#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QFileInfo>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace platform {

namespace {

// How long a connection waits for another connection's lock on the file to go.
constexpr int kBusyTimeoutMs = 2000;

QString dateText(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

QVariant columnValue(sqlite3_stmt* stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, i);
    case SQLITE_NULL:
        return {};
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        return QString::fromUtf8(text, sqlite3_column_bytes(stmt, i));
    }
    }
}

// By byte length: a text is stored whole, also past a NUL character.
int bindText(sqlite3_stmt* stmt, int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return sqlite3_bind_text64(stmt, index, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                               SQLITE_TRANSIENT, SQLITE_UTF8);
}

int bindValue(sqlite3_stmt* stmt, int index, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return sqlite3_bind_null(stmt, index);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return sqlite3_bind_int64(stmt, index, value.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(stmt, index, value.toDouble());
    case QMetaType::QDate:
        return bindText(stmt, index, dateText(value.toDate()));
    default:
        return bindText(stmt, index, value.toString());
    }
}

// The number a text begins with, as SQLite itself reads a text as an integer: blanks first
// are skipped, then an optional sign and the digits; 0 when there are none. Nothing when the
// digits go beyond the 64-bit range.
std::optional<qint64> leadingInteger(QStringView text)
{
    text = text.trimmed();
    qsizetype end = 0;
    if (end < text.size() && (text[end] == QLatin1Char('-') || text[end] == QLatin1Char('+')))
        ++end;
    const qsizetype digits = end;
    while (end < text.size() && text[end] >= QLatin1Char('0') && text[end] <= QLatin1Char('9'))
        ++end;
    if (end == digits)
        return 0;
    bool ok = false;
    const qint64 value = text.left(end).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// 2^63: the doubles below it, down to -2^63, round to a 64-bit integer.
constexpr double kRealLimit = 9223372036854775808.0;

// A real rounded to the nearest integer; nothing beyond the 64-bit range (or for no number).
std::optional<qint64> roundedInteger(double value)
{
    if (!(value >= -kRealLimit && value < kRealLimit))
        return std::nullopt;
    return std::llround(value);
}

// A real that is an integer, as that integer: nothing for a fraction, or beyond the 64-bit range.
std::optional<qint64> wholeInteger(double value)
{
    if (!(value >= -kRealLimit && value < kRealLimit) || std::trunc(value) != value)
        return std::nullopt;
    return static_cast<qint64>(value);
}

// The integer of a value out of range, as SQLite reads it: held at the nearest end.
qint64 rangeEnd(bool negative)
{
    return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

// A text and a real read as integers as SQLite reads them (see RecordSet::fieldInteger).
qint64 integerOfText(const QString& text)
{
    if (const std::optional<qint64> leading = leadingInteger(text))
        return *leading;
    return rangeEnd(text.trimmed().startsWith(u'-'));
}

qint64 integerOfReal(double value)
{
    if (const std::optional<qint64> rounded = roundedInteger(value))
        return *rounded;
    return rangeEnd(value < 0);
}

// SQLite's own rules for the affinity of a column of the declared type `declared`: INTEGER, and
// TEXT, the one under which every number written to the column is stored as a text.
bool declaredForIntegers(QByteArrayView declared) { return declared.toByteArray().toUpper().contains("INT"); }

bool declaredForTexts(QByteArrayView declared)
{
    const QByteArray type = declared.toByteArray().toUpper();
    return !declaredForIntegers(declared) && (type.contains("CHAR") || type.contains("CLOB") || type.contains("TEXT"));
}

bool isDigits(QStringView text, qsizetype from, qsizetype count)
{
    if (from + count > text.size())
        return false;
    for (qsizetype i = from; i < from + count; ++i)
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return false;
    return true;
}

// Whether `text` is a time of day as SQLite writes one: "hh:mm", then perhaps ":ss", then
// perhaps "." and one or more digits.
bool isTimeOfDay(QStringView text)
{
    if (text.size() < 5 || !isDigits(text, 0, 2) || text[2] != QLatin1Char(':') || !isDigits(text, 3, 2))
        return false;
    if (text.mid(0, 2).toInt() > 23 || text.mid(3, 2).toInt() > 59)
        return false;
    if (text.size() == 5)
        return true;
    if (text[5] != QLatin1Char(':') || !isDigits(text, 6, 2) || text.mid(6, 2).toInt() > 59)
        return false;
    if (text.size() == 8)
        return true;
    return text[8] == QLatin1Char('.') && text.size() > 9 && isDigits(text, 9, text.size() - 9);
}

bool isDataChange(const QString& sql)
{
    const QString head = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    return head == QLatin1String("INSERT") || head == QLatin1String("UPDATE")
        || head == QLatin1String("DELETE") || head == QLatin1String("REPLACE");
}

// Steps a prepared statement to its end, collecting the rows it returns.
int collectRows(sqlite3_stmt* stmt, QStringList& columns, std::vector<std::vector<QVariant>>& rows)
{
    const int count = sqlite3_column_count(stmt);
    columns.clear();
    for (int i = 0; i < count; ++i)
        columns << QString::fromUtf8(sqlite3_column_name(stmt, i));
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::vector<QVariant> row;
        row.reserve(count);
        for (int i = 0; i < count; ++i)
            row.push_back(columnValue(stmt, i));
        rows.push_back(std::move(row));
    }
    return rc;
}

// Binds `values` to the statement's parameters in order.
int bindAll(sqlite3_stmt* stmt, const SqlValues& values)
{
    for (size_t i = 0; i < values.size(); ++i)
        if (const int rc = bindValue(stmt, static_cast<int>(i) + 1, values[i]); rc != SQLITE_OK)
            return rc;
    return SQLITE_OK;
}

bool isRowidName(const QString& name)
{
    return name.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("oid"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("_rowid_"), Qt::CaseInsensitive) == 0;
}

} // namespace

// --- RecordSet --------------------------------------------------------------------------

RecordSet::RecordSet(Database& db, QStringList columns, std::vector<std::vector<QVariant>> rows)
    : m_db(db), m_columns(std::move(columns)), m_rows(std::move(rows))
{
}

RecordSet::~RecordSet() = default;

void RecordSet::moveNext()
{
    if (!eof())
        ++m_row;
    m_edits.clear();
    m_stored.reset();
}

int RecordSet::columnIndex(const QString& name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool RecordSet::hasField(const QString& name) const { return columnIndex(name) >= 0; }

bool RecordSet::fieldIsNull(const QString& name) const { return !value(name).isValid(); }

const QVariant& RecordSet::value(const QString& name) const
{
    static const QVariant none;
    const int col = columnIndex(name);
    if (eof() || col < 0)
        return none;
    return m_rows[static_cast<size_t>(m_row)][static_cast<size_t>(col)];
}

const std::vector<QVariant>& RecordSet::storedRow() const
{
    return m_stored ? *m_stored : m_rows[static_cast<size_t>(m_row)];
}

QString RecordSet::fieldText(const QString& name) const
{
    const QVariant& v = value(name);
    return v.isValid() ? v.toString() : QString();
}

std::optional<qint64> RecordSet::fieldCheckedInteger(const QString& name) const
{
    const QVariant& v = value(name);
    switch (v.typeId()) {
    case QMetaType::QString:  // a text, or a blob: a set holds a blob as its text
        return std::nullopt;
    case QMetaType::Double:
        return wholeInteger(v.toDouble());
    default:  // an integer, or no value
        return v.toLongLong();
    }
}

qint64 RecordSet::fieldInteger(const QString& name) const
{
    const QVariant& v = value(name);
    switch (v.typeId()) {
    case QMetaType::QString:
        return integerOfText(v.toString());
    case QMetaType::Double:
        return integerOfReal(v.toDouble());
    default:
        return v.toLongLong();
    }
}

QDate RecordSet::fieldDate(const QString& name) const { return dateOfColumn(fieldText(name)); }

void RecordSet::setField(const QString& name, const SqlValue& value)
{
    if (eof())
        return;
    if (!m_stored)
        m_stored = m_rows[static_cast<size_t>(m_row)];
    const int col = columnIndex(name);
    if (col >= 0)
        m_rows[static_cast<size_t>(m_row)][static_cast<size_t>(col)] = value;
    for (auto& edit : m_edits) {
        if (edit.first.compare(name, Qt::CaseInsensitive) == 0) {
            edit.second = value;
            return;
        }
    }
    m_edits.emplace_back(name, value);
}

bool RecordSet::rowCondition(const QString& table, QString& where, SqlValues& values)
{
    if (eof()) {
        m_db.setError(SQLITE_MISUSE, QStringLiteral("The record set has no current row."));
        return false;
    }
    const std::vector<QVariant>& row = storedRow();
    for (int i = 0; i < m_columns.size(); ++i) {
        if (isRowidName(m_columns.at(i))) {
            where = QStringLiteral("ROWID=?");
            values = {row[static_cast<size_t>(i)]};
            return true;
        }
    }

    // No ROWID: the row is the one that holds the values read, over the selected columns that
    // belong to the table ("IS" so that a NULL matches a NULL).
    auto tableColumns = m_db.select(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    if (!tableColumns)
        return false;
    QStringList conditions;
    SqlValues matchValues;
    bool allColumns = true;
    for (; !tableColumns->eof(); tableColumns->moveNext()) {
        const QString column = tableColumns->fieldText(QStringLiteral("name"));
        const int i = columnIndex(column);
        if (i < 0) {
            allColumns = false;
            continue;
        }
        conditions << QLatin1Char('"') + QString(column).replace(QLatin1Char('"'), QStringLiteral("\"\""))
                + QStringLiteral("\" IS ?");
        matchValues.push_back(row[static_cast<size_t>(i)]);
    }
    if (conditions.isEmpty()) {
        m_db.setError(SQLITE_MISUSE, QStringLiteral("The query selected no column of ") + table
                                         + QStringLiteral(" by which to find its row."));
        return false;
    }
    const QString match = QStringLiteral("SELECT ROWID FROM ") + table + QStringLiteral(" WHERE ")
        + conditions.join(QStringLiteral(" AND "));
    if (!allColumns) {
        auto found = m_db.select(match + QStringLiteral(" LIMIT 2"), matchValues);
        if (!found)
            return false;
        if (found->rowCount() > 1) {
            m_db.setError(SQLITE_MISUSE, QStringLiteral("More than one row of ") + table
                                             + QStringLiteral(" holds the values read: select ROWID to tell them apart."));
            return false;
        }
    }
    where = QStringLiteral("ROWID=(") + match + QLatin1Char(')');
    values = std::move(matchValues);
    return true;
}

bool RecordSet::update(const QString& table)
{
    if (m_edits.empty() && !eof())
        return true; // nothing to write
    QString where;
    SqlValues whereValues;
    if (!rowCondition(table, where, whereValues))
        return false;
    QStringList sets;
    SqlValues values;
    for (const auto& [column, v] : m_edits) {
        sets << column + QStringLiteral("=?");
        values.push_back(v);
    }
    values.insert(values.end(), whereValues.begin(), whereValues.end());
    if (!m_db.changeOneRow(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QLatin1Char(','))
                               + QStringLiteral(" WHERE ") + where,
                           values))
        return false;
    // The row now holds what was written.
    m_edits.clear();
    m_stored.reset();
    return true;
}

bool RecordSet::deleteRecord(const QString& table)
{
    QString where;
    SqlValues values;
    if (!rowCondition(table, where, values))
        return false;
    return m_db.changeOneRow(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + where, values);
}

// --- DatabaseRecord ---------------------------------------------------------------------

void DatabaseRecord::dateColumn(const QString& name, const QDate& date)
{
    m_values.emplace_back(name, date.isValid() ? QVariant(dateText(date)) : QVariant());
}

// --- Database ---------------------------------------------------------------------------

Database::~Database() { close(); }

void Database::clearError()
{
    m_errorCode = 0;
    m_extendedErrorCode = 0;
    m_errorMessage.clear();
}

void Database::setError(int code)
{
    m_errorCode = code;
    m_extendedErrorCode = m_db ? sqlite3_extended_errcode(m_db) : code;
    m_errorMessage = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(code));
}

void Database::setError(int code, const QString& message)
{
    m_errorCode = code;
    m_extendedErrorCode = code;
    m_errorMessage = message;
}

bool Database::changeLeftUnfinished() const { return failure().changeLeftUnfinished(); }

bool Database::damagedOrNoDatabase() const { return failure().damagedOrNoDatabase(); }

bool DatabaseFailure::changeLeftUnfinished() const { return extendedCode == SQLITE_READONLY_ROLLBACK; }

bool DatabaseFailure::damagedOrNoDatabase() const { return code == SQLITE_CORRUPT || code == SQLITE_NOTADB; }

bool Database::open(int flags)
{
    // Before SQLite's first use in the program: by default it counts every allocation of every
    // connection under one lock of the whole library, which the program never asks about and
    // which connections read on threads of their own (the export's) would wait for one another at.
    static const bool uncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)uncounted;
    close();
    clearError();
    m_refusal.reset();
    if (!(flags & SQLITE_OPEN_MEMORY)) {
        m_refusal = refusalBeforeOpening(m_path, (flags & SQLITE_OPEN_READONLY) != 0);
        if (m_refusal) {
            setError(SQLITE_CANTOPEN, refusalText(*m_refusal));
            return false;
        }
    }
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFileInfo(m_path).absoluteFilePath().toUtf8().constData(), &db,
                                   flags, nullptr);
    if (rc != SQLITE_OK) {
        m_errorCode = rc;
        m_errorMessage = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        return false;
    }
    m_db = db;
    sqlite3_extended_result_codes(m_db, 0);
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    // Opening is lazy in SQLite: read the schema now so that a file that is not a database
    // (or cannot be read) fails here rather than at the first query.
    char* message = nullptr;
    const int check = sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &message);
    sqlite3_free(message);
    if (check != SQLITE_OK) {
        setError(check);
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    return true;
}

bool Database::openExisting(int flags)
{
    if (!QFileInfo::exists(m_path)) {
        m_refusal.reset();
        setError(SQLITE_CANTOPEN, QString::fromUtf8(sqlite3_errstr(SQLITE_CANTOPEN)));
        return false;
    }
    return open(flags);
}

bool Database::connect() { return openExisting(SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX); }

bool Database::connectReadOnly() { return openExisting(SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX); }

bool Database::createDatabaseFile()
{
    if (QFileInfo::exists(m_path)) {
        m_refusal.reset();
        setError(SQLITE_CANTOPEN, QStringLiteral("The file already exists."));
        return false;
    }
    return open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
}

void Database::close()
{
    if (!m_db)
        return;
    // Anything not committed is dropped, as it would be if the program stopped here.
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

sqlite3_stmt* Database::prepare(const QString& sql, const SqlValues& values)
{
    clearError();
    if (!m_db) {
        m_errorCode = SQLITE_MISUSE;
        m_errorMessage = QStringLiteral("The database is not open.");
        return nullptr;
    }
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    int rc = sqlite3_prepare_v2(m_db, utf8.constData(), static_cast<int>(utf8.size()), &stmt, nullptr);
    if (rc == SQLITE_OK)
        rc = bindAll(stmt, values);
    if (rc != SQLITE_OK) {
        setError(rc);
        sqlite3_finalize(stmt);
        return nullptr;
    }
    // Only a statement that will run opens the transaction: one that fails to compile or to
    // bind must not leave a transaction behind.
    if (!beginIfNeeded(sql)) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

bool Database::beginIfNeeded(const QString& sql)
{
    if (!isDataChange(sql) || !sqlite3_get_autocommit(m_db))
        return true;
    const int rc = sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        setError(rc);
        return false;
    }
    return true;
}

bool Database::execute(const QString& sql, const SqlValues& values)
{
    sqlite3_stmt* stmt = prepare(sql, values);
    if (!stmt)
        return false;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        setError(rc);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

std::unique_ptr<RecordSet> Database::select(const QString& sql, const SqlValues& values)
{
    sqlite3_stmt* stmt = prepare(sql, values);
    if (!stmt)
        return nullptr;
    QStringList columns;
    std::vector<std::vector<QVariant>> rows;
    const int rc = collectRows(stmt, columns, rows);
    if (rc != SQLITE_DONE) {
        setError(rc);
        sqlite3_finalize(stmt);
        return nullptr;
    }
    sqlite3_finalize(stmt);
    return std::unique_ptr<RecordSet>(new RecordSet(*this, std::move(columns), std::move(rows)));
}

bool Database::insertRecord(const QString& table, const DatabaseRecord& record)
{
    QStringList names;
    QStringList marks;
    SqlValues values;
    for (const auto& [name, value] : record.values()) {
        names << name;
        marks << QStringLiteral("?");
        values.push_back(value);
    }
    return execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(QLatin1Char(','))
                       + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QStringLiteral(")"),
                   values);
}

qint64 Database::lastRowId() const { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }

bool Database::changeOneRow(const QString& sql, const SqlValues& values)
{
    if (!execute(sql, values))
        return false;
    if (sqlite3_changes(m_db) == 0) {
        setError(SQLITE_NOTFOUND, QStringLiteral("The row is no longer in the table."));
        return false;
    }
    return true;
}

bool Database::beginImmediate()
{
    clearError();
    if (!m_db) {
        setError(SQLITE_MISUSE, QStringLiteral("The database is not open."));
        return false;
    }
    if (!sqlite3_get_autocommit(m_db)) {
        setError(SQLITE_MISUSE, QStringLiteral("Changes are pending already."));
        return false;
    }
    const int rc = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        setError(rc);
        return false;
    }
    return true;
}

bool Database::commit()
{
    if (endTransaction("COMMIT"))
        return true;
    // SQLite keeps the transaction open after a refused commit (a busy file, a deferred
    // constraint): left so, its work would go out with the next, unrelated commit.
    abandonTransaction();
    return false;
}

void Database::abandonTransaction()
{
    if (!m_db || sqlite3_get_autocommit(m_db))
        return;
    const int rc = sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        setError(rc);
}

bool Database::rollback() { return endTransaction("ROLLBACK"); }

bool Database::endTransaction(const char* statement)
{
    clearError();
    if (!m_db)
        return false;
    if (sqlite3_get_autocommit(m_db))
        return true; // nothing pending
    const int rc = sqlite3_exec(m_db, statement, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        setError(rc);
        return false;
    }
    return true;
}

std::vector<TableShape> Database::shapeOf(const QStringList& createStatements)
{
    std::vector<TableShape> shapes;
    Database scratch(QStringLiteral(":memory:"));
    if (!scratch.open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY | SQLITE_OPEN_NOMUTEX))
        return shapes;
    for (const QString& statement : createStatements)
        scratch.execute(statement);
    auto tables = scratch.read(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY ROWID"));
    while (tables && tables->next()) {
        TableShape shape{tables->text(0), {}, {}};
        auto columns =
            scratch.read(QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid"), {shape.table});
        while (columns && columns->next()) {
            shape.columns << columns->text(0);
            if (declaredForIntegers(columns->utf8(1)))
                shape.integerColumns << columns->text(0);
        }
        shapes.push_back(std::move(shape));
    }
    return shapes;
}

Result<std::optional<ShapeFault>> Database::checkShape(const std::vector<TableShape>& tables)
{
    for (const TableShape& table : tables) {
        // SQLite takes a name without regard to the case of its ASCII letters, as NOCASE does.
        // Triggers have names of their own: one may share the table's name, before it or after.
        auto found = read(
            QStringLiteral("SELECT type, sql FROM sqlite_master WHERE name=? COLLATE NOCASE AND type<>'trigger'"),
            {table.table});
        if (!found)
            return failure();
        QString type;
        QString sql;
        if (found->next()) {
            type = found->text(0);
            sql = found->text(1);
        } else if (found->failed()) {
            return failure();
        }
        if (type.isEmpty())
            return std::optional(ShapeFault{ShapeFault::Kind::NoTable, table.table, QString()});
        // A view or a virtual table reads through a query or a module of its own: nothing
        // bounds what reading it does.
        if (type != QLatin1String("table") || sql.simplified().startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive))
            return std::optional(ShapeFault{ShapeFault::Kind::NotATable, table.table, QString()});
        auto columns = read(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table.table});
        if (!columns)
            return failure();
        QStringList present;
        QStringList forTexts;
        while (columns->next()) {
            present << columns->text(0);
            if (declaredForTexts(columns->utf8(1)))
                forTexts << columns->text(0);
        }
        if (columns->failed())
            return failure();
        for (const QString& column : table.columns) {
            if (!present.contains(column, Qt::CaseInsensitive))
                return std::optional(ShapeFault{ShapeFault::Kind::NoColumn, table.table, column});
            if (table.integerColumns.contains(column) && forTexts.contains(column, Qt::CaseInsensitive))
                return std::optional(ShapeFault{ShapeFault::Kind::TextColumn, table.table, column});
        }
    }
    return std::optional<ShapeFault>();
}

Result<std::optional<QString>> Database::quickCheck()
{
    return firstFinding(QStringLiteral("PRAGMA quick_check(1)"));
}

Result<std::optional<QString>> Database::integrityCheck()
{
    return firstFinding(QStringLiteral("PRAGMA integrity_check(1)"));
}

Result<std::optional<QString>> Database::firstFinding(const QString& check)
{
    QString finding;
    // The first finding is enough to refuse the file; looking for more only takes time.
    auto rows = read(check);
    if (!rows)
        return failure();
    if (rows->next()) {
        const QString first = rows->text(0);
        if (first != QLatin1String("ok")) {
            // Its first line but the one naming the schema ("*** in database main ***").
            for (const QString& line : first.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                if (!line.startsWith(QLatin1String("***"))) {
                    finding = line;
                    break;
                }
            }
            if (finding.isEmpty())
                finding = first;
        }
    }
    if (rows->failed())
        return failure();
    if (finding.isEmpty())
        return std::optional<QString>();
    return std::optional(finding);
}

std::optional<qint64> declaredDatabaseSize(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArrayView("SQLite format 3\0", 16)))
        return std::nullopt;
    const auto byte = [&header](int at) { return static_cast<quint32>(static_cast<unsigned char>(header[at])); };
    const auto bigEndian4 = [&byte](int at) { return byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3); };
    // The page size, a power of two from 512 to 65536, the last written as 1.
    const quint32 written = byte(16) << 8 | byte(17);
    const qint64 pageSize = written == 1 ? 65536 : written;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return std::nullopt;
    // The count of pages at 28 counts only when the change counter at 24 matches the one at 92
    // that tells which change wrote it: a program that did not keep it leaves them apart.
    const quint32 pages = bigEndian4(28);
    if (pages == 0 || bigEndian4(24) != bigEndian4(92))
        return std::nullopt;
    // Write-ahead-log mode is 2 at 18 and 19: SQLite then reads the pages its log holds from there.
    if (byte(18) == 2 && byte(19) == 2 && QFileInfo::exists(path + QStringLiteral("-wal")))
        return std::nullopt;
    return pageSize * static_cast<qint64>(pages);
}

QDate dateOfColumn(QStringView text)
{
    if (text.size() < 10 || !isDigits(text, 0, 4) || text[4] != QLatin1Char('-') || !isDigits(text, 5, 2)
        || text[7] != QLatin1Char('-') || !isDigits(text, 8, 2))
        return QDate();
    if (text.size() > 10 && (text.size() == 11 || (text[10] != QLatin1Char(' ') && text[10] != QLatin1Char('T'))
                             || !isTimeOfDay(text.mid(11))))
        return QDate();
    return QDate(text.mid(0, 4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
}

QString databaseErrorText(int code, const QString& message, const QString& file)
{
    QString text = QStringLiteral("Database Error: ") + QString::number(code) + QStringLiteral("\n\n") + message;
    if (!file.isEmpty())
        text += QStringLiteral("\n\n") + QDir::toNativeSeparators(file);
    return text;
}

bool isNoDatabaseError(int code) { return code == SQLITE_NOTADB; }

QString databaseErrorText(const Database& db, const QString& file)
{
    return databaseErrorText(db.errorCode(), db.errorMessage(), file);
}

std::optional<RowReader> Database::read(const QString& sql, const SqlValues& values)
{
    sqlite3_stmt* stmt = prepare(sql, values);
    if (!stmt)
        return std::nullopt;
    return RowReader(*this, stmt, true);
}

// --- RowReader --------------------------------------------------------------------------

RowReader::RowReader(Database& db, sqlite3_stmt* stmt, bool owned) : m_db(&db), m_stmt(stmt), m_owned(owned) {}

RowReader::RowReader(RowReader&& other) noexcept
    : m_db(other.m_db), m_stmt(std::exchange(other.m_stmt, nullptr)), m_owned(other.m_owned),
      m_failed(other.m_failed)
{
}

RowReader::~RowReader()
{
    if (m_owned)
        sqlite3_finalize(m_stmt);
    else if (m_stmt)
        sqlite3_reset(m_stmt);
}

bool RowReader::next()
{
    if (!m_stmt || m_failed)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE) {
        m_failed = true;
        m_db->setError(rc);
    }
    return false;
}

int RowReader::columnCount() const { return m_stmt ? sqlite3_column_count(m_stmt) : 0; }

int RowReader::column(QStringView name) const
{
    for (int i = 0; i < columnCount(); ++i)
        if (name.compare(QString::fromUtf8(sqlite3_column_name(m_stmt, i)), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool RowReader::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

bool RowReader::isInteger(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_INTEGER; }

bool RowReader::isText(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_TEXT; }

bool RowReader::holdsNoNumbers(int column) const
{
    const char* declared = sqlite3_column_decltype(m_stmt, column);
    return declared && declaredForTexts(declared);  // no type: an expression, not a table's column
}

QByteArrayView RowReader::utf8(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QByteArrayView(text, sqlite3_column_bytes(m_stmt, column));
}

QString RowReader::text(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_FLOAT:
        // As a RecordSet shows a real: the shortest text that reads back as the same number.
        return QString::number(sqlite3_column_double(m_stmt, column), 'g', QLocale::FloatingPointShortest);
    default:
        return QString::fromUtf8(utf8(column));
    }
}

std::optional<qint64> RowReader::checkedInteger(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(m_stmt, column);
    case SQLITE_FLOAT:
        return wholeInteger(sqlite3_column_double(m_stmt, column));
    case SQLITE_NULL:
        return 0;
    default:  // a text or a blob
        return std::nullopt;
    }
}

qint64 RowReader::integer(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(m_stmt, column);
    case SQLITE_FLOAT:
        return integerOfReal(sqlite3_column_double(m_stmt, column));
    case SQLITE_NULL:
        return 0;
    default:
        return integerOfText(QString::fromUtf8(utf8(column)));
    }
}

QDate RowReader::date(int column) const { return dateOfColumn(text(column)); }

// --- PreparedQuery ----------------------------------------------------------------------

PreparedQuery::PreparedQuery(Database& db, const QString& sql) : m_db(db), m_sql(sql) {}

PreparedQuery::~PreparedQuery() { sqlite3_finalize(m_stmt); }

sqlite3_stmt* PreparedQuery::bind(const SqlValues& values)
{
    m_db.clearError();
    if (!m_db.m_db) {
        m_db.setError(SQLITE_MISUSE, QStringLiteral("The database is not open."));
        return nullptr;
    }
    if (!m_stmt) {
        const QByteArray utf8 = m_sql.toUtf8();
        const int rc = sqlite3_prepare_v2(m_db.m_db, utf8.constData(), static_cast<int>(utf8.size()), &m_stmt, nullptr);
        if (rc != SQLITE_OK) {
            m_db.setError(rc);
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            return nullptr;
        }
    }
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    if (const int rc = bindAll(m_stmt, values); rc != SQLITE_OK) {
        m_db.setError(rc);
        return nullptr;
    }
    return m_stmt;
}

std::optional<RowReader> PreparedQuery::read(const SqlValues& values)
{
    if (!bind(values))
        return std::nullopt;
    return RowReader(m_db, m_stmt, false);
}

bool PreparedQuery::execute(const SqlValues& values)
{
    if (!bind(values) || !m_db.beginIfNeeded(m_sql))
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc != SQLITE_DONE)
        m_db.setError(rc);  // before the reset, while the message is the step's own
    sqlite3_reset(m_stmt);
    return rc == SQLITE_DONE;
}

std::unique_ptr<RecordSet> PreparedQuery::select(const SqlValues& values)
{
    if (!bind(values))
        return nullptr;
    QStringList columns;
    std::vector<std::vector<QVariant>> rows;
    const int rc = collectRows(m_stmt, columns, rows);
    sqlite3_reset(m_stmt);
    if (rc != SQLITE_DONE) {
        m_db.setError(rc);
        return nullptr;
    }
    return std::unique_ptr<RecordSet>(new RecordSet(m_db, std::move(columns), std::move(rows)));
}

// --- Files no connection holds ----------------------------------------------------------

namespace {

// Whether `path` names a regular file itself, not through a symbolic link.
bool isRegularFile(const QByteArray& path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether anything at all has the name `path`, a link leading nowhere included.
bool nameTaken(const QByteArray& path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

// Whether the file SQLite has open as `file` is empty or an SQLite database.
bool isEmptyOrDatabase(sqlite3_file* file)
{
    static const char kHeader[16] = "SQLite format 3";  // and its NUL
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return false;
    char head[sizeof kHeader];
    return size == 0
        || (size >= sqlite3_int64(sizeof head) && file->pMethods->xRead(file, head, sizeof head, 0) == SQLITE_OK
            && std::memcmp(head, kHeader, sizeof head) == 0);
}

} // namespace

bool Database::fileMoved() const
{
    int moved = 0;
    return m_db && sqlite3_file_control(m_db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

bool removeDatabaseIfUnheld(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (!isRegularFile(name))
        return false;
    // Opening reads nothing yet: a file that is no database, or one with a hot journal, is locked
    // as it lies (nothing is played back into a file about to go). A symbolic link put at the
    // name meanwhile is not followed.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX,
                        nullptr)
        != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    bool removed = false;
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file && file->pMethods) {
        // SQLite's own lock steps, shared then exclusive, on the file itself: below the busy
        // handler, so either is refused at once while any connection holds the file, this
        // program's own included (SQLite keeps their locks per file, not per connection).
        if (file->pMethods->xLock(file, SQLITE_LOCK_SHARED) == SQLITE_OK) {
            int moved = 1;
            // The name must still lead to the file locked: one that took another name since it
            // was opened (a finished file taking its own) is no longer this leftover.
            if (file->pMethods->xLock(file, SQLITE_LOCK_EXCLUSIVE) == SQLITE_OK
                && sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved == 0
                && isEmptyOrDatabase(file)) {
                removed = ::unlink(name.constData()) == 0;
                const QString journal = path + kJournalSuffix;
                // Its journal goes with it: left, it would only wait as an orphan for the next look.
                if (removed && isEmptyOrJournal(journal))
                    (void)::unlink(QFile::encodeName(journal).constData());
            }
            file->pMethods->xUnlock(file, SQLITE_LOCK_NONE);
        }
    }
    sqlite3_close(db);
    return removed;
}

void removeLeftoverBuildingFiles(const QString& target)
{
    for (const QString& file : hiddenFilesBeside(target))
        removeDatabaseIfUnheld(file);
    // A journal whose database is gone serves nobody: SQLite makes a journal only beside its
    // database, and a building file's journal is gone before the file takes its own name.
    for (const QString& journal : hiddenFilesBeside(target, kJournalSuffix)) {
        if (!nameTaken(QFile::encodeName(journal.chopped(kJournalSuffix.size()))) && isEmptyOrJournal(journal))
            (void)::unlink(QFile::encodeName(journal).constData());
    }
}

} // namespace platform
