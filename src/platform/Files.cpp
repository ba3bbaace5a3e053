#include "platform/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>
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

FileKind fileKind(const QString& path)
{
    struct stat st;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return FileKind::Missing;
    if (S_ISREG(st.st_mode))
        return FileKind::Regular;
    if (S_ISDIR(st.st_mode))
        return FileKind::Folder;
    if (S_ISFIFO(st.st_mode))
        return FileKind::Pipe;
    if (S_ISSOCK(st.st_mode))
        return FileKind::Socket;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return FileKind::Device;
    return FileKind::Other;
}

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

namespace {

// The hidden name's random part: letters and digits only, as any file system takes them.
constexpr char kNameCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kRandomLength = 6;

// The program's mark: a user's own hidden copies beside a file (".n.arcqv-copia1") never carry it.
QString hiddenStem(const QFileInfo& target)
{
    return QLatin1Char('.') + target.fileName() + QStringLiteral(".quorvel-in-costruzione-");
}

} // namespace

QString makeHiddenFileBeside(const QString& target, QString* reason)
{
    const QFileInfo info(target);
    const QString stem = info.absolutePath() + QLatin1Char('/') + hiddenStem(info);
    const auto failed = [reason](int error) {
        if (reason)
            *reason = QString::fromLocal8Bit(std::strerror(error));
        return QString();
    };
    // A name taken is drawn again; a hundred taken in a row is no longer chance.
    for (int draw = 0; draw < 100; ++draw) {
        QString path = stem;
        for (int i = 0; i < kRandomLength; ++i)
            path += QLatin1Char(kNameCharacters[QRandomGenerator::global()->bounded(int(sizeof kNameCharacters) - 1)]);
        const QByteArray name = QFile::encodeName(path);
        // O_EXCL: the file is made here, never an existing one opened. The mode is the one any
        // program asks for a new file; the system takes the umask away from it.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST || errno == EINTR)
                continue;
            return failed(errno);
        }
        if (::close(fd) != 0) {
            const int error = errno;
            (void)::unlink(name.constData());
            return failed(error);
        }
        return path;
    }
    return failed(EEXIST);
}

QStringList hiddenFilesBeside(const QString& target, QStringView suffix)
{
    const QFileInfo info(target);
    const QRegularExpression pattern(QStringLiteral("\\A") + QRegularExpression::escape(hiddenStem(info))
                                     + QStringLiteral("[A-Za-z0-9]{%1}").arg(kRandomLength)
                                     + QRegularExpression::escape(suffix.toString()) + QStringLiteral("\\z"));
    QStringList files;
    const QDir folder(info.absolutePath());
    // Files without System: regular files alone, no symbolic links (NoSymLinks), no folders.
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name))
        if (pattern.match(name).hasMatch())
            files << folder.filePath(name);
    return files;
}

} // namespace platform
