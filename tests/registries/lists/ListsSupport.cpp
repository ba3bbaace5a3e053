#include "ListsSupport.h"

#include "app/App.h"
#include "app/Info.h"
#include "platform/Database.h"
#include "platform/Frame.h"
#include "platform/ListBox.h"
#include "platform/Window.h"

#include <QTest>

namespace liststest {

namespace {
platform::SqlValues bound(const QVariantList& values) { return {values.begin(), values.end()}; }
} // namespace

void ListsFixture::SetUp()
{
    AppFixture::SetUp();
    startProgram();
    Info::instance()->Close();
}

platform::Database& ListsFixture::interm() { return *App::instance().dbInterm; }
platform::Database& ListsFixture::contrib() { return *App::instance().dbContrib; }

void ListsFixture::exec(platform::Database& db, const QString& sql, const QVariantList& values)
{
    ASSERT_TRUE(db.execute(sql, bound(values))) << db.errorMessage().toStdString();
    ASSERT_TRUE(db.commit());
}

QStringList ListsFixture::rows(platform::Database& db, const QString& sql, const QVariantList& values)
{
    QStringList result;
    auto rs = db.select(sql, bound(values));
    if (!rs)
        return {QStringLiteral("<query failed>")};
    // Columns are read by name: the queries of the tests name them as c0, c1, ...
    for (; !rs->eof(); rs->moveNext()) {
        QStringList columns;
        for (int i = 0; rs->hasField(QStringLiteral("c%1").arg(i)); ++i)
            columns << rs->fieldText(QStringLiteral("c%1").arg(i));
        result << columns.join(QLatin1Char('|'));
    }
    return result;
}

QStringList ListsFixture::shown(const platform::ListBox* list)
{
    QStringList result;
    for (int row = 0; row < list->listCount(); ++row)
        result << list->cell(row, 0) + QLatin1Char('|') + list->cell(row, 1);
    return result;
}

void ListsFixture::clickRow(platform::ListBox* list, int row)
{
    const QRect cell = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

void ListsFixture::doubleClickRow(platform::ListBox* list, int row)
{
    const QRect cell = list->visualRect(list->model()->index(row, 0));
    // A real double-click: the first press selects the row, the second opens it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

platform::Window* ListsFixture::front() { return platform::Frame::instance()->frontWindow(); }

} // namespace liststest
