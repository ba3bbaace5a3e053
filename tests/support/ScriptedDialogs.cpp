#include "ScriptedDialogs.h"

namespace testsupport {

ScriptedDialogs::ScriptedDialogs() { platform::Dialogs::setProvider(this); }

ScriptedDialogs::~ScriptedDialogs() { platform::Dialogs::setProvider(nullptr); }

void ScriptedDialogs::message(const QString& text)
{
    messages << text;
    if (onMessage)
        onMessage(text);
}

bool ScriptedDialogs::confirmCaution(const QString& text)
{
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
