/*
 * Builds the program's two file types into module-level owners on Initialize and drops them on
 * Release; DBase and DBase2 return references to them, so they belong between those two calls.
 */
#include "app/FileTypes1.h"

#include <memory>

namespace FileTypes1 {

namespace {
std::unique_ptr<platform::FileType> pDBase;
std::unique_ptr<platform::FileType> pDBase2;
} // namespace

void Initialize()
{
    pDBase = std::make_unique<platform::FileType>();
    pDBase->Name = QStringLiteral("Archivio di Quorvel");
    pDBase->Extensions = QStringLiteral(".arcqv");
    pDBase->MacType = QStringLiteral("QVdb");
    pDBase->MacCreator = QStringLiteral("QVap");

    pDBase2 = std::make_unique<platform::FileType>();
    pDBase2->Name = QStringLiteral("File Telematico di Quorvel");
    pDBase2->Extensions = QStringLiteral(".grd00");
    pDBase2->MacType = QString();
    pDBase2->MacCreator = QString();
}

void Release()
{
    pDBase.reset();
    pDBase2.reset();
}

// Both accessors dereference without a check, so before Initialize or after Release the pointer
// they read is null.
const platform::FileType& DBase() { return *pDBase; }
const platform::FileType& DBase2() { return *pDBase2; }

} // namespace FileTypes1
