#pragma once

#include <QString>

namespace platform {

// A kind of file of the program: the name dialogs show, its extension (with the dot) and the
// classic Mac type and creator codes (empty for none).
struct FileType {
    QString Name;
    QString Extensions;
    QString MacType;
    QString MacCreator;

    // The filter text of a file dialog: "Archivio di Quorvel (*.arcqv)".
    QString filter() const { return Name + QStringLiteral(" (*") + Extensions + QStringLiteral(")"); }
};

} // namespace platform
