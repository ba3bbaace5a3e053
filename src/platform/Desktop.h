#pragma once

#include <QString>

#include <functional>

namespace platform {

// Hands a document to the desktop's associated application. Tests replace the opener.
class Desktop {
public:
    using Opener = std::function<bool(const QString& path)>;
    static bool openDocument(const QString& path);
    // An empty opener restores the desktop's own.
    static void setOpener(Opener opener);
};

} // namespace platform
