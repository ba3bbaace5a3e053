// What the taxpayer list and the intermediary list share.

#include "ListsSupport.h"

#include "app/App.h"
#include "platform/Frame.h"
#include "platform/ListBox.h"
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

} // namespace
