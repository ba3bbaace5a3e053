/*
 * Starts the whole program for a benchmark, with every dialog sent to a counting provider, and
 * ends it again.
 */
#include "BenchSupport.h"

#include "app/Info.h"
#include "app/Startup.h"
#include "platform/Frame.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace benchsupport {

void startProgram(const QString& folder, NoDialogs& dialogs)
{
    // Creates folder/bin before start, since the program's registries live there.
    QDir(folder).mkpath(u"bin"_s);
    platform::Dialogs::setProvider(&dialogs);
    platform::Frame::setQuitEndsEventLoop(false);
    Startup::start(platform::ProgramFolder(QDir(folder).filePath(u"bin"_s)));
    Info::instance()->Close();
}

void endProgram()
{
    Startup::finish();
    // Cleared only after finish, so dialogs raised during shutdown still reach the provider.
    platform::Dialogs::setProvider(nullptr);
}

} // namespace benchsupport
