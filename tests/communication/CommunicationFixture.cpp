/*
 * Gives each registry test two freshly created SQLite files in the fixture's folder, one per
 * registry, each built with its registry schema. Helpers insert taxpayers and places with fixed
 * filler values and return what exec gives, which the tests use as row ids.
 */
#include "CommunicationFixture.h"

#include "registries/RegistrySchema.h"

using namespace Qt::StringLiterals;

namespace communicationtest {

// Files are named, created and only then given their tables. A failed ASSERT ends SetUp, and gtest
// then skips the test body; the database's error text is streamed with the failure.
void RegistryFixture::SetUp()
{
    contrib.setDatabaseFile(folder.file(u"Contribuenti.rsd"_s));
    interm.setDatabaseFile(folder.file(u"Intermediari.rsd"_s));
    ASSERT_TRUE(contrib.createDatabaseFile());
    ASSERT_TRUE(interm.createDatabaseFile());
    for (const QString& statement : RegistrySchema::taxpayerTables())
        ASSERT_TRUE(contrib.execute(statement)) << contrib.errorMessage().toStdString();
    for (const QString& statement : RegistrySchema::intermediaryTables())
        ASSERT_TRUE(interm.execute(statement)) << interm.errorMessage().toStdString();
}

// A 16-character code is stored as a person with fixed birth data. Any other code is stored as a
// company, with the name going to Denominazione and a fixed town and province.
qint64 RegistryFixture::addTaxpayer(const QString& code, const QString& surnameOrCompany, const QString& name)
{
    if (code.size() == 16)
        return exec(contrib, u"INSERT INTO Contribuenti (CodFisc, Cognome, Nome, Sesso, DataNascita, ComunePF, ProvPF, "
                             "Denominazione, ComunePNF, ProvPNF) VALUES (?, ?, ?, 'M', '01/02/1960', 'ROMA', 'RM', '', '', '')"_s,
                    {code, surnameOrCompany, name});
    return exec(contrib, u"INSERT INTO Contribuenti (CodFisc, Cognome, Nome, Sesso, DataNascita, ComunePF, ProvPF, "
                         "Denominazione, ComunePNF, ProvPNF) VALUES (?, '', '', '', '', '', '', ?, 'TORINO', 'TO')"_s,
                {code, surnameOrCompany});
}

// The flags are stored as the texts "True" and "False". The province fills both ProvCCIAA and
// Prov, and the REA fields take fixed values.
qint64 RegistryFixture::addPlace(qint64 taxpayerId, const QString& town, const QString& province,
                                 const QString& address, bool exception, bool ventilation)
{
    const auto text = [](bool b) { return b ? u"True"_s : u"False"_s; };
    return exec(contrib, u"INSERT INTO Luoghi (IDContrib, ProvCCIAA, NumREA, ProgrREA, AssIDREA, NumProvCCIAA, Comune, "
                         "Prov, Indirizzo, Eccez, Ventilaz) VALUES (?, ?, '123456', '1', 'True', '', ?, ?, ?, ?, ?)"_s,
                {QString::number(taxpayerId), province, town, province, address, text(exception), text(ventilation)});
}

} // namespace communicationtest
