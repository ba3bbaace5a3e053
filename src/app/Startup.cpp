/*
 * Builds the program's objects before the event loop and tears them down after it. g_app owns the
 * application object for the whole run. finish() quits the frame unless it was already asked to,
 * then releases the menu bar, the frame, the application object and the file types, roughly the
 * reverse of the order start() built them in.
 */
#include "app/Startup.h"

#include "app/App.h"
#include "app/FileTypes1.h"
#include "app/Info.h"
#include "app/MenuBar1.h"
#include "platform/Frame.h"
#include "platform/Language.h"

#include <memory>

namespace Startup {

namespace {
std::unique_ptr<App> g_app;
} // namespace

void start(const platform::ProgramFolder& folder)
{
    // Before the first window, so that Qt's dialogs speak the program's language.
    platform::useItalianQtTexts();
    FileTypes1::Initialize();

    g_app = std::make_unique<App>(folder);
    MenuBar1::instance();
    g_app->registerInstance();
    platform::Frame::instance()->setCloseHandler([] { App::instance().Event_Close(); });

    g_app->AddMenuHandlers();
    Info::instance();
    g_app->Event_Open();
}

bool quitRequested() { return platform::Frame::exists() && platform::Frame::instance()->quitRequested(); }

void finish()
{
    // Quitting happens first, so the menu bar and the frame are only released once the frame has
    // been told to quit.
    if (platform::Frame::exists() && !platform::Frame::instance()->quitRequested())
        platform::Frame::instance()->quit();
    MenuBar1::release();
    platform::Frame::destroy();
    g_app.reset();
    FileTypes1::Release();
    resetQuorvelo();
}

} // namespace Startup
