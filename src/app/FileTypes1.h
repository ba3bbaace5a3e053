#pragma once

#include "platform/FileType.h"

// The program's own kinds of file.
namespace FileTypes1 {

// Builds both file types; run once at start-up.
void Initialize();
// Drops them at the end of the run.
void Release();

// A communication archive: "Archivio di Quorvel", ".arcqv", Mac type "QVdb", creator "QVap".
const platform::FileType& DBase();
// The telematic file: "File Telematico di Quorvel", ".grd00", no Mac codes.
const platform::FileType& DBase2();

} // namespace FileTypes1
