/*
 * Holds the CREATE TABLE statements for the two registry files. Each function builds its list
 * once, as a function-local static, and returns it by reference. Luoghi has no key of its own; its
 * IDContrib column is text.
 */
#include "registries/RegistrySchema.h"

namespace RegistrySchema {

const QStringList& taxpayerTables()
{
    // Built on the first call only; later calls return the same list.
    static const QStringList statements{
        QStringLiteral("CREATE TABLE Contribuenti (CodFisc TEXT UNIQUE, Cognome TEXT, Nome TEXT, Sesso TEXT, "
                       "DataNascita TEXT, ComunePF TEXT, ProvPF TEXT, Denominazione TEXT, ComunePNF TEXT, "
                       "ProvPNF TEXT); "),
        QStringLiteral("CREATE TABLE Luoghi (IDContrib TEXT, ProvCCIAA TEXT, NumREA TEXT, ProgrREA TEXT, "
                       "AssIDREA TEXT, NumProvCCIAA TEXT, Comune TEXT, Prov TEXT, Indirizzo TEXT, Eccez TEXT, "
                       "Ventilaz TEXT);"),
    };
    return statements;
}

const QStringList& intermediaryTables()
{
    static const QStringList statements{QStringLiteral("CREATE TABLE Intermediari (CodFisc TEXT UNIQUE, Numero TEXT); ")};
    return statements;
}

} // namespace RegistrySchema
