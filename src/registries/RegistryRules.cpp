/*
 * Checks a registry code by length alone, sending 16 characters to ControllaCF and 11 to
 * ControllaPIVA, and supplies the shared save-failure text.
 */
#include "registries/RegistryRules.h"

#include "common/Module1.h"

bool isAcceptedRegistryCode(const QString& code)
{
    if (code.size() == 16)
        return Module1::ControllaCF(code);
    if (code.size() == 11)
        return Module1::ControllaPIVA(code);
    return false;
}

QString registrySaveErrorMessage()
{
    return QStringLiteral("Codice fiscale già presente o Errore di registrazione nel database!");
}
