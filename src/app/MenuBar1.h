#pragma once

#include "platform/MenuBar.h"

// The program's one menu bar: "Archivio", "Composizione" and "Help".
class MenuBar1 : public platform::MenuBar {
    Q_OBJECT
public:
    // The single menu bar, built on the frame's bar the first time it is asked for.
    static MenuBar1* instance();
    static void release();

    void Untitled0(); // "Archivio"
    void Untitled1(); // "Composizione"
    void Untitled2(); // "Help"

private:
    MenuBar1();
};

// The items that code touches, looked up by name in the bar (nullptr when absent).
platform::MenuItem* UntitledSeparator();
platform::MenuItem* ComunicazioniEsporta();
platform::MenuItem* ComunicazioniApri();
platform::MenuItem* ComunicazioniNuova();
platform::MenuItem* ArchivioIntermediari();
platform::MenuItem* ArchivioContribuenti();
