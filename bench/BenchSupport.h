#pragma once

#include "platform/Dialogs.h"

#include <QString>

// What the benchmarks that run the whole program share.
namespace benchsupport {

// A dialog during a benchmark would mean that the path measured is not the one meant (a failed
// write, a question): it is counted, answered at once, and the benchmark reports an error.
class NoDialogs : public platform::DialogProvider {
public:
    int shown = 0;
    void message(const QString&) override { ++shown; }
    bool confirmCaution(const QString&) override
    {
        ++shown;
        return false;
    }
    platform::SaveAnswer askToSave(const QString&) override
    {
        ++shown;
        return platform::SaveAnswer::Cancel;
    }
    QString openFile(const platform::FileType&, const QString&) override
    {
        ++shown;
        return {};
    }
    QString saveFile(const platform::FileType&, const QString&, const QString&) override
    {
        ++shown;
        return {};
    }
};

// Starts the program with its registries in `folder`/bin, every dialog answered by `dialogs`,
// and closes the about window; `endProgram` ends it.
void startProgram(const QString& folder, NoDialogs& dialogs);
void endProgram();

} // namespace benchsupport
