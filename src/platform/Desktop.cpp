/*
 * Opens a document through the installed opener when one is set, otherwise through
 * QDesktopServices as a local file URL.
 */
#include "platform/Desktop.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform {

namespace {
Desktop::Opener g_opener;
}

bool Desktop::openDocument(const QString& path)
{
    if (g_opener)
        return g_opener(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void Desktop::setOpener(Opener opener) { g_opener = std::move(opener); }

} // namespace platform
