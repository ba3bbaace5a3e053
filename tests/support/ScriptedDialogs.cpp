/*
 * Implements the scripted dialog provider. Each dialog call may first flash a modal window, then
 * records its text and takes the next answer from its own queue, front first. Open and save file
 * dialogs share one queue of paths, so their answers must be queued in the order the program asks.
 * Construction installs the object as the provider and destruction removes it.
 */
#include "ScriptedDialogs.h"

#include <QWidget>

namespace testsupport {

ScriptedDialogs::ScriptedDialogs() { platform::Dialogs::setProvider(this); }

ScriptedDialogs::~ScriptedDialogs() { platform::Dialogs::setProvider(nullptr); }

void ScriptedDialogs::standOnScreen() const
{
    if (!boxesOnScreen)
        return;
    // Showing and hiding an application-modal window of real size takes the pointer away from the
    // program's windows, as a dialog would; the box is gone before the answer returns.
    QWidget box;
    box.setWindowModality(Qt::ApplicationModal);
    box.resize(200, 100);
    box.show();
    box.hide();
}

void ScriptedDialogs::message(const QString& text)
{
    standOnScreen();
    messages << text;
    if (onMessage)
        onMessage(text);
}

bool ScriptedDialogs::confirmCaution(const QString& text)
{
    standOnScreen();
    confirmations << text;
    if (m_confirms.empty()) {
        ++unexpected;
        return false;
    }
    const bool answer = m_confirms.front();
    m_confirms.pop_front();
    return answer;
}

platform::SaveAnswer ScriptedDialogs::askToSave(const QString& text)
{
    standOnScreen();
    saveQuestions << text;
    if (m_saves.empty()) {
        ++unexpected;
        return platform::SaveAnswer::Cancel;
    }
    const platform::SaveAnswer answer = m_saves.front();
    m_saves.pop_front();
    return answer;
}

QString ScriptedDialogs::nextFile()
{
    standOnScreen();
    if (m_files.empty()) {
        ++unexpected;
        return QString();
    }
    QString path = m_files.front();
    m_files.pop_front();
    return path;
}

QString ScriptedDialogs::openFile(const platform::FileType& type, const QString& title)
{
    fileDialogs << QStringLiteral("open|") + title + QStringLiteral("|") + type.filter();
    return nextFile();
}

QString ScriptedDialogs::saveFile(const platform::FileType& type, const QString& title, const QString& suggestedName)
{
    fileDialogs << QStringLiteral("save|") + title + QStringLiteral("|") + type.filter() + QStringLiteral("|") + suggestedName;
    return nextFile();
}

} // namespace testsupport
