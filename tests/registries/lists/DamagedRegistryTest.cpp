// The lists and the forms of a registry that SQLite finds damaged: each read that fails is told as
// damage, and nothing is shown as though the registry held less than it does. And the forms of a
// record that is no longer in its registry.

#include "ListsSupport.h"

#include "app/App.h"
#include "app/MenuBar1.h"
#include "platform/Frame.h"
#include "platform/ListBox.h"
#include "platform/Window.h"
#include "registries/Contribuenti.h"
#include "registries/Intermediari.h"
#include "registries/SchedaContribuenti.h"
#include "registries/SchedaIntermediari.h"
#include "support/Input.h"
#include "support/Menus.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

const QString kPersona = QStringLiteral("RSSMRA85T10A562S");
const QString kSocieta = QStringLiteral("06363391001");
const QString kSocieta2 = QStringLiteral("00743110157");
const QString kDamage = QStringLiteral(
    " è danneggiato o non è quello scritto da Quorvel: SQLite non riesce a leggerlo («database disk image is "
    "malformed»). Rimettere al suo posto, accanto al programma, una copia integra del file.");

// One of the two registries, as the user reaches it and as the messages name it.
struct Registry {
    bool taxpayers;
    const char* menuItem;
    QString file;
    // What every message about its damage begins with.
    QString damaged;
    RegistryList* (*list)();
    platform::Window* (*form)();
};

const Registry kTaxpayers{true, "ArchivioContribuenti", QStringLiteral("Contribuenti.rsd"),
                          QStringLiteral("L'archivio dei contribuenti «Contribuenti.rsd»") + kDamage,
                          [] { return static_cast<RegistryList*>(platform::openInstanceOf<Contribuenti>()); },
                          [] { return static_cast<platform::Window*>(platform::openInstanceOf<SchedaContribuenti>()); }};
const Registry kIntermediaries{false, "ArchivioIntermediari", QStringLiteral("Intermediari.rsd"),
                               QStringLiteral("L'archivio degli intermediari «Intermediari.rsd»") + kDamage,
                               [] { return static_cast<RegistryList*>(platform::openInstanceOf<Intermediari>()); },
                               [] { return static_cast<platform::Window*>(platform::openInstanceOf<SchedaIntermediari>()); }};

class DamagedRegistryTest : public liststest::ListsFixture {
protected:
    void SetUp() override
    {
        ListsFixture::SetUp();
        // A company and a person in each registry, the company first in the lists; each taxpayer
        // with two places.
        exec(contrib(), QStringLiteral("INSERT INTO Contribuenti (CodFisc, Denominazione, ComunePNF, ProvPNF) "
                                       "VALUES (?, 'ALFA', 'TORINO', 'TO')"),
             {kSocieta});
        exec(contrib(), QStringLiteral("INSERT INTO Contribuenti (CodFisc, Cognome, Nome, Sesso, DataNascita, ComunePF, "
                                       "ProvPF) VALUES (?, 'ROSSI', 'MARIO', 'M', '10/12/1985', 'ROMA', 'RM')"),
             {kPersona});
        for (const char* id : {"1", "2"})
            exec(contrib(), QStringLiteral("INSERT INTO Luoghi VALUES (?, 'RM', '123', '1', 'True', '', 'ROMA', 'RM', "
                                           "'VIA ROMA 1', 'False', 'False'), (?, 'MI', '', '', 'False', 'P9', 'MILANO', "
                                           "'MI', 'VIA MILANO 2', 'False', 'False')"),
                 {QString::fromLatin1(id), QString::fromLatin1(id)});
        exec(interm(), QStringLiteral("INSERT INTO Intermediari VALUES (?, '1'), (?, '2')"), {kSocieta, kPersona});
    }

    QString fileOf(const Registry& registry) const { return programFile(registry.file); }

    // Chooses the registry's list through the menu bar; the list, when it opened.
    RegistryList* chooseList(const Registry& registry)
    {
        EXPECT_TRUE(testsupport::chooseMenuItem(*MenuBar1::instance(), QString::fromLatin1(registry.menuItem)));
        // Focus follows clicks, as on a desktop, only in the active window.
        QApplication::setActiveWindow(platform::Frame::instance());
        return registry.list();
    }

    static platform::ListBox* listBoxOf(RegistryList* list) { return list->findChild<platform::ListBox*>(); }

