#pragma once

#include <QString>

// Rules the taxpayer and intermediary forms share.

// A registry code: 16 characters checked as a person's codice fiscale, 11 as a company's code;
// any other length is refused without asking either check.
bool isAcceptedRegistryCode(const QString& code);

// Shown when a registry row cannot be inserted or updated (its code already taken, among others).
QString registrySaveErrorMessage();
