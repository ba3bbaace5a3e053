#pragma once

#include <QStringList>
#include <QVariant>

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

} // namespace testsupport
