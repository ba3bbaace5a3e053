#pragma once

#include "platform/Files.h"

// Start-up and shut-down of the program, around the event loop.
namespace Startup {

// Builds the program in order: Qt's Italian texts, file types, application object with its menu
// bar, menu commands, the about window, then the application's open event.
void start(const platform::ProgramFolder& folder);
// Whether the program asked to quit during start-up (a registry that failed).
bool quitRequested();
// Releases what start() built (after the event loop has ended).
void finish();

} // namespace Startup
