/*
 * Installs Qt's Italian translation on the running application at most once; a failed load leaves
 * nothing installed, so a later call tries again.
 */
#include "platform/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace platform {

void useItalianQtTexts()
{
    // Owned by the application, so that it goes with it.
    static QPointer<QTranslator> installed;
    // Without an application there is nothing to parent or install the translator on.
    if (installed || !QCoreApplication::instance())
        return;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_it"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
}

} // namespace platform
