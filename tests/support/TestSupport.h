#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <ostream>

#include <sys/types.h>

// Readable values in GoogleTest failure messages.
void PrintTo(const QString& text, std::ostream* os);
void PrintTo(const QByteArray& bytes, std::ostream* os);
void PrintTo(const QRect& rect, std::ostream* os);

namespace testsupport {

// How long a test waits for what it expects the program to do (a window shown, a popup opened,
// an edit committed): long enough for a machine starved by other work. A test that passes waits
// only until it sees the event; only a failing one waits this long.
constexpr int kWaitLimitMs = 5000;

template <class Condition>
bool waitFor(Condition condition)
{
    return QTest::qWaitFor(condition, kWaitLimitMs);
}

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

// The calling thread, as the system numbers it (for waitUntilAsleep).
pid_t currentThread();

// Waits until the thread `thread` of this process is seen asleep in a timed wait, or until
// `over`; true when it was seen asleep. SQLite waits for another connection's lock so: its busy
// handler sleeps between tries. A thread seen asleep within a call that sleeps for nothing else
// is waiting for a lock there. Its state is read from the system (/proc), between yields.
bool waitUntilAsleep(pid_t thread, const std::atomic<bool>& over);

} // namespace testsupport
