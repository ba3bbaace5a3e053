/*
 * Builds the program's menu bar on the frame's bar and looks up its items by name. The single
 * instance is made on the first call to instance and held through a QPointer. Once release deletes
 * it, or it is deleted some other way, the pointer reads null and the next instance call builds a
 * fresh one. The constructor fills three menus in turn: archive, edit and help. The free accessors
 * find an item by name through that instance, giving null when no bar exists, and never build one.
 */
#include "app/MenuBar1.h"

#include "platform/Frame.h"

#include <QAction>
#include <QMenuBar>
#include <QPointer>

namespace {
QPointer<MenuBar1> g_menuBar;

platform::MenuItem* lookUp(const QString& name) { return g_menuBar ? g_menuBar->item(name) : nullptr; }
} // namespace

using Kind = platform::MenuBar::Kind;

MenuBar1::MenuBar1() : platform::MenuBar(platform::Frame::instance()->menuBar())
{
    Untitled0();
    Untitled1();
    Untitled2();
}

MenuBar1* MenuBar1::instance()
{
    if (!g_menuBar)
        g_menuBar = new MenuBar1;
    return g_menuBar;
}

// Deleting a null pointer does nothing, so release may be called when no bar exists.
void MenuBar1::release() { delete g_menuBar.data(); }

// In each text "&" marks the letter underlined for the keyboard (Alt and a menu's letter, an
// item's letter in its open menu); no two entries of one menu share a letter.

void MenuBar1::Untitled0()
{
    appendMenu(QStringLiteral("ArchivioMenu"), QStringLiteral("&Archivio"));
    appendItem(QStringLiteral("ArchivioMenu"), QStringLiteral("ArchivioContribuenti"), QStringLiteral("&Contribuenti..."));
    appendItem(QStringLiteral("ArchivioMenu"), QStringLiteral("ArchivioIntermediari"), QStringLiteral("&Intermediari..."));
    // With Kind::Menu, this entry's name then serves as the menu of the next three items, which is
    // how they come to sit under it.
    appendItem(QStringLiteral("ArchivioMenu"), QStringLiteral("ArchivioComunicazioni"), QStringLiteral("Co&municazioni"), Kind::Menu);
    appendItem(QStringLiteral("ArchivioComunicazioni"), QStringLiteral("ComunicazioniNuova"), QStringLiteral("&Nuova"));
    appendItem(QStringLiteral("ArchivioComunicazioni"), QStringLiteral("ComunicazioniApri"), QStringLiteral("&Apri..."));
    appendItem(QStringLiteral("ArchivioComunicazioni"), QStringLiteral("ComunicazioniEsporta"), QStringLiteral("&Esporta..."));
    appendItem(QStringLiteral("ArchivioMenu"), QStringLiteral("ArchivioEsci"), QStringLiteral("&Esci"), Kind::Quit, QStringLiteral("Cmd+Q"));
}

void MenuBar1::Untitled1()
{
    const QString menu = QStringLiteral("EditMenu");
    appendMenu(menu, QStringLiteral("&Composizione"));
    appendItem(menu, QStringLiteral("EditUndo"), QStringLiteral("&Annulla"), Kind::Normal, QStringLiteral("Cmd+Z"));
    appendItem(menu, QStringLiteral("UntitledMenu1"), QStringLiteral("-"), Kind::Separator);
    appendItem(menu, QStringLiteral("EditCut"), QStringLiteral("&Taglia"), Kind::Normal, QStringLiteral("Cmd+X"));
    appendItem(menu, QStringLiteral("EditCopy"), QStringLiteral("&Copia"), Kind::Normal, QStringLiteral("Cmd+C"));
    appendItem(menu, QStringLiteral("EditPaste"), QStringLiteral("&Incolla"), Kind::Normal, QStringLiteral("Cmd+V"));
    appendItem(menu, QStringLiteral("EditClear"), QStringLiteral("Ca&ncella"));
    appendItem(menu, QStringLiteral("UntitledMenu0"), QStringLiteral("-"), Kind::Separator);
    appendItem(menu, QStringLiteral("EditSelectAll"), QStringLiteral("&Seleziona tutto"), Kind::Normal, QStringLiteral("Cmd+A"));
}

void MenuBar1::Untitled2()
{
    const QString menu = QStringLiteral("HelpMenu");
    appendMenu(menu, QStringLiteral("&Help"));
    appendItem(menu, QStringLiteral("HelpQuorvelLeggimi"), QStringLiteral("&Quorvel Leggimi!"));
    // App::Event_Open closes this separator through UntitledSeparator(), which finds it by this
    // name, so the two names must stay the same.
    appendItem(menu, QStringLiteral("UntitledSeparator"), QStringLiteral("-"), Kind::Separator);
    appendItem(menu, QStringLiteral("ArchivioInfosuQuorvel"), QStringLiteral("&Info su Quorvel"), Kind::ApplicationMenu);
}

// Each accessor is a lookup by name on the live bar. Its string must match the name given in the
// Untitled methods above.
platform::MenuItem* UntitledSeparator() { return lookUp(QStringLiteral("UntitledSeparator")); }
platform::MenuItem* ComunicazioniEsporta() { return lookUp(QStringLiteral("ComunicazioniEsporta")); }
platform::MenuItem* ComunicazioniApri() { return lookUp(QStringLiteral("ComunicazioniApri")); }
platform::MenuItem* ComunicazioniNuova() { return lookUp(QStringLiteral("ComunicazioniNuova")); }
platform::MenuItem* ArchivioIntermediari() { return lookUp(QStringLiteral("ArchivioIntermediari")); }
platform::MenuItem* ArchivioContribuenti() { return lookUp(QStringLiteral("ArchivioContribuenti")); }
