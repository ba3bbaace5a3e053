#include "DatabaseRows.h"

#include "platform/Database.h"

#include <gtest/gtest.h>

namespace testsupport {

namespace {
platform::SqlValues bound(const QVariantList& values) { return {values.begin(), values.end()}; }
} // namespace

qint64 exec(platform::Database& db, const QString& sql, const QVariantList& values)
{
    EXPECT_TRUE(db.execute(sql, bound(values))) << db.errorMessage().toStdString();
    const qint64 id = db.lastRowId();
    EXPECT_TRUE(db.commit()) << db.errorMessage().toStdString();
    return id;
}

QStringList rows(platform::Database& db, const QString& sql, const QVariantList& values)
{
    auto rs = db.select(sql, bound(values));
    if (!rs)
        return {QStringLiteral("<query failed: ") + db.errorMessage() + QLatin1Char('>')};
    QStringList result;
    for (; !rs->eof(); rs->moveNext()) {
        QStringList columns;
        for (int i = 0; rs->hasField(QStringLiteral("c%1").arg(i)); ++i)
            columns << rs->fieldText(QStringLiteral("c%1").arg(i));
        result << columns.join(QLatin1Char('|'));
    }
    return result;
}

QStringList fileRows(const QString& file, const QString& sql)
{
    platform::Database db(file);
    if (!db.connect())
        return {QStringLiteral("<cannot open ") + file + QLatin1Char('>')};
    return rows(db, sql);
}

void makeDatabase(const QString& file, const QStringList& statements)
{
    platform::Database db(file);
    ASSERT_TRUE(db.createDatabaseFile()) << db.errorMessage().toStdString();
    for (const QString& statement : statements)
        ASSERT_TRUE(db.execute(statement)) << db.errorMessage().toStdString();
    ASSERT_TRUE(db.commit());
}

} // namespace testsupport
