/*
 * Tests the life cycle of platform::Window document windows inside the platform::Frame window
 * area, along with the frame's quit and the menu bar's update. Sample appends each hook it runs to
 * g_events, so a test can check which hooks ran and in what order. Its static flags let a test
 * choose ahead of time whether it closes itself on open or refuses to close. The fixture resets
 * the log and the flags and shows the frame, and teardown destroys the frame, so each test starts
 * with no windows open.
 */
#include "platform/Dialogs.h"
#include "platform/Frame.h"
#include "platform/MenuBar.h"
#include "platform/Window.h"

#include "support/Input.h"
#include "support/Menus.h"
#include "support/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The event log Sample writes to. SetUp clears it, and some tests clear it again just before the
// step they check.
QStringList g_events;

class Sample : public platform::Window {
public:
    // instanceOf returns the open window of this class if there is one and makes a new one
    // otherwise, as the one-instance test checks.
    static Sample* instance() { return platform::instanceOf<Sample>(); }
    Sample() : platform::Window(QStringLiteral("Sample"), 200, 100)
    {
        ok = new QPushButton(QStringLiteral("OK"), this);
        cancel = new QPushButton(QStringLiteral("Annulla"), this);
        setDefaultButton(ok);
        setCancelButton(cancel);
        g_events << QStringLiteral("build");
    }
    QPushButton* ok;
    QPushButton* cancel;
    // Static, so a test can set it before instance() builds the window whose Event_Open or
    // Event_CancelClose reads it.
    static inline bool closeOnOpen = false;
    static inline bool refuse = false;
    // Told to the user when the window refuses to close.
    static inline QString refusal;
    void Event_EnableMenuItems() override { g_events << QStringLiteral("enable-menu"); }

protected:
    void openControls() override { g_events << QStringLiteral("controls-open"); }
    void Event_Open() override
    {
        g_events << QStringLiteral("open");
        if (closeOnOpen)
            Close();
    }
    void Event_Close() override { g_events << QStringLiteral("close"); }
    // Returning true refuses the close. The refusal message is shown first, but only when one is
    // set.
    bool Event_CancelClose() override
    {
        if (refuse && !refusal.isEmpty())
            platform::Dialogs::message(refusal);
        return refuse;
    }
    void Event_Activate() override { g_events << QStringLiteral("activate"); }
};

class Other : public platform::Window {
public:
    static Other* instance() { return platform::instanceOf<Other>(); }
    Other() : platform::Window(QStringLiteral("Other"), 100, 100) {}
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_events.clear();
        Sample::closeOnOpen = false;
        Sample::refuse = false;
        Sample::refusal.clear();
        platform::Frame::setQuitEndsEventLoop(false);
        platform::Frame::instance()->show();
    }
    void TearDown() override { platform::Frame::destroy(); }
};

TEST_F(WindowTest, CreationRunsControlsThenWindowOpenThenShows)
{
    Sample* sample = Sample::instance();
    // The constructor runs first, then the controls' open hook, then Event_Open, all before the
    // window is shown and made the front window.
    EXPECT_EQ(g_events.mid(0, 3), (QStringList{QStringLiteral("build"), QStringLiteral("controls-open"), QStringLiteral("open")}));
    EXPECT_TRUE(sample->subWindow()->isVisible());
    EXPECT_EQ(platform::Frame::instance()->frontWindow(), sample);
    EXPECT_TRUE(g_events.contains(QStringLiteral("activate")));
}

TEST_F(WindowTest, OneInstancePerClassUntilClosed)
{
    Sample* first = Sample::instance();
    EXPECT_EQ(Sample::instance(), first);
    EXPECT_NE(static_cast<platform::Window*>(Other::instance()), static_cast<platform::Window*>(first));
    // After Close, instance() builds a new window rather than handing back the closed one.
    first->Close();
    EXPECT_TRUE(g_events.contains(QStringLiteral("close")));
    QPointer<Sample> second = Sample::instance();
    EXPECT_NE(second.data(), first);
    EXPECT_FALSE(second->isClosed());
}