    // Damages the table or index `name` of the registry; its bytes as they were before.
    QByteArray damage(const Registry& registry, const char* name)
    {
        const QByteArray sound = testsupport::bytesOf(fileOf(registry));
        testsupport::damageRootPage(fileOf(registry), QString::fromLatin1(name));
        return sound;
    }

    // Puts the sound bytes back: the program's connection reads them again.
    void repair(const Registry& registry, const QByteArray& sound)
    {
        ASSERT_TRUE(testsupport::writeBytes(fileOf(registry), sound));
    }

    // Every file beside the program, with its bytes.
    std::map<QString, QByteArray> files() const { return testsupport::regularFilesIn(binFolder()); }
};

TEST_F(DamagedRegistryTest, TheListOfADamagedRegistryIsToldOnceAndNeverShown)
{
    const struct {
        const Registry& registry;
        const char* damaged;
    } cases[] = {
        {kTaxpayers, "Contribuenti"},
        {kTaxpayers, "sqlite_autoindex_Contribuenti_1"},
        {kIntermediaries, "Intermediari"},
        {kIntermediaries, "sqlite_autoindex_Intermediari_1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damaged);
        const QByteArray sound = damage(c.registry, c.damaged);
        const std::map<QString, QByteArray> before = files();
        const QStringList told{c.registry.damaged + QStringLiteral(" L'elenco non può essere mostrato.")};

        // The message stands on the screen as a modal box does, over no list: not over an empty
        // one, nor over one that comes back to the front when the box goes.
        dialogs.messages.clear();
        dialogs.boxesOnScreen = true;
        QStringList behind;
        dialogs.onMessage = [&behind, list = c.registry.list](const QString&) {
            behind << (list() ? QStringLiteral("list") : QStringLiteral("nothing"));
        };
        EXPECT_EQ(chooseList(c.registry), nullptr);
        EXPECT_EQ(dialogs.messages, told);
        EXPECT_EQ(behind, QStringList{QStringLiteral("nothing")});
        EXPECT_EQ(front(), nullptr);
        // Nothing comes back by itself: no list, no message again.
        QApplication::setActiveWindow(platform::Frame::instance());
        QApplication::processEvents();
        EXPECT_EQ(c.registry.list(), nullptr);
        EXPECT_EQ(dialogs.messages, told);
        // Chosen again, it reads once more and tells once more.
        EXPECT_EQ(chooseList(c.registry), nullptr);
        EXPECT_EQ(dialogs.messages, told + told);
        EXPECT_EQ(behind.size(), 2);
        dialogs.onMessage = nullptr;
        dialogs.boxesOnScreen = false;
        EXPECT_TRUE(files() == before) << "a byte beside the program changed";

        // The sound file put back, the same choice lists every record.
        repair(c.registry, sound);
        dialogs.messages.clear();
        RegistryList* list = chooseList(c.registry);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(listBoxOf(list)->listCount(), 2);
        EXPECT_TRUE(dialogs.messages.isEmpty());
        list->Close();
    }
}

TEST_F(DamagedRegistryTest, ApriOnARecordThatCannotBeReadOpensNoForm)
{
    const QString taxpayer = QStringLiteral(" La scheda del contribuente non può essere aperta.");
    const QString intermediary = QStringLiteral(" La scheda dell'intermediario non può essere aperta.");
    const struct {
        const char* how;
        const Registry& registry;
        const char* damaged;
        bool doubleClick;
        const QString& told; // after the registry's damage
    } cases[] = {
        // The taxpayer is there, its places cannot be read.
        {"places, Return", kTaxpayers, "Luoghi", false, taxpayer},
        {"taxpayers, double-click", kTaxpayers, "Contribuenti", true, taxpayer},
        {"intermediaries, Return", kIntermediaries, "Intermediari", false, intermediary},
        {"code index, double-click", kIntermediaries, "sqlite_autoindex_Intermediari_1", true, intermediary},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        RegistryList* window = chooseList(c.registry);
        ASSERT_NE(window, nullptr);
        platform::ListBox* rowsShown = listBoxOf(window);
        const QStringList listed = shown(rowsShown);
        ASSERT_EQ(listed.size(), 2);
        const QByteArray sound = damage(c.registry, c.damaged);
        const std::map<QString, QByteArray> before = files();

        dialogs.messages.clear();
        if (c.doubleClick) {
            doubleClickRow(rowsShown, 0);
        } else {
            clickRow(rowsShown, 0);
            testsupport::pressKey(Qt::Key_Return);
        }
        EXPECT_EQ(dialogs.messages, QStringList{c.registry.damaged + c.told});
        EXPECT_EQ(c.registry.form(), nullptr);
        // The list, never left, stays in front with what it read.
        EXPECT_EQ(front(), window);
        EXPECT_EQ(shown(rowsShown), listed);
        EXPECT_TRUE(files() == before) << "a byte beside the program changed";

        repair(c.registry, sound);
        window->Close();
    }
}

TEST_F(DamagedRegistryTest, OKAfterTheRegistryGotDamagedKeepsTheFormWithWhatWasTyped)
{
    const struct {
        const Registry& registry;
        const char* damaged;
        QString told;
    } cases[] = {
        {kTaxpayers, "Contribuenti", QStringLiteral(" Il contribuente non è stato salvato.")},
        {kTaxpayers, "sqlite_autoindex_Contribuenti_1", QStringLiteral(" Il contribuente non è stato salvato.")},
        // Read whole, the taxpayer is refused as its places are replaced: damage all the same, not a
        // code already taken.
        {kTaxpayers, "Luoghi", QStringLiteral(" Il contribuente non è stato salvato.")},
        {kIntermediaries, "Intermediari", QStringLiteral(" L'intermediario non è stato salvato.")},
        {kIntermediaries, "sqlite_autoindex_Intermediari_1", QStringLiteral(" L'intermediario non è stato salvato.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damaged);
        RegistryList* window = chooseList(c.registry);
        ASSERT_NE(window, nullptr);
        clickRow(listBoxOf(window), 0);
        testsupport::pressKey(Qt::Key_Return);
        platform::Window* form = c.registry.form();
        ASSERT_NE(form, nullptr);
        ASSERT_EQ(front(), form);
        // The company's name, or the intermediary's number, typed over.
        platform::TextField* field = c.registry.taxpayers ? static_cast<SchedaContribuenti*>(form)->efDenom
                                                          : static_cast<SchedaIntermediari*>(form)->efNum;
        QPushButton* ok = c.registry.taxpayers ? static_cast<SchedaContribuenti*>(form)->pbOK
                                               : static_cast<SchedaIntermediari*>(form)->pbOK;
        QTest::mouseClick(field, Qt::LeftButton);
        testsupport::pressKey(Qt::CTRL | Qt::Key_A);
        testsupport::typeKeys(c.registry.taxpayers ? QStringLiteral("beta") : QStringLiteral("77"));
        const QString typed = field->text();
        ASSERT_EQ(typed, c.registry.taxpayers ? QStringLiteral("BETA") : QStringLiteral("77"));

        const QByteArray sound = damage(c.registry, c.damaged);
        const std::map<QString, QByteArray> before = files();
        dialogs.messages.clear();
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_EQ(dialogs.messages, QStringList{c.registry.damaged + c.told});
        EXPECT_EQ(c.registry.form(), form);
        EXPECT_EQ(front(), form);
        EXPECT_EQ(field->text(), typed);
        EXPECT_TRUE(files() == before) << "a byte beside the program changed";

        // The sound file put back, the same "OK" saves what was typed.
        repair(c.registry, sound);
        dialogs.messages.clear();
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(c.registry.form(), nullptr);
        const QString what = c.registry.taxpayers ? QStringLiteral("Denominazione AS c0 FROM Contribuenti")
                                                  : QStringLiteral("Numero AS c0 FROM Intermediari");
        EXPECT_EQ(rows(c.registry.taxpayers ? contrib() : interm(),
                       QStringLiteral("SELECT ") + what + QStringLiteral(" WHERE CodFisc=?"), {kSocieta}),
                  QStringList{typed});
        ASSERT_EQ(c.registry.list(), window);
        window->Close();
    }
}

TEST_F(DamagedRegistryTest, EliminaAfterTheRegistryGotDamagedDeletesNothing)
{
    const struct {
        const Registry& registry;
        const char* damaged;
    } cases[] = {
        {kTaxpayers, "Contribuenti"},
        {kTaxpayers, "sqlite_autoindex_Contribuenti_1"},
        // The taxpayer goes only with its places: their failure takes it back.
        {kTaxpayers, "Luoghi"},
        {kIntermediaries, "Intermediari"},
        {kIntermediaries, "sqlite_autoindex_Intermediari_1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damaged);
        RegistryList* window = chooseList(c.registry);
        ASSERT_NE(window, nullptr);
        platform::ListBox* rowsShown = listBoxOf(window);
        const QStringList listed = shown(rowsShown);
        ASSERT_EQ(listed.size(), 2);
        const QByteArray sound = damage(c.registry, c.damaged);
        const std::map<QString, QByteArray> before = files();

        dialogs.messages.clear();
        dialogs.confirmations.clear();
        clickRow(rowsShown, 1);
        dialogs.answerConfirm(true);
        QTest::mouseClick(window->pbElimina, Qt::LeftButton);
        EXPECT_EQ(dialogs.confirmations.size(), 1);
        EXPECT_EQ(dialogs.messages, QStringList{c.registry.damaged + QStringLiteral(" Nulla è stato eliminato.")});
        EXPECT_TRUE(files() == before) << "a byte beside the program changed";
        // The list stays as it was, not read again.
        EXPECT_EQ(c.registry.list(), window);
        EXPECT_EQ(shown(rowsShown), listed);

        repair(c.registry, sound);
        window->Close();
    }
    EXPECT_EQ(rows(contrib(), QStringLiteral("SELECT count(*) AS c0 FROM Contribuenti UNION ALL "
                                             "SELECT count(*) FROM Luoghi")),
              (QStringList{QStringLiteral("2"), QStringLiteral("4")}));
    EXPECT_EQ(rows(interm(), QStringLiteral("SELECT count(*) AS c0 FROM Intermediari")), QStringList{QStringLiteral("2")});
}

// The same registries, with a record that another program deletes while its form is open.
using DeletedRecordTest = DamagedRegistryTest;

// "OK" on a record deleted meanwhile tells so, by the code the form was opened on, and writes
// nothing: the record is not made again, under its code or under one typed over it, and a deleted
// taxpayer gets no places. The form stays with what was typed, for "OK" again or "Annulla".
TEST_F(DeletedRecordTest, OKOnARecordDeletedMeanwhileIsToldAndTheFormKeepsWhatWasTyped)
{
    const QString taxpayerGone = QStringLiteral(
        "Il contribuente con codice fiscale «06363391001» non è più nell'archivio dei contribuenti (forse è stato "
        "eliminato mentre la scheda era aperta): nulla è stato salvato.");
    const QString intermediaryGone = QStringLiteral(
        "L'intermediario con codice fiscale «06363391001» non è più nell'archivio degli intermediari (forse è stato "
        "eliminato mentre la scheda era aperta): nulla è stato salvato.");
    const struct {
        const char* how;
        const Registry& registry;
        QString table;
        QString newCode; // typed over the code, or none
        bool returnKey;  // "OK" pressed with Return, or clicked
        const QString& told;
    } cases[] = {
        {"taxpayer, same code, click", kTaxpayers, QStringLiteral("Contribuenti"), QString(), false, taxpayerGone},
        {"taxpayer, a free code, Return", kTaxpayers, QStringLiteral("Contribuenti"), kSocieta2, true, taxpayerGone},
        {"intermediary, same code, Return", kIntermediaries, QStringLiteral("Intermediari"), QString(), true,
         intermediaryGone},
        // Gone before the code is found taken: the duplicate message would send the user after the
        // wrong fault.
        {"intermediary, the other's code, click", kIntermediaries, QStringLiteral("Intermediari"), kPersona, false,
         intermediaryGone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        RegistryList* window = chooseList(c.registry);
        ASSERT_NE(window, nullptr);
        clickRow(listBoxOf(window), 0);
        testsupport::pressKey(Qt::Key_Return);
        platform::Window* form = c.registry.form();
        ASSERT_NE(form, nullptr);
        ASSERT_EQ(front(), form);
        auto* taxpayerForm = c.registry.taxpayers ? static_cast<SchedaContribuenti*>(form) : nullptr;
        auto* intermediaryForm = c.registry.taxpayers ? nullptr : static_cast<SchedaIntermediari*>(form);
        platform::TextField* code = taxpayerForm ? taxpayerForm->efCodFisc : intermediaryForm->efCodFisc;
        platform::TextField* field = taxpayerForm ? taxpayerForm->efDenom : intermediaryForm->efNum;
        QPushButton* ok = taxpayerForm ? taxpayerForm->pbOK : intermediaryForm->pbOK;
        ASSERT_EQ(code->text(), kSocieta);

        // Another program deletes the record: its row alone, a taxpayer's places stay behind.
        const QByteArray sound = testsupport::bytesOf(fileOf(c.registry));
        {
            platform::Database other(fileOf(c.registry));
            ASSERT_TRUE(other.connect());
            exec(other, QStringLiteral("DELETE FROM ") + c.table + QStringLiteral(" WHERE CodFisc=?"), {kSocieta});
        }
        // The registry's rows as the program sees them: each record by row id and code, each place by
        // row id and taxpayer id.
        const auto registryRows = [&] {
            if (!c.registry.taxpayers)
                return rows(interm(), QStringLiteral("SELECT ROWID AS c0, CodFisc AS c1, Numero AS c2 FROM Intermediari "
                                                     "ORDER BY ROWID"));
            return rows(contrib(), QStringLiteral("SELECT ROWID AS c0, CodFisc AS c1, Denominazione AS c2 FROM "
                                                  "Contribuenti ORDER BY ROWID"))
                + rows(contrib(), QStringLiteral("SELECT 'L' || ROWID AS c0, IDContrib AS c1 FROM Luoghi ORDER BY ROWID"));
        };
        const QStringList rowsLeft = registryRows();
        EXPECT_EQ(rowsLeft, c.registry.taxpayers
                                ? (QStringList{QStringLiteral("2|") + kPersona + QStringLiteral("|"), QStringLiteral("L1|1"),
                                               QStringLiteral("L2|1"), QStringLiteral("L3|2"), QStringLiteral("L4|2")})
                                : QStringList{QStringLiteral("2|") + kPersona + QStringLiteral("|2")});
        const std::map<QString, QByteArray> before = files();

        // The user types over a field, and over the code too, with the keyboard.
        QTest::mouseClick(field, Qt::LeftButton);
        testsupport::pressKey(Qt::CTRL | Qt::Key_A);
        testsupport::typeKeys(taxpayerForm ? QStringLiteral("beta") : QStringLiteral("77"));
        const QString typed = field->text();
        ASSERT_EQ(typed, taxpayerForm ? QStringLiteral("BETA") : QStringLiteral("77"));
        if (!c.newCode.isEmpty()) {
            QTest::mouseClick(code, Qt::LeftButton);
            testsupport::pressKey(Qt::CTRL | Qt::Key_A);
            testsupport::typeKeys(c.newCode);
        }
        const QString typedCode = code->text();
        ASSERT_EQ(typedCode, c.newCode.isEmpty() ? kSocieta : c.newCode);

        dialogs.messages.clear();
        const auto pressOK = [&] {
            if (c.returnKey)
                testsupport::pressKey(Qt::Key_Return);
            else
                QTest::mouseClick(ok, Qt::LeftButton);
        };
        pressOK();
        EXPECT_EQ(dialogs.messages, QStringList{c.told});
        EXPECT_EQ(c.registry.form(), form);
        EXPECT_EQ(front(), form);
        EXPECT_EQ(field->text(), typed);
        EXPECT_EQ(code->text(), typedCode);
        if (taxpayerForm) {
            EXPECT_EQ(taxpayerForm->lbLuoghi->listCount(), 2);
        }
        EXPECT_EQ(registryRows(), rowsLeft);
        EXPECT_TRUE(files() == before) << "a byte beside the program changed";

        // "OK" again tells again; "Annulla" drops what was typed.
        pressOK();
        EXPECT_EQ(dialogs.messages, (QStringList{c.told, c.told}));
        EXPECT_EQ(c.registry.form(), form);
        QTest::mouseClick(taxpayerForm ? taxpayerForm->pbAnnulla : intermediaryForm->pbAnnulla, Qt::LeftButton);
        EXPECT_EQ(c.registry.form(), nullptr);
        EXPECT_EQ(front(), window);
        EXPECT_EQ(registryRows(), rowsLeft);
        EXPECT_TRUE(files() == before) << "a byte beside the program changed";
        EXPECT_EQ(dialogs.messages.size(), 2);
        EXPECT_EQ(dialogs.unexpected, 0);

        repair(c.registry, sound);
        window->Close();
    }
}

} // namespace
