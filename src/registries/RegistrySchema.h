#pragma once

#include <QStringList>

// The statements that make the tables of the two registry files, in the order they run.
namespace RegistrySchema {

// "Contribuenti.rsd": tables Contribuenti and Luoghi.
const QStringList& taxpayerTables();
// "Intermediari.rsd": table Intermediari.
const QStringList& intermediaryTables();

} // namespace RegistrySchema