TEST_F(WindowTest, WindowClosedDuringCreationIsNotShownAgain)
{
    // Event_Open calls Close. The window must stay closed, a later Show must not bring it back,
    // and there is then no front window.
    Sample::closeOnOpen = true;
    QPointer<Sample> sample = Sample::instance();
    ASSERT_TRUE(sample);
    EXPECT_TRUE(sample->isClosed());
    sample->Show();
    EXPECT_FALSE(sample->isVisible());
    EXPECT_EQ(platform::Frame::instance()->frontWindow(), nullptr);
}

TEST_F(WindowTest, RefusedCloseStopsTheQuit)
{
    Sample* sample = Sample::instance();
    bool closeHandlerRan = false;
    platform::Frame::instance()->setCloseHandler([&] { closeHandlerRan = true; });
    Sample::refuse = true;
    // A refusal makes quit return false. The window stays open, the frame's close handler does not
    // run and no quit is recorded.
    EXPECT_FALSE(platform::Frame::instance()->quit());
    EXPECT_FALSE(sample->isClosed());
    EXPECT_FALSE(closeHandlerRan);
    EXPECT_FALSE(platform::Frame::instance()->quitRequested());

    Sample::refuse = false;
    EXPECT_TRUE(platform::Frame::instance()->quit());
    EXPECT_TRUE(sample->isClosed());
    EXPECT_TRUE(closeHandlerRan);
    EXPECT_TRUE(platform::Frame::instance()->quitRequested());
}

TEST_F(WindowTest, EveryClickOnTheCloseBoxIsTakenAfterARefusalThatToldTheUserWhy)
{
    // The refusal's message stands on the screen until the user answers it with the keyboard;
    // the pointer stays where it clicked.
    testsupport::ScriptedDialogs dialogs;
    // Message boxes are put on screen and recorded in dialogs.messages, so each refused click must
    // add exactly one message.
    dialogs.boxesOnScreen = true;
    Sample* sample = Sample::instance();
    QApplication::setActiveWindow(platform::Frame::instance());
    Sample::refuse = true;
    Sample::refusal = QStringLiteral("Non ancora");
    for (int click = 1; click <= 3; ++click) {
        testsupport::clickCloseBox(sample);
        EXPECT_EQ(dialogs.messages.size(), click) << "click " << click << " was not taken";
    }
    EXPECT_FALSE(sample->isClosed());
    Sample::refuse = false;
    EXPECT_TRUE(testsupport::clickCloseBox(sample));
}

TEST_F(WindowTest, ReturnAndEnterPressTheDefaultButtonAndEscapeTheCancelButton)
{
    Sample* sample = Sample::instance();
    int oks = 0;
    int cancels = 0;
    QObject::connect(sample->ok, &QPushButton::clicked, [&] { ++oks; });
    QObject::connect(sample->cancel, &QPushButton::clicked, [&] { ++cancels; });
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int oks;
        int cancels;
    } keys[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, 1, 0},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, 1, 0},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, 0, 1},
        {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, 0, 0},
    };
    for (const auto& k : keys) {
        oks = cancels = 0;
        QTest::keyClick(sample, k.key, k.modifiers);
        EXPECT_EQ(oks, k.oks) << k.name;
        EXPECT_EQ(cancels, k.cancels) << k.name;
    }
    sample->ok->setEnabled(false);
    oks = 0;
    QTest::keyClick(sample, Qt::Key_Return);
    EXPECT_EQ(oks, 0) << "a disabled default button is not pressed";
}

TEST_F(WindowTest, TheDefaultButtonIsDrawnAsSuch)
{
    Sample* sample = Sample::instance();
    // Each button beside a twin of the same text and size that no window made its default.
    const auto looksPlain = [sample](QPushButton* button) {
        QPushButton twin(button->text(), sample);
        twin.setGeometry(button->geometry());
        return button->grab().toImage() == twin.grab().toImage();
    };
    EXPECT_FALSE(looksPlain(sample->ok));
    EXPECT_TRUE(looksPlain(sample->cancel));

    // Making cancel the default takes the default look away from ok.
    sample->setDefaultButton(sample->cancel);
    EXPECT_TRUE(looksPlain(sample->ok)) << "only one default button";
    EXPECT_FALSE(looksPlain(sample->cancel));
}

