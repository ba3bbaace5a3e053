// Start-up to the first window on the screen: the program, started afresh in a temporary folder
// of its own (its registries are made there, beside the copy of the executable), timed from the
// spawn of its process to the X server's mapping of its first top-level window; and, as the
// floor, in pairs with it in the same run, a minimal Qt Widgets program that shows one main
// window, timed the same way. Each process is ended once its window is mapped.
//
// Needs an X display; under none, run it as
//     xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/startup_bench

#include "Median.h"

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace {

using benchsupport::median;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPairs = 15;
constexpr auto kTimeout = std::chrono::seconds(20);

// The X server, listened to for the mapping of top-level windows.
class Display {
public:
    bool open()
    {
        int screenNumber = 0;
        m_connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(m_connection))
            return false;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < screenNumber && screens.rem; ++i)
            xcb_screen_next(&screens);
        m_root = screens.data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        if (xcb_generic_error_t* error = xcb_request_check(
                m_connection, xcb_change_window_attributes_checked(m_connection, m_root, XCB_CW_EVENT_MASK, &mask))) {
            std::free(error);
            return false;
        }
        const char name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr);
        if (!atom)
            return false;
        m_pidAtom = atom->atom;
        std::free(atom);
        return true;
    }

    ~Display()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    // Forgets what the server reported before (windows of processes already ended).
    void drain()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
            std::free(event);
    }

    // The moment the first top-level window of process `pid` was mapped (menus and tool tips,
    // which bypass the window manager, do not count); nothing when none was within the timeout.
    std::optional<Clock::time_point> waitForMap(pid_t pid)
    {
        const Clock::time_point deadline = Clock::now() + kTimeout;
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const Clock::time_point seen = Clock::now();
                bool ours = false;
                if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                    const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
                    ours = !map->override_redirect && pidOf(map->window) == pid;
                }
                std::free(event);
                if (ours)
                    return seen;
            }
            if (xcb_connection_has_error(m_connection))
                return std::nullopt;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return std::nullopt;
            pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(left));
        }
    }

private:
    pid_t pidOf(xcb_window_t window)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        pid_t pid = -1;
        if (reply && xcb_get_property_value_length(reply) == 4)
            pid = static_cast<pid_t>(*static_cast<const uint32_t*>(xcb_get_property_value(reply)));
        std::free(reply);
        return pid;
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pidAtom = 0;
};

Display* g_display = nullptr;

// A temporary folder laid out as the program expects to stand: bin/quorvel, Resources/quorvelo.jpg.
// A copy and not a link: the program finds its folder through the resolved path of its executable.
class ProgramFolder {
public:
    bool make()
    {
        char name[] = "/tmp/quorvel-startup-XXXXXX";
        if (!mkdtemp(name))
            return false;
        m_root = name;
        std::error_code error;
        fs::create_directories(m_root / "bin", error);
        fs::create_directories(m_root / "Resources", error);
        fs::copy_file(QUORVEL_PROGRAM, program(), error);
        if (!error)
            fs::copy_file(QUORVEL_PICTURE, m_root / "Resources" / "quorvelo.jpg", error);
        return !error;
    }
    ~ProgramFolder()
    {
        std::error_code error;
        if (!m_root.empty())
            fs::remove_all(m_root, error);
    }
    fs::path root() const { return m_root; }
    fs::path program() const { return m_root / "bin" / "quorvel"; }

private:
    fs::path m_root;
};

ProgramFolder* g_folder = nullptr;

// Starts `program` in `folder` on the X display, silent, and returns how long its first window
// took to be mapped, in seconds; then ends it. Negative when it did not start or show a window.
double timeToFirstWindow(const fs::path& program, const fs::path& folder)
{
    std::vector<std::string> environment;
    for (char** each = environ; *each; ++each)
        if (std::strncmp(*each, "QT_QPA_PLATFORM=", 16) != 0)
            environment.emplace_back(*each);
    environment.emplace_back("QT_QPA_PLATFORM=xcb");
    std::vector<char*> envp;
    for (std::string& each : environment)
        envp.push_back(each.data());
    envp.push_back(nullptr);
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());

    g_display->drain();
    pid_t pid = 0;
    const Clock::time_point start = Clock::now();
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    const std::optional<Clock::time_point> mapped = g_display->waitForMap(pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    if (!mapped)
        return -1;
    return std::chrono::duration<double>(*mapped - start).count();
}

// Pairs of starts, the program's and the minimal one's, the first of each pair taking turns.
// The time reported is the program's; the counters give the medians of both and of the ratio
// within each pair.
void BM_StartupToFirstWindow(benchmark::State& state)
{
    std::vector<double> program;
    std::vector<double> floor;
    std::vector<double> ratio;
    for (auto _ : state) {
        double ours = 0;
        double minimal = 0;
        if (program.size() % 2 == 0) {
            ours = timeToFirstWindow(g_folder->program(), g_folder->root());
            minimal = timeToFirstWindow(MINIMAL_WINDOW_PROGRAM, g_folder->root());
        } else {
            minimal = timeToFirstWindow(MINIMAL_WINDOW_PROGRAM, g_folder->root());
            ours = timeToFirstWindow(g_folder->program(), g_folder->root());
        }
        if (ours < 0 || minimal < 0) {
            state.SkipWithError("a program did not show a window");
            return;
        }
        state.SetIterationTime(ours);
        program.push_back(ours);
        floor.push_back(minimal);
        ratio.push_back(ours / minimal);
    }
    state.counters["program_ms"] = median(program) * 1000;
    state.counters["floor_ms"] = median(floor) * 1000;
    state.counters["ratio"] = median(ratio);
}
BENCHMARK(BM_StartupToFirstWindow)->UseManualTime()->Iterations(kPairs)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fprintf(stderr,
                     "startup_bench: skipped, DISPLAY is not set. Run it under an X display, for example:\n"
                     "  xvfb-run -a -s \"-screen 0 1280x1024x24\" %s\n",
                     argv[0]);
        return 0;
    }
    Display x;
    if (!x.open()) {
        std::fprintf(stderr, "startup_bench: the X display %s cannot be listened to\n", display);
        return 1;
    }
    ProgramFolder folder;
    if (!folder.make()) {
        std::fprintf(stderr, "startup_bench: the temporary program folder cannot be made\n");
        return 1;
    }
    g_display = &x;
    g_folder = &folder;
    // Unmeasured: the program's first start makes its registries, and both executables are read
    // into the page cache.
    if (timeToFirstWindow(folder.program(), folder.root()) < 0
        || timeToFirstWindow(MINIMAL_WINDOW_PROGRAM, folder.root()) < 0) {
        std::fprintf(stderr, "startup_bench: a program did not show a window\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
