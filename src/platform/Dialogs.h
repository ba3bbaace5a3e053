#pragma once

#include "platform/FileType.h"

#include <QString>

namespace platform {

// The answer to "save the changes?": save them, drop them, or stay where you are.
enum class SaveAnswer { Save, DontSave, Cancel };

// Every dialog of the program goes through here. Production shows Qt dialogs; tests install
// a provider that answers from a script, so no modal loop ever blocks a test.
class DialogProvider {
public:
    virtual ~DialogProvider() = default;
    // A plain message box with one OK button.
    virtual void message(const QString& text) = 0;
    // A caution confirmation: "No" is the default button, "Si" the second. True for "Si".
    virtual bool confirmCaution(const QString& text) = 0;
    // Asks whether to save changes before they would be dropped: "Salva" (the default button),
    // "Non salvare", and "Annulla" (Escape), which stays where the user was.
    virtual SaveAnswer askToSave(const QString& text) = 0;
    // The chosen file's full path, or an empty text when the user cancels.
    virtual QString openFile(const FileType& type, const QString& title) = 0;
    virtual QString saveFile(const FileType& type, const QString& title, const QString& suggestedName) = 0;
};

namespace Dialogs {

void message(const QString& text);
bool confirmCaution(const QString& text);
SaveAnswer askToSave(const QString& text);
QString openFile(const FileType& type, const QString& title = QString());
// The chosen path always ends with the file type's extension (in any letter case): a name
// chosen without it gets it appended, whatever dialog answered. When the name so made is an
// existing file, a caution confirmation asks whether to replace it; "No" shows the dialog
// again on the name just chosen. Empty when cancelled.
QString saveFile(const FileType& type, const QString& title = QString(), const QString& suggestedName = QString());

// Replaces the provider (nullptr restores the Qt dialogs). The caller keeps ownership.
void setProvider(DialogProvider* provider);

} // namespace Dialogs

} // namespace platform
