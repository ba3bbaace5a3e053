/*
 * Checks the platform's popup menu, tab panel, progress bar and label against Qt's own widgets and
 * input. A popup filled from code stays without a selection and emits Change on every setListIndex
 * call, even one that repeats the selection. The tab panel places controls by their window's
 * coordinates, emits Change only when the front tab really changes, and switches tabs on Ctrl keys
 * from anywhere in the window. The status controls paint before their setters return. The tab
 * panel tests show the frame in SetUp and destroy it in TearDown, so each test gets new windows
 * from platform::instanceOf.
 */
#include "platform/Controls.h"
#include "platform/Frame.h"
#include "platform/Window.h"

#include "support/Input.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

using platform::PopupMenu;

namespace {

// --- PopupMenu ------------------------------------------------------------------------------

TEST(PopupMenu, FilledByCodeItStaysWithoutSelectionAndCarriesTags)
{
    PopupMenu popup;
    QSignalSpy change(&popup, &PopupMenu::Change);
    popup.addRow(QStringLiteral("Invio telematico diretto"));
    popup.addRow(QStringLiteral("06363391001"));
    // Only row 1 gets a tag; the untagged row 0 reads back 0.
    popup.setRowTag(1, 42);
    EXPECT_EQ(popup.listIndex(), -1);
    EXPECT_EQ(popup.text(), QString());
    EXPECT_EQ(change.count(), 0);
    EXPECT_EQ(popup.rowTag(1), 42);
    EXPECT_EQ(popup.rowTag(0), 0);

    popup.setListIndex(1);
    popup.addRow(QStringLiteral("00743110157"));
    EXPECT_EQ(popup.listIndex(), 1) << "a row added later leaves the selection alone";
    EXPECT_EQ(popup.text(), QStringLiteral("06363391001"));
}

TEST(PopupMenu, EverySelectionFromCodeFiresChangeBeforeTheSetterReturns)
{
    PopupMenu popup;
    for (const char* row : {"0 - Invio ordinario", "1 - Adesione", "2 - Revoca"})
        popup.addRow(QString::fromLatin1(row));
    // Each handler run reads listIndex, so an entry shows that the signal came after the new
    // selection was stored.
    QList<int> seen; // the selection each handler run found
    QObject::connect(&popup, &PopupMenu::Change, [&] { seen << popup.listIndex(); });
    const struct {
        const char* name;
        int set;
    } settings[] = {{"a row", 2}, {"the same row again", 2}, {"another row", 0}, {"no row", -1}, {"no row again", -1}};
    for (const auto& s : settings) {
        const qsizetype before = seen.size();
        popup.setListIndex(s.set);
        // ASSERT, so that seen.last() is never read from an entry of an earlier setting.
        ASSERT_EQ(seen.size(), before + 1) << s.name;
        EXPECT_EQ(seen.last(), s.set) << s.name;
        EXPECT_EQ(popup.listIndex(), s.set) << s.name;
    }
}

TEST(PopupMenu, TheUsersPickFiresChange)
{
    PopupMenu popup;
    for (const char* row : {"", "M", "F"})
        popup.addRow(QString::fromLatin1(row));
    // The spy is made after this call, so only the key's Change is counted: Down moves from row 0
    // ("") to row 1 ("M").
    popup.setListIndex(0);
    // Shown, so that the key click reaches the widget as a user's would.
    popup.show();
    QSignalSpy change(&popup, &PopupMenu::Change);
    QTest::keyClick(&popup, Qt::Key_Down);
    EXPECT_EQ(popup.listIndex(), 1);
    EXPECT_EQ(popup.text(), QStringLiteral("M"));
    EXPECT_EQ(change.count(), 1);
}

// --- TabPanel -------------------------------------------------------------------------------

// A document window holding a tab panel, as the communication editor does, with a third page.
class Tabbed : public platform::Window {
public:
    // The tests expect the window from platform::instanceOf to be visible at once.
    static Tabbed* instance() { return platform::instanceOf<Tabbed>(); }
    Tabbed() : platform::Window(QStringLiteral("Tabbed"), 663, 449)
    {
        panel = new platform::TabPanel(this);
        panel->setGeometry(20, 14, 623, 415);
        panel->appendPage(QStringLiteral("Impostazioni generali"));
        panel->appendPage(QStringLiteral("Luoghi"));
        panel->appendPage(QStringLiteral("Terza"));
        // No parent yet: place on page 0 makes it a child of that page, as the first TabPanel test
        // checks.
        first = new QPushButton(QStringLiteral("uno"));
        // Arguments are page, x, y, width, height in window coordinates: although the panel stands
        // at (20, 14), the button maps to (245, 93) in the window.
        panel->place(first, 0, 245, 93, 345, 20);
        // The popup, field and third button, one on each of the three pages, are where the Ctrl
        // key test puts the focus.
        popup = platform::newPopupMenu(panel->widget(0), "popup");
        popup->addRow(QStringLiteral("0 - Invio ordinario"));
        popup->addRow(QStringLiteral("1 - Adesione alla trasmissione telematica"));
        // Row 0 is selected so that the Ctrl key test can see whether the popup moved away from
        // it.
        popup->setListIndex(0);
        panel->place(popup, 0, 245, 125, 345, 20);
        second = new QPushButton(QStringLiteral("due"), panel->widget(1));
        panel->place(second, 1, 536, 383, 80, 22);
        field = platform::newTextField(panel->widget(1), "field");
        panel->place(field, 1, 245, 125, 103, 22);
        third = new QPushButton(QStringLiteral("tre"), panel->widget(2));
        panel->place(third, 2, 245, 93, 80, 22);
    }
    platform::TabPanel* panel;
    QPushButton* first;
    PopupMenu* popup;
    QPushButton* second;
    platform::TextField* field;
    QPushButton* third;
};

// Another document window, open behind.
class Behind : public platform::Window {
public:
    // Opened before Tabbed, it gives the frame a second window that must not come to the front on
    // a tab switch.
    static Behind* instance() { return platform::instanceOf<Behind>(); }
    Behind() : platform::Window(QStringLiteral("Behind"), 200, 100) {}
};

class TabPanelTest : public ::testing::Test {
protected:
    void SetUp() override { platform::Frame::instance()->show(); }
    void TearDown() override { platform::Frame::destroy(); }
};

TEST_F(TabPanelTest, ControlsStandWhereTheWindowCoordinatesPutThem)
{
    Tabbed* window = Tabbed::instance();
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->first->parentWidget(), window->panel->widget(0));
    EXPECT_EQ(window->second->parentWidget(), window->panel->widget(1));
    EXPECT_EQ(QRect(window->first->mapTo(window, QPoint(0, 0)), window->first->size()), QRect(245, 93, 345, 20));
    window->panel->setCurrentIndex(1);
    EXPECT_EQ(QRect(window->second->mapTo(window, QPoint(0, 0)), window->second->size()), QRect(536, 383, 80, 22));

