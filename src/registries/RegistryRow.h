#pragma once

#include <QString>

// One row of a registry list: the record's code and the text shown beside it.
struct RegistryRow {
    QString code;
    QString text;
};
