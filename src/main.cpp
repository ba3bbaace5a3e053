/*
 * Starts the program: it stops with a hint when no display is configured, then runs Startup, then
 * the event loop unless Startup already asked to quit, then Startup's finish.
 */
#include "app/Startup.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    // This check comes before QApplication is built, so the hint is printed instead of the
    // application starting without a display.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "Quorvel needs a graphical display. Without one, run it under a virtual "
                             "display, for example:\n  xvfb-run -a %s\n", argv[0]);
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));

    Startup::start(platform::ProgramFolder::ofExecutable());
    // A quit requested during start skips the event loop and ends with code 0.
    const int result = Startup::quitRequested() ? 0 : QApplication::exec();
    Startup::finish();
    return result;
}