    // Placed once the window stands in the frame's window area, a control still takes the
    // coordinates of its own window, not of the frame.
    auto* late = new QPushButton(QStringLiteral("tre"));
    // Page 1 is in front since the setCurrentIndex above, so the late button must show at once.
    window->panel->place(late, 1, 425, 383, 80, 22);
    EXPECT_EQ(QRect(late->mapTo(window, QPoint(0, 0)), late->size()), QRect(425, 383, 80, 22));
    EXPECT_TRUE(late->isVisible());
}

TEST_F(TabPanelTest, ChangeFiresOnTheUsersAndTheCodesTabChanges)
{
    Tabbed* window = Tabbed::instance();
    platform::TabPanel* panel = window->panel;
    EXPECT_EQ(panel->currentIndex(), 0) << "the first page is in front";
    EXPECT_TRUE(window->first->isVisible());
    EXPECT_FALSE(window->second->isVisible());
    QSignalSpy change(panel, &platform::TabPanel::Change);

    panel->setCurrentIndex(1);
    EXPECT_EQ(change.count(), 1);
    EXPECT_TRUE(window->second->isVisible());
    EXPECT_FALSE(window->first->isVisible());

    // A click at the centre of tab 0's rectangle, as a user would pick it.
    QTest::mouseClick(panel->tabBar(), Qt::LeftButton, {}, panel->tabBar()->tabRect(0).center());
    EXPECT_EQ(panel->currentIndex(), 0);
    EXPECT_EQ(change.count(), 2);

    panel->setCurrentIndex(0);
    EXPECT_EQ(change.count(), 2) << "the tab already in front is no change";
}

