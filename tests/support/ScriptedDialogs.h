#pragma once

#include "platform/Dialogs.h"

#include <QStringList>

#include <deque>
#include <functional>

namespace testsupport {

// Answers every dialog from a script and records what the program showed. Installed for
// its lifetime. A confirmation, save question or file dialog with no scripted answer counts as
// "No" / "Annulla" / cancelled and is recorded as unexpected.
class ScriptedDialogs : public platform::DialogProvider {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    void answerConfirm(bool si) { m_confirms.push_back(si); }
    void answerFile(const QString& path) { m_files.push_back(path); }
    void answerSave(platform::SaveAnswer answer) { m_saves.push_back(answer); }

    QStringList messages;      // message boxes, in order
    QStringList confirmations; // caution confirmations, in order
    QStringList saveQuestions; // "save the changes?" questions, in order
    QStringList fileDialogs;   // "open|title|filter" or "save|title|filter|suggested"
    int unexpected = 0;
    // Run as each message box is shown, after it is recorded: what stands on the screen behind it.
    std::function<void(const QString&)> onMessage;
    // Whether each dialog also stands on the screen while it is answered, as a modal window
    // does: it takes the pointer away from the program's windows, and giving the answer with the
    // keyboard brings no move of the pointer back to them.
    bool boxesOnScreen = false;

    void message(const QString& text) override;
    bool confirmCaution(const QString& text) override;
    platform::SaveAnswer askToSave(const QString& text) override;
    QString openFile(const platform::FileType& type, const QString& title) override;
    QString saveFile(const platform::FileType& type, const QString& title, const QString& suggestedName) override;

private:
    QString nextFile();
    void standOnScreen() const;
    std::deque<bool> m_confirms;
    std::deque<platform::SaveAnswer> m_saves;
    std::deque<QString> m_files;
};

} // namespace testsupport
