#include "platform/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

const char* const kTypeAttribute = "user.quorvel.mactype";
const char* const kCreatorAttribute = "user.quorvel.maccreator";

void setAttribute(const QString& path, const char* name, const QString& value)
{
    if (value.isEmpty())
        return;
    const QByteArray file = QFile::encodeName(path);
    const QByteArray bytes = value.toLatin1();
    // Failure (no xattr support on this file system) is deliberately ignored.
    (void)::setxattr(file.constData(), name, bytes.constData(), static_cast<size_t>(bytes.size()), 0);
}

QString attribute(const QString& path, const char* name)
{
    char buffer[16] = {};
    const ssize_t n = ::getxattr(QFile::encodeName(path).constData(), name, buffer, sizeof buffer);
    return n > 0 ? QString::fromLatin1(buffer, static_cast<int>(n)) : QString();
}

} // namespace

ProgramFolder::ProgramFolder(QString folder) : m_folder(std::move(folder)) {}

ProgramFolder ProgramFolder::ofExecutable() { return ProgramFolder(QCoreApplication::applicationDirPath()); }

QString ProgramFolder::child(const QString& name) const { return QDir(m_folder).filePath(name); }

QString ProgramFolder::resourcesFolder() const
{
    QDir dir(m_folder);
    dir.cdUp();
    return dir.filePath(QStringLiteral("Resources"));
}

bool fileExists(const QString& path) { return !path.isEmpty() && QFileInfo::exists(path); }

bool moveWithoutReplacing(const QString& from, const QString& to, QString* reason)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    const auto failed = [reason] {
        if (reason)
            *reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    };
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return failed();
#endif
    // A file system that cannot refuse to replace in a rename: a second name, which is made only
    // where none is, then the first one dropped.
    if (::link(source.constData(), target.constData()) != 0)
        return failed();
    // The file has its new name; a first name that cannot be dropped is only a leftover.
    (void)::unlink(source.constData());
    return true;
}

bool sameFile(const QString& first, const QString& second)
{
    if (first.isEmpty() || second.isEmpty())
        return false;
    std::error_code error;
    const bool same = std::filesystem::equivalent(QFile::encodeName(first).toStdString(),
                                                  QFile::encodeName(second).toStdString(), error);
    return !error && same;
}

bool syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int synced;
    do
        synced = ::fsync(fd);
    while (synced != 0 && errno == EINTR);
    const bool closed = ::close(fd) == 0;
    return synced == 0 && closed;
}

void setMacTypeAndCreator(const QString& path, const QString& type, const QString& creator)
{
    setAttribute(path, kTypeAttribute, type);
    setAttribute(path, kCreatorAttribute, creator);
}

QString macType(const QString& path) { return attribute(path, kTypeAttribute); }
QString macCreator(const QString& path) { return attribute(path, kCreatorAttribute); }

} // namespace platform
