#include "platform/Dialogs.h"

#include "support/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(Dialogs, ASavedFileAlwaysEndsWithTheExtensionOfItsType)
{
    const platform::FileType archive{QStringLiteral("Archivio di Quorvel"), QStringLiteral(".arcqv"), QString(), QString()};
    const struct {
        const char* chosen;
        const char* returned;
    } cases[] = {
        {"/dati/gennaio", "/dati/gennaio.arcqv"},
        {"/dati/gennaio.arcqv", "/dati/gennaio.arcqv"},
        {"/dati/GENNAIO.ARCQV", "/dati/GENNAIO.ARCQV"},
        {"/dati/gennaio.2012", "/dati/gennaio.2012.arcqv"},
        {"/dati/gennaio.grd00", "/dati/gennaio.grd00.arcqv"},
        {"", ""}, // cancelled
    };
    for (const auto& c : cases) {
        testsupport::ScriptedDialogs dialogs;
        dialogs.answerFile(QString::fromLatin1(c.chosen));
        EXPECT_EQ(platform::Dialogs::saveFile(archive, QStringLiteral("Salva"), QStringLiteral("gennaio")),
                  QString::fromLatin1(c.returned))
            << c.chosen;
    }
}

} // namespace
