#pragma once

#include "support/AppFixture.h"
#include "support/DatabaseRows.h"

#include <QStringList>
#include <QVariant>

#include <utility>
#include <vector>

namespace platform {
class Database;
class ListBox;
class Window;
} // namespace platform

namespace liststest {

// The program started with its real registries, the about window out of the way.
class ListsFixture : public testsupport::AppFixture {
protected:
    void SetUp() override;

    platform::Database& interm();
    platform::Database& contrib();

    static void exec(platform::Database& db, const QString& sql, const QVariantList& values = {})
    {
        testsupport::exec(db, sql, values);
    }
    static QStringList rows(platform::Database& db, const QString& sql, const QVariantList& values = {})
    {
        return testsupport::rows(db, sql, values);
    }

    // Whatever the list shows, one "code|text" per row.
    static QStringList shown(const platform::ListBox* list);
    static void clickRow(platform::ListBox* list, int row);
    static void doubleClickRow(platform::ListBox* list, int row);
    // The window in front.
    static platform::Window* front();
};

} // namespace liststest
