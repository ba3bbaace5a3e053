#include "TestSupport.h"

#include <QFile>

#include <sys/stat.h>

void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

void PrintTo(const QByteArray& bytes, std::ostream* os) { *os << '"' << bytes.toStdString() << '"'; }

void PrintTo(const QRect& rect, std::ostream* os)
{
    *os << rect.x() << ',' << rect.y() << ' ' << rect.width() << 'x' << rect.height();
}

namespace testsupport {

TempFolder::TempFolder() { m_dir.setAutoRemove(true); }

int modeOf(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

Umask::Umask(mode_t mask) : m_before(::umask(mask)) {}

Umask::~Umask() { ::umask(m_before); }

} // namespace testsupport
