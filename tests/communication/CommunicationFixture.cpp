#include "CommunicationFixture.h"

using namespace Qt::StringLiterals;

namespace communicationtest {

void RegistryFixture::SetUp()
{
    contrib.setDatabaseFile(folder.file(u"Contribuenti.rsd"_s));
    interm.setDatabaseFile(folder.file(u"Intermediari.rsd"_s));
    ASSERT_TRUE(contrib.createDatabaseFile());
    ASSERT_TRUE(interm.createDatabaseFile());
    ASSERT_TRUE(contrib.execute(u"CREATE TABLE Contribuenti (CodFisc TEXT UNIQUE, Cognome TEXT, Nome TEXT, "
                                "Sesso TEXT, DataNascita TEXT, ComunePF TEXT, ProvPF TEXT, Denominazione TEXT, "
                                "ComunePNF TEXT, ProvPNF TEXT)"_s));
    ASSERT_TRUE(contrib.execute(u"CREATE TABLE Luoghi (IDContrib TEXT, ProvCCIAA TEXT, NumREA TEXT, ProgrREA TEXT, "
                                "AssIDREA TEXT, NumProvCCIAA TEXT, Comune TEXT, Prov TEXT, Indirizzo TEXT, "
                                "Eccez TEXT, Ventilaz TEXT)"_s));
    ASSERT_TRUE(interm.execute(u"CREATE TABLE Intermediari (CodFisc TEXT UNIQUE, Numero TEXT)"_s));
}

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

qint64 RegistryFixture::addPlace(qint64 taxpayerId, const QString& town, const QString& province,
                                 const QString& address, bool exception, bool ventilation)
{
    const auto text = [](bool b) { return b ? u"True"_s : u"False"_s; };
    return exec(contrib, u"INSERT INTO Luoghi (IDContrib, ProvCCIAA, NumREA, ProgrREA, AssIDREA, NumProvCCIAA, Comune, "
                         "Prov, Indirizzo, Eccez, Ventilaz) VALUES (?, ?, '123456', '1', 'True', '', ?, ?, ?, ?, ?)"_s,
                {QString::number(taxpayerId), province, town, province, address, text(exception), text(ventilation)});
}

} // namespace communicationtest
