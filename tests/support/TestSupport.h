#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <ostream>

#include <sys/types.h>

// Readable values in GoogleTest failure messages.
void PrintTo(const QString& text, std::ostream* os);
void PrintTo(const QByteArray& bytes, std::ostream* os);
void PrintTo(const QRect& rect, std::ostream* os);

namespace testsupport {

// A fresh temporary folder for one test; removed with the object.
class TempFolder {
public:
    TempFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// The permission bits of a file itself (not of what a link leads to); -1 when there is none.
int modeOf(const QString& path);

// Gives the process the umask `mask` while it lives.
class Umask {
public:
    explicit Umask(mode_t mask);
    ~Umask();
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t m_before;
};

} // namespace testsupport
