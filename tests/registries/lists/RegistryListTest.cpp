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
        QApplication::setActiveWindow(platform::Frame::instance());
        clickRow(list, 1);
        ASSERT_EQ(QApplication::focusWidget(), list);

        QTest::keyClick(list, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), window->pbElimina);
        EXPECT_EQ(list->listIndex(), 1);
        QTest::keyClick(window->pbElimina, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), list);
        QTest::keyClick(list, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), window->pbNuovo) << "the control before the list, round the window";
        EXPECT_EQ(list->listIndex(), 1);
        window->Close();
    }
}

// A list whose query fails, at once or after it has handed over some rows, shows no row at all:
// never a part of the registry as though it were the whole. Nothing is reported.
TEST_F(RegistryListTest, AQueryThatFailsAtOnceOrPartwayListsNothing)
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
        RegistryList* (*open)();
    } lists[] = {
        {"Contribuenti", true, QStringLiteral("Contribuenti"),
         QStringLiteral("CREATE VIEW Contribuenti AS SELECT CodFisc, Cognome, Nome, ") + overflow
             + QStringLiteral("Denominazione END AS Denominazione FROM Altri"),
         [] {
             App::instance().ArchivioContribuenti_Action();
             return static_cast<RegistryList*>(Contribuenti::instance());
         }},
        {"Intermediari", false, QStringLiteral("Intermediari"),
         QStringLiteral("CREATE VIEW Intermediari AS SELECT CodFisc, ") + overflow
             + QStringLiteral("Numero END AS Numero FROM Altri"),
         [] {
             App::instance().ArchivioIntermediari_Action();
             return static_cast<RegistryList*>(Intermediari::instance());
         }},
    };
    for (const auto& each : lists) {
        SCOPED_TRACE(each.name);
        platform::Database& db = each.taxpayers ? contrib() : interm();
        RegistryList* window = each.open();
        platform::ListBox* list = window->findChild<platform::ListBox*>();
        ASSERT_EQ(list->listCount(), 3);

        exec(db, QStringLiteral("ALTER TABLE ") + each.table + QStringLiteral(" RENAME TO Altri"));
        for (const bool partway : {false, true}) {
            SCOPED_TRACE(partway ? "partway" : "at once");
            if (partway)
                exec(db, each.failingView);
            clickRow(list, 0);
            // Back from the form, the list reloads.
            window->pbNuovo->click();
            ASSERT_NE(front(), window);
            front()->Close();
            ASSERT_EQ(front(), window);
            EXPECT_EQ(list->listCount(), 0);
            EXPECT_EQ(list->listIndex(), -1);
            EXPECT_FALSE(window->pbApri->isEnabled());
            EXPECT_FALSE(window->pbElimina->isEnabled());
        }
        window->Close();
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

} // namespace
