#include "platform/Dialogs.h"

#include "support/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <vector>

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

// A name chosen with a dot but without the extension comes back from the dialog as chosen, so
// the dialog's own replace question was about that name; the extended one is asked about here.
TEST(Dialogs, AnExistingFileReachedByAppendingTheExtensionIsNotReplacedWithoutAsking)
{
    const struct {
        const char* name;
        const char* extension;
        std::vector<const char*> existing; // files in the folder
        std::vector<const char*> chosen;   // what the dialog returns each time it is shown; "" cancels
        std::vector<bool> answers;         // to our question, in order: true for "Si"
        std::vector<const char*> askedAbout;
        const char* returned; // "" for nothing
    } cases[] = {
        {"No, then cancel", ".grd00", {"gennaio.2013.grd00"}, {"gennaio.2013", ""}, {false}, {"gennaio.2013.grd00"}, ""},
        {"Si", ".grd00", {"gennaio.2013.grd00"}, {"gennaio.2013"}, {true}, {"gennaio.2013.grd00"}, "gennaio.2013.grd00"},
        {"No, then another name",
         ".grd00",
         {"gennaio.2013.grd00"},
         {"gennaio.2013", "gennaio.2013 bis"},
         {false},
         {"gennaio.2013.grd00"},
         "gennaio.2013 bis.grd00"},
        {"No, then the same name and Si",
         ".grd00",
         {"gennaio.2013.grd00"},
         {"gennaio.2013", "gennaio.2013"},
         {false, true},
         {"gennaio.2013.grd00", "gennaio.2013.grd00"},
         "gennaio.2013.grd00"},
        {"an archive",
         ".arcqv",
         {"ALFA S.p.A. gennaio.arcqv"},
         {"ALFA S.p.A. gennaio"},
         {true},
         {"ALFA S.p.A. gennaio.arcqv"},
         "ALFA S.p.A. gennaio.arcqv"},
        // The dialog itself asked about these names, or there is nothing to replace.
        {"chosen with the extension", ".grd00", {"gennaio.2013.grd00"}, {"gennaio.2013.grd00"}, {}, {}, "gennaio.2013.grd00"},
        {"extended file missing", ".grd00", {"gennaio.2013"}, {"gennaio.2013"}, {}, {}, "gennaio.2013.grd00"},
        {"cancelled", ".grd00", {"gennaio.2013.grd00"}, {""}, {}, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder folder;
        for (const char* name : c.existing) {
            QFile file(folder.file(QString::fromUtf8(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write("tenuto"), 6);
        }
        const platform::FileType type{QStringLiteral("Tipo"), QString::fromLatin1(c.extension), QString(), QString()};
        testsupport::ScriptedDialogs dialogs;
        for (const char* name : c.chosen)
            dialogs.answerFile(*name ? folder.file(QString::fromUtf8(name)) : QString());
        for (bool si : c.answers)
            dialogs.answerConfirm(si);

        const QString returned = platform::Dialogs::saveFile(type, QStringLiteral("Titolo"), QStringLiteral("proposto"));

        EXPECT_EQ(returned, *c.returned ? folder.file(QString::fromUtf8(c.returned)) : QString());
        QStringList questions;
        for (const char* name : c.askedAbout)
            questions << QStringLiteral("Il file «%1» esiste già. Sostituirlo?").arg(QString::fromUtf8(name));
        EXPECT_EQ(dialogs.confirmations, questions);
        // Shown once per choice: first on the suggested name, after a "No" on the name just chosen.
        QStringList shown;
        const QString head = QStringLiteral("save|Titolo|Tipo (*") + type.Extensions + QStringLiteral(")|");
        for (std::size_t i = 0; i < c.chosen.size(); ++i)
            shown << head + (i == 0 ? QStringLiteral("proposto") : folder.file(QString::fromUtf8(c.chosen[i - 1])));
        EXPECT_EQ(dialogs.fileDialogs, shown);
        EXPECT_EQ(dialogs.unexpected, 0);
        for (const char* name : c.existing)
            EXPECT_EQ(QFile(folder.file(QString::fromUtf8(name))).size(), 6) << name;
    }
}

} // namespace
