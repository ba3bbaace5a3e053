/*
 * Implements the fixture helpers shared by the list tests. Setup starts the program and closes the
 * Info window; interm and contrib return the App's two registry databases. The click helpers press
 * at the centre of a row's first cell in the list's viewport, so selection and opening go through
 * the list's own mouse handling.
 */
#include "ListsSupport.h"

#include "app/App.h"
#include "app/Info.h"
#include "platform/Database.h"
#include "platform/Frame.h"
#include "platform/ListBox.h"
#include "platform/Window.h"

#include <QTest>

namespace liststest {

void ListsFixture::SetUp()
{
    AppFixture::SetUp();
    startProgram();
    Info::instance()->Close();
}

platform::Database& ListsFixture::interm() { return *App::instance().dbInterm; }
platform::Database& ListsFixture::contrib() { return *App::instance().dbContrib; }

QStringList ListsFixture::shown(const platform::ListBox* list)
{
    QStringList result;
    // Joins columns 0 and 1 of each row with a bar, for example "RSSMRA85T10A562S|123"; an empty
    // second column gives "code|".
    for (int row = 0; row < list->listCount(); ++row)
        result << list->cell(row, 0) + QLatin1Char('|') + list->cell(row, 1);
    return result;
}

void ListsFixture::clickRow(platform::ListBox* list, int row)
{
    // visualRect of the row's first cell gives where it is drawn, so the click lands inside that
    // row while it is visible.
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
