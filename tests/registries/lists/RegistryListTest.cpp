// What the taxpayer list and the intermediary list share.

#include "ListsSupport.h"

#include "app/App.h"
#include "platform/Frame.h"
#include "platform/ListBox.h"
#include "platform/Window.h"
#include "registries/Contribuenti.h"
#include "registries/Intermediari.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using RegistryListTest = liststest::ListsFixture;

// Both lists run the same checks from one table of open and list-getter functions, each seeded
// with three rows.
TEST_F(RegistryListTest, TabAndShiftTabLeaveTheListForTheButtonsAndKeepTheSelection)
{
    exec(contrib(), QStringLiteral("INSERT INTO Contribuenti (CodFisc, Denominazione) VALUES ('06363391001', 'A'), "
                                   "('00743110157', 'B'), ('12345678903', 'C')"));
    exec(interm(), QStringLiteral("INSERT INTO Intermediari (CodFisc, Numero) VALUES ('06363391001', '1'), "
                                  "('00743110157', '2'), ('12345678903', '3')"));
    const struct {
        const char* name;
        RegistryList* (*open)();
        platform::ListBox* (*list)(RegistryList*);
    } lists[] = {
        {"Contribuenti",
         [] {
             App::instance().ArchivioContribuenti_Action();
             return static_cast<RegistryList*>(Contribuenti::instance());
         },
         [](RegistryList* w) { return static_cast<Contribuenti*>(w)->lbContrib; }},
        {"Intermediari",
         [] {
             App::instance().ArchivioIntermediari_Action();
             return static_cast<RegistryList*>(Intermediari::instance());
         },
         [](RegistryList* w) { return static_cast<Intermediari*>(w)->lbIntermed; }},
    };
    for (const auto& each : lists) {
        SCOPED_TRACE(each.name);
        RegistryList* window = each.open();
        platform::ListBox* list = each.list(window);
        // The main frame is made the active window so keyboard focus can follow the click onto the
        // list.
        QApplication::setActiveWindow(platform::Frame::instance());
        clickRow(list, 1);
        ASSERT_EQ(QApplication::focusWidget(), list);

        // Tab goes from the list to pbElimina, Shift-Tab comes back, and a second Shift-Tab wraps
        // round to pbNuovo. Row 1 stays selected throughout.
        QTest::keyClick(list, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), window->pbElimina);
        EXPECT_EQ(list->listIndex(), 1);
        QTest::keyClick(window->pbElimina, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), list);
        QTest::keyClick(list, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), window->pbNuovo) << "the control before the list, round the window";
        EXPECT_EQ(list->listIndex(), 1);
        // Closed so the second list does not start with the first one in front.
        window->Close();
    }
}

// A list whose query fails, at once or after it has handed over some rows, shows no row at all:
// never a part of the registry as though it were the whole, nor an empty registry. It says why
// and closes, when it opens and when it comes back to the front.
TEST_F(RegistryListTest, AQueryThatFailsAtOnceOrPartwayIsToldAndTheListCloses)
{
    exec(contrib(), QStringLiteral("INSERT INTO Contribuenti (CodFisc, Denominazione) VALUES ('06363391001', 'A'), "
                                   "('00743110157', 'B'), ('12345678903', 'C')"));
    exec(interm(), QStringLiteral("INSERT INTO Intermediari (CodFisc, Numero) VALUES ('06363391001', '1'), "
                                  "('00743110157', '2'), ('12345678903', '3')"));
    // Under the table's name, a view over it that fails on the last code in list order.
    const QString overflow = QStringLiteral("CASE WHEN CodFisc = '12345678903' THEN abs(-9223372036854775807 - 1) ELSE ");
    const struct {
        const char* name;
        bool taxpayers;
        QString table;
        QString failingView;
        QString registry;  // as the messages name it
        void (*choose)();
        RegistryList* (*open)();
    } lists[] = {
        {"Contribuenti", true, QStringLiteral("Contribuenti"),
         QStringLiteral("CREATE VIEW Contribuenti AS SELECT CodFisc, Cognome, Nome, ") + overflow
             + QStringLiteral("Denominazione END AS Denominazione FROM Altri"),
         QStringLiteral("l'archivio dei contribuenti «Contribuenti.rsd»"),
         [] { App::instance().ArchivioContribuenti_Action(); },
         [] { return static_cast<RegistryList*>(platform::openInstanceOf<Contribuenti>()); }},
        {"Intermediari", false, QStringLiteral("Intermediari"),
         QStringLiteral("CREATE VIEW Intermediari AS SELECT CodFisc, ") + overflow
             + QStringLiteral("Numero END AS Numero FROM Altri"),
         QStringLiteral("l'archivio degli intermediari «Intermediari.rsd»"),
         [] { App::instance().ArchivioIntermediari_Action(); },
         [] { return static_cast<RegistryList*>(platform::openInstanceOf<Intermediari>()); }},
    };
    // Builds the single message expected, with the registry's name and SQLite's error text,
    // reported with code 1.
    const auto told = [](const QString& registry, const QString& why) {
        return QStringList{QStringLiteral("Non si riesce a leggere ") + registry + QStringLiteral(": SQLite risponde «")
                           + why + QStringLiteral("» (errore 1). L'elenco non può essere mostrato.")};
    };
    for (const auto& each : lists) {
        SCOPED_TRACE(each.name);
        platform::Database& db = each.taxpayers ? contrib() : interm();
        each.choose();
        RegistryList* window = each.open();
        ASSERT_TRUE(window);
        platform::ListBox* list = window->findChild<platform::ListBox*>();
        ASSERT_EQ(list->listCount(), 3);

        // Failing when the list comes back to the front, from the form.
        exec(db, QStringLiteral("ALTER TABLE ") + each.table + QStringLiteral(" RENAME TO Altri"));
        clickRow(list, 0);
        window->pbNuovo->click();
        ASSERT_NE(front(), window);
        dialogs.messages.clear();
        front()->Close();
        EXPECT_EQ(dialogs.messages, told(each.registry, QStringLiteral("no such table: ") + each.table));
        // openInstanceOf returning null shows the list closed itself, and no window is left in
        // front.
        EXPECT_EQ(each.open(), nullptr);
        EXPECT_EQ(front(), nullptr);

        // Failing partway, when it opens: it is not shown.
        exec(db, each.failingView);
        dialogs.messages.clear();
        each.choose();
        EXPECT_EQ(dialogs.messages, told(each.registry, QStringLiteral("integer overflow")));
        EXPECT_EQ(each.open(), nullptr);
        EXPECT_EQ(front(), nullptr);
    }
}

} // namespace