TEST_F(WindowTest, ADocumentWindowClosedFromCodeTakesItsFrameAlong)
{
    const struct {
        const char* name;
        void (*close)(Sample*);
    } ways[] = {
        {"Close()", [](Sample* s) { s->Close(); }},
        {"close() on the window", [](Sample* s) { s->close(); }},
    };
    for (const auto& way : ways) {
        Sample* sample = Sample::instance();
        // A QPointer, so the frame can be tested after it may have been deleted.
        QPointer<QMdiSubWindow> frame = sample->subWindow();
        ASSERT_TRUE(frame && frame->isVisible());
        way.close(sample);
        EXPECT_TRUE(sample->isClosed()) << way.name;
        EXPECT_FALSE(frame && frame->isVisible()) << way.name;
        // Runs pending deleteLater deletions, so the closed window's frame is gone from the area's
        // list before it is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(platform::Frame::instance()->mdiArea()->subWindowList().isEmpty()) << way.name;
        EXPECT_EQ(platform::Frame::instance()->frontWindow(), nullptr) << way.name;
    }
}

TEST_F(WindowTest, DestroyingTheFrameWithDocumentWindowsOpenSignalsNothing)
{
    // The frame hides its window area as it goes, which deactivates the window in front; the
    // area's signal must not reach the half-destroyed frame and announce a front window from it.
    Sample::instance();
    Other::instance();
    ASSERT_EQ(platform::Frame::instance()->mdiArea()->subWindowList().size(), 2);
    int frontChanges = 0;
    QObject receiver;
    QObject::connect(platform::Frame::instance(), &platform::Frame::frontWindowChanged, &receiver,
                     [&] { ++frontChanges; });
    g_events.clear();

    platform::Frame::destroy();

    EXPECT_FALSE(platform::Frame::exists());
    EXPECT_EQ(frontChanges, 0);
    EXPECT_FALSE(g_events.contains(QStringLiteral("activate"))) << g_events.join(u',').toStdString();
    EXPECT_TRUE(platform::Window::openWindows().isEmpty());
}

// update first enables every action, even one two menus deep, then asks the front window through
// Event_EnableMenuItems.
TEST_F(WindowTest, MenuUpdateEnablesEverythingThenAsksTheFrontWindow)
{
    platform::MenuBar bar(platform::Frame::instance()->menuBar());
    bar.appendMenu(QStringLiteral("M"), QStringLiteral("Menu"));
    bar.appendItem(QStringLiteral("M"), QStringLiteral("Sub"), QStringLiteral("Sub"), platform::MenuBar::Kind::Menu);
    QAction* deep = bar.appendItem(QStringLiteral("Sub"), QStringLiteral("Deep"), QStringLiteral("Deep"));
    ASSERT_EQ(bar.item(QStringLiteral("Deep")), deep);

    deep->setEnabled(false);
    bar.update();
    EXPECT_TRUE(deep->isEnabled());

    Sample::instance();
    g_events.clear();
    bar.update();
    EXPECT_EQ(g_events, QStringList{QStringLiteral("enable-menu")});

    // closeItem removes the action, so item() no longer finds it by name.
    bar.closeItem(deep);
    EXPECT_EQ(bar.item(QStringLiteral("Deep")), nullptr);
}

TEST_F(WindowTest, CmdShortcutsUseTheControlKey)
{
    platform::MenuBar bar(platform::Frame::instance()->menuBar());
    bar.appendMenu(QStringLiteral("M"), QStringLiteral("Menu"));
    QAction* quit = bar.appendItem(QStringLiteral("M"), QStringLiteral("Q"), QStringLiteral("Esci"),
                                   platform::MenuBar::Kind::Quit, QStringLiteral("Cmd+Q"));
    // "Cmd+Q" becomes Ctrl+Q, and choosing the Quit item records a quit request.
    EXPECT_EQ(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    ASSERT_TRUE(testsupport::chooseMenuItem(bar, QStringLiteral("Q")));
    EXPECT_TRUE(platform::Frame::instance()->quitRequested());
}

} // namespace
