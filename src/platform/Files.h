#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The program's own folder: where the registries and the readme lie beside the executable,
// and whose sibling "Resources" holds the about picture. Tests give a folder of their own.
class ProgramFolder {
public:
    explicit ProgramFolder(QString folder);
    // The folder of the running executable.
    static ProgramFolder ofExecutable();

    QString path() const { return m_folder; }
    // A file of that folder, by its bare name.
    QString child(const QString& name) const;
    // The "Resources" folder beside the program's folder.
    QString resourcesFolder() const;

private:
    QString m_folder;
};

bool fileExists(const QString& path);

// What a name leads to, a symbolic link followed: nothing, a regular file, or something else that
// has a name in a folder.
enum class FileKind { Missing, Regular, Folder, Pipe, Socket, Device, Other };
FileKind fileKind(const QString& path);

// Gives the file `from` the name `to` in one step, never over a file of that name: when one is
// there (also one that appeared a moment ago) nothing is moved. False, with the system's reason
// in `reason`, when the file could not take the name.
bool moveWithoutReplacing(const QString& from, const QString& to, QString* reason = nullptr);

// Whether the two paths name the very same file: the same file reached through a symbolic or a
// hard link counts, two copies do not. False when either file does not exist.
bool sameFile(const QString& first, const QString& second);

// Makes the entries of `folder` durable (a file just renamed into it included), as a file's own
// sync makes its contents durable. False when the folder cannot be opened or synced.
bool syncFolder(const QString& folder);

// Marks a file with classic Mac type and creator codes. Kept as extended attributes where the
// file system takes them; silently skipped where it does not (the extension is what counts).
void setMacTypeAndCreator(const QString& path, const QString& type, const QString& creator);
// The codes stored by setMacTypeAndCreator, or empty texts.
QString macType(const QString& path);
QString macCreator(const QString& path);

// Makes a new empty file beside `target` under a hidden name of its own that carries the
// program's mark, a name no person gives a file: "." + the target's name + ".quorvel-in-costruzione-"
// + six random letters or digits, drawn again while the name is taken, so that no existing file
// is ever opened. The file gets the permissions of any new file the user makes: read and
// write for all, less what the umask (or the folder's default ACL) takes away. Its path; empty,
// with the system's reason in `reason`, when it cannot be made.
QString makeHiddenFileBeside(const QString& target, QString* reason = nullptr);
// The regular files beside `target` named as makeHiddenFileBeside names them, with `suffix`
// after the name; neither symbolic links nor folders. What they hold is not looked at.
QStringList hiddenFilesBeside(const QString& target, QStringView suffix = {});

} // namespace platform
