#pragma once

#include "support/AppFixture.h"
#include "support/DatabaseRows.h"

#include <QStringList>
#include <QVariant>

namespace platform {
class Database;
class ListBox;
class Window;
class PopupMenu;
class TextField;
} // namespace platform

class Comunicazione;
class QWidget;

namespace editortest {

// The program started with a taxpayer of three places (the second under ventilation) and two
// intermediaries in its registries, the about window closed.
class EditorFixture : public testsupport::AppFixture {
protected:
    void SetUp() override;

    static constexpr const char* kPerson = "RSSMRA80A01H501U";

    platform::Database& contrib();
    platform::Database& interm();

    // Opens the editor as the new-communication window and "Apri..." do: the taxpayer, month
    // (0 = January), year and file handed over through the application object first.
    Comunicazione* openEditor(const QString& file, const QString& code = QString::fromLatin1(kPerson),
                              int month = 3, int year = 2012);
    QString archive(const QString& name = QStringLiteral("aprile.arcqv")) const { return folder.file(name); }

    static qint64 exec(platform::Database& db, const QString& sql, const QVariantList& values = {})
    {
        return testsupport::exec(db, sql, values);
    }
    static QStringList rows(platform::Database& db, const QString& sql, const QVariantList& values = {})
    {
        return testsupport::rows(db, sql, values);
    }
    static QStringList archiveRows(const QString& file, const QString& sql) { return testsupport::fileRows(file, sql); }

    // What a user does.
    static void click(QWidget* widget);
    static void choose(platform::PopupMenu* popup, int row);
    static void showTab(Comunicazione* editor, int tab);
    static void clickRow(platform::ListBox* list, int row);
    static void clickBox(platform::ListBox* list, int row, int column);
    static void type(QWidget* target, const QString& text);
    // Opens the cell editor on one cell of the day grid with a double-click.
    static platform::TextField* openCell(platform::ListBox* grid, int row, int column);
    // Types into one cell of the day grid and stores it with Return.
    static void typeCell(platform::ListBox* grid, int row, int column, const QString& text);
    // Closes a window with a click on its close box.
    // True when the window closed: it is deleted soon after, so it is not to be touched again.
    static bool closeBox(platform::Window* window);

    // Damages the taxpayer registry so that no read reports it: the taxpayer's entry in the index on
    // the code lies under the wrong key, and a look-up by its code finds nothing (see
    // testsupport::swapChildPages). What the user is told of that damage, before what follows it.
    void putTaxpayerCodeUnderTheWrongKey();
    QString taxpayerCodeUnderTheWrongKey() const;

    qint64 person = 0;
    qint64 roma = 0, milano = 0, torino = 0;
};

} // namespace editortest