TEST_F(TabPanelTest, CtrlKeysSwitchTheTabsFromAnywhereInTheWindowAndNoPopupTakesThem)
{
    Behind::instance();
    Tabbed* window = Tabbed::instance();
    platform::TabPanel* panel = window->panel;
    // The frame is made active so that the simulated keys go to its focus widget.
    QApplication::setActiveWindow(platform::Frame::instance());
    QWidget* const onPage[] = {window->popup, window->field, window->third};
    const struct {
        int from;
        QKeyCombination key;
        int to;
        // Defaults to false, so only the last two cases disable tab 1.
        bool secondDisabled = false;
    } cases[] = {
        {0, Qt::CTRL | Qt::Key_PageDown, 1},
        {0, Qt::CTRL | Qt::Key_Tab, 1},
        {1, Qt::CTRL | Qt::Key_PageDown, 2},
        {2, Qt::CTRL | Qt::Key_Tab, 0},
        {1, Qt::CTRL | Qt::Key_PageUp, 0},
        {0, Qt::CTRL | Qt::Key_PageUp, 2},
        // Shift+Tab comes from the window system as Backtab, from a test or a remote desktop
        // maybe as Tab with Shift.
        {2, Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, 1},
        {0, Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, 2},
        {2, Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, 1},
        // A tab that cannot be chosen is passed over.
        {0, Qt::CTRL | Qt::Key_PageDown, 2, true},
        {2, Qt::CTRL | Qt::Key_PageUp, 0, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        // Set on every case, so a disabled tab does not carry over to the cases after it.
        panel->setTabEnabled(1, !c.secondDisabled);
        // Done before the spy exists, so this code change is not counted.
        panel->setCurrentIndex(c.from);
        // Reset each time: Ctrl+PageDown reaching the popup would move it off row 0.
        window->popup->setListIndex(0);
        onPage[c.from]->setFocus();
        // Focus may arrive only after events are processed, hence the wait.
        ASSERT_TRUE(testsupport::waitFor([&] { return onPage[c.from]->hasFocus(); })) << "case " << n;
        QSignalSpy change(panel, &platform::TabPanel::Change);

        testsupport::pressKey(c.key);
        // For example, case 10 starts on page 0 with tab 1 disabled: PageDown passes over 1 and
        // lands on 2; PageUp from 0 wraps to 2.
        EXPECT_EQ(panel->currentIndex(), c.to) << "case " << n;
        EXPECT_EQ(change.count(), 1) << "case " << n;
        EXPECT_EQ(window->popup->listIndex(), 0) << "case " << n << ": the popup took the key";
        EXPECT_EQ(platform::Frame::instance()->frontWindow(), window) << "case " << n << ": another window came in front";
        // The focus must move into the page now shown, not stay on the page's control that is now
        // hidden.
        EXPECT_TRUE(panel->currentWidget()->isAncestorOf(QApplication::focusWidget()))
            << "case " << n << ": the focus stayed behind on a page no longer shown";
    }
}

// --- ProgressBar and Label ------------------------------------------------------------------

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    // Returns false, so each paint still reaches the widget; the filter only counts.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

TEST(StatusControls, ValuesAndTextsSetFromCodePaintBeforeTheSetterReturns)
{
    QWidget window;
    window.resize(400, 252);
    auto* bar = new platform::ProgressBar(&window);
    bar->setGeometry(20, 212, 360, 20);
    auto* status = new platform::Label(&window);
    status->setGeometry(20, 180, 360, 20);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Flushes the paints of the first show before the counters are installed, so they count only
    // what the setters cause.
    QCoreApplication::processEvents();

    PaintCounter barPaints;
    PaintCounter statusPaints;
    bar->installEventFilter(&barPaints);
    status->installEventFilter(&statusPaints);
    // As a long handler does: no event is processed between the settings.
    status->setText(QStringLiteral("Scrivo il Record 0..."));
    // No processEvents before this check: the paint must happen inside setText itself, not later
    // in the event loop.
    EXPECT_EQ(statusPaints.paints, 1);
    bar->setValue(20);
    EXPECT_EQ(barPaints.paints, 1);
    status->setText(QStringLiteral("Scrivo il Record 1..."));
    bar->setValue(25);
    // Two setters run back to back, and each widget still paints once for each of its own
    // settings.
    EXPECT_EQ(statusPaints.paints, 2);
    EXPECT_EQ(barPaints.paints, 2);
}

} // namespace
