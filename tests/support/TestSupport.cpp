/*
 * Implements the test support helpers: printers for Qt values in failure messages, a file's own
 * permission bits, a scoped umask, and detection of a thread blocked in a sleeping system call by
 * reading /proc.
 */
#include "TestSupport.h"

#include <QFile>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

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
    // lstat does not follow links, and masking with 07777 keeps the permission, setuid, setgid and
    // sticky bits while dropping the file type, so a regular file with mode 0100644 yields 0644.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

Umask::Umask(mode_t mask) : m_before(::umask(mask)) {}

Umask::~Umask() { ::umask(m_before); }

pid_t currentThread() { return ::gettid(); }

namespace {

// Whether the thread is blocked in nanosleep: the system call it is in comes first in its
// "syscall" file ("running" while it runs).
bool threadAsleep(pid_t thread)
{
    QFile file(QStringLiteral("/proc/self/task/%1/syscall").arg(thread));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool number = false;
    // The first space-separated field parses as the call number; "running" fails to parse, so a
    // running thread counts as awake.
    const long call = file.readLine().split(' ').value(0).trimmed().toLong(&number);
    if (!number)
        return false;
#ifdef SYS_nanosleep
    if (call == SYS_nanosleep)
        return true;
#endif
    return call == SYS_clock_nanosleep;
}

} // namespace

bool waitUntilAsleep(pid_t thread, const std::atomic<bool>& over)
{
    while (!over) {
        if (threadAsleep(thread))
            return true;
        std::this_thread::yield();
    }
    return false;
}

} // namespace testsupport
