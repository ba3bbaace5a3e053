#pragma once

#include "ScriptedDialogs.h"
#include "TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace testsupport {

// Starts the whole program in a temporary folder (as if the executable lay in <tmp>/bin),
// with scripted dialogs, and shuts it down after the test. Window tests build on it.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the start-up sequence; a test may first put files in place.
    void startProgram();
    QString binFolder() const { return folder.file(QStringLiteral("bin")); }
    QString programFile(const QString& name) const { return QDir(binFolder()).filePath(name); }

    TempFolder folder;
    ScriptedDialogs dialogs;
    bool started = false;
};

} // namespace testsupport
