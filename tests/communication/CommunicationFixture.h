#pragma once

#include "communication/Archive.h"
#include "platform/Database.h"

#include "support/DatabaseRows.h"
#include "support/TestSupport.h"

#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

namespace communicationtest {

// A taxpayer registry and an intermediary registry with the program's tables, and a folder for
// archives, all in a temporary folder.
class RegistryFixture : public ::testing::Test {
protected:
    void SetUp() override;

    static qint64 exec(platform::Database& db, const QString& sql, const QVariantList& values = {})
    {
        return testsupport::exec(db, sql, values);
    }
    static QStringList rows(platform::Database& db, const QString& sql, const QVariantList& values = {})
    {
        return testsupport::rows(db, sql, values);
    }

    // A person or a company (by the code's length) and a place of it; both return row ids.
    qint64 addTaxpayer(const QString& code, const QString& surnameOrCompany, const QString& name = {});
    qint64 addPlace(qint64 taxpayerId, const QString& town, const QString& province, const QString& address,
                    bool exception = false, bool ventilation = false);

    QString archivePath(const QString& name = QStringLiteral("prova.arcqv")) const { return folder.file(name); }

    testsupport::TempFolder folder;
    platform::Database contrib;
    platform::Database interm;
};

} // namespace communicationtest
