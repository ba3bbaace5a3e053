#pragma once

namespace platform {

// Makes Qt's own texts (the buttons and labels of its file dialogs and message boxes) Italian,
// like the program's: installs Qt's Italian translation on the application, once. Where the
// translation is not installed, Qt's texts stay English. The program's own texts do not go
// through it.
void useItalianQtTexts();

} // namespace platform
