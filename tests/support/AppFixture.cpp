/*
 * Makes a bin folder in each test's temporary folder, starts the program from it on request, and
 * calls Startup::finish only after a start.
 */
#include "AppFixture.h"

#include "app/Startup.h"
#include "platform/Frame.h"

#include <QApplication>

namespace testsupport {

void AppFixture::SetUp()
{
    QDir(folder.path()).mkpath(QStringLiteral("bin"));
    platform::Frame::setQuitEndsEventLoop(false);
}

void AppFixture::startProgram()
{
    Startup::start(platform::ProgramFolder(binFolder()));
    started = true;
}

void AppFixture::TearDown()
{
    if (started)
        Startup::finish();
    QApplication::processEvents();
}

} // namespace testsupport
