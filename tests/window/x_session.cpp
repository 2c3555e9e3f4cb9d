/*
 * Starts a private virtual X server and drives it from outside through command-line tools and
 * small Python scripts run as separate processes. A session is usable only when its constructor
 * leaves ok true; from then on each tool command goes through Run, which points it at that
 * server's display. Window ids found by FindWindow are the strings that the geometry, name and
 * close calls take. Child runs a program under test as a separate process with its own directory,
 * environment and output files. Both classes own their processes, and their destructors end and
 * reap them.
 */
#include "window/x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "support/run_viro.h"

namespace {

// Sends WM_DELETE_WINDOW through Xlib from outside the program.
constexpr const char* kCloseScript = R"PY(
import ctypes, sys
x = ctypes.cdll.LoadLibrary('libX11.so.6')
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
class Ev(ctypes.Structure):
    _fields_ = [('type', ctypes.c_int), ('serial', ctypes.c_ulong), ('send_event', ctypes.c_int),
                ('display', ctypes.c_void_p), ('window', ctypes.c_ulong), ('message_type', ctypes.c_ulong),
                ('format', ctypes.c_int), ('data', ctypes.c_long * 5), ('pad', ctypes.c_long * 24)]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Ev)]
d = x.XOpenDisplay(None)
if not d: sys.exit(1)
win = int(sys.argv[1])
e = Ev()
e.type = 33  # ClientMessage
e.window = win
e.message_type = x.XInternAtom(d, b'WM_PROTOCOLS', 0)
e.format = 32
e.data[0] = x.XInternAtom(d, b'WM_DELETE_WINDOW', 0)
if not x.XSendEvent(d, win, 0, 0, ctypes.byref(e)): sys.exit(1)
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XSync(d, 0)
)PY";

// Exit status 0 once the root window names a window manager (_NET_SUPPORTING_WM_CHECK).
constexpr const char* kWmCheckScript = R"PY(
import ctypes, sys
x = ctypes.cdll.LoadLibrary('libX11.so.6')
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XListProperties.restype = ctypes.POINTER(ctypes.c_ulong)
x.XListProperties.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_int)]
d = x.XOpenDisplay(None)
if not d: sys.exit(1)
want = x.XInternAtom(d, b'_NET_SUPPORTING_WM_CHECK', 0)
n = ctypes.c_int(0)
props = x.XListProperties(d, x.XDefaultRootWindow(d), ctypes.byref(n))
sys.exit(0 if any(props[i] == want for i in range(n.value)) else 1)
)PY";

// Prints "X Y W H" of a window's inside on the screen (xdotool's position is off by the
// frame under some window managers).
constexpr const char* kGeometryScript = R"PY(
import ctypes, sys
x = ctypes.cdll.LoadLibrary('libX11.so.6')
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
U = ctypes.c_uint
x.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
                           ctypes.POINTER(ctypes.c_int), ctypes.POINTER(U), ctypes.POINTER(U), ctypes.POINTER(U), ctypes.POINTER(U)]
x.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong)]
d = x.XOpenDisplay(None)
if not d: sys.exit(1)
win = int(sys.argv[1])
root = ctypes.c_ulong(); gx = ctypes.c_int(); gy = ctypes.c_int(); w = U(); h = U(); b = U(); depth = U()
if not x.XGetGeometry(d, win, ctypes.byref(root), ctypes.byref(gx), ctypes.byref(gy), ctypes.byref(w), ctypes.byref(h),
                      ctypes.byref(b), ctypes.byref(depth)): sys.exit(1)
ax = ctypes.c_int(); ay = ctypes.c_int(); child = ctypes.c_ulong()
if not x.XTranslateCoordinates(d, win, x.XDefaultRootWindow(d), 0, 0, ctypes.byref(ax), ctypes.byref(ay), ctypes.byref(child)): sys.exit(1)
print(ax.value, ay.value, w.value, h.value)
)PY";

// Wraps a string in single quotes for the shell. A quote inside closes the string, adds an escaped
// quote and opens it again, so it's becomes 'it'\''s'. The Python scripts need this, being full of
// single quotes.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace

// The split keeps the nanosecond field below one second, as nanosleep demands: 1250 ms becomes 1 s
// and 250000000 ns. A signal can end the sleep early, and the rest is not made up.
void SleepMs(int ms) {
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, nullptr);
}

bool XToolsInstalled() {
    return access("/usr/bin/Xvfb", X_OK) == 0 && access("/usr/bin/xdotool", X_OK) == 0 &&
           access("/usr/bin/import", X_OK) == 0;
}

// Every early return leaves ok as it was, so callers must test it before using the session. pid_
// is kept even when the server never reports a display, so the destructor still ends it.
XSession::XSession(int width, int height) {
    if (!XToolsInstalled()) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_ = fork();
    if (pid_ == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        close(fds[0]);
        std::string fd = std::to_string(fds[1]);
        // With -displayfd the server picks a free display number itself and writes it to the pipe,
        // so parallel sessions do not collide. -noreset keeps its state when the last client
        // leaves, which happens often here because each tool is a short-lived client.
        execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
              "-noreset", static_cast<char*>(nullptr));
        // _exit skips the exit handlers and stdio buffers copied from the test process.
        _exit(127);
    }
    // The parent must drop its write end, or read would never see end of file if the server died
    // at startup.
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        return;
    }
    // Xvfb writes its display number once it accepts clients.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // Only polls that bring nothing count towards the 10 seconds. The number may come in pieces,
    // so the newline marks it complete: a lone 1 could be the start of 12.
    for (int waited = 0; waited < 10000 && number.find('\n') == std::string::npos;) {
        if (poll(&p, 1, 100) > 0) {
            char buf[32];
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, static_cast<size_t>(n));
        } else {
            waited += 100;
        }
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) return;
    display = ":" + number.substr(0, number.find('\n'));
    ok = true;
}

bool OpenboxInstalled() { return access("/usr/bin/openbox", X_OK) == 0; }

bool XSession::StartWindowManager() {
    if (!ok || !OpenboxInstalled()) return false;
    wm_pid_ = fork();
    if (wm_pid_ == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        // Set after the fork, so the test process keeps its own DISPLAY.
        setenv("DISPLAY", display.c_str(), 1);
        execl("/usr/bin/openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        _exit(127);
    }
    if (wm_pid_ < 0) return false;
    // The process id in the name keeps test processes running at the same time from sharing a
    // script.
    std::string script = std::filesystem::temp_directory_path().string() + "/viro_wm_" + std::to_string(getpid()) + ".py";
    WriteFileBytes(script, kWmCheckScript);
    bool up = false;
    for (int waited = 0; waited < 10000 && !up; waited += 100) {
        up = Run("/usr/bin/python3 " + Quote(script)) == 0;
        if (!up) SleepMs(100);
    }
    std::remove(script.c_str());
    SleepMs(200);  // its key bindings are in place a moment after it claims the screen
    return up;
}

std::string XSession::WindowName(const std::string& id) const {
    std::string out;
    if (Run("/usr/bin/xdotool getwindowname " + id, &out) != 0) return "";
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// The window manager goes first, while the server it is connected to still runs. The tests for a
// positive pid matter because kill with 0 or -1 would signal whole groups of processes.
XSession::~XSession() {
    if (wm_pid_ > 0) {
        kill(wm_pid_, SIGTERM);
        int status;
        waitpid(wm_pid_, &status, 0);
    }
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status;
        waitpid(pid_, &status, 0);
    }
}

// The DISPLAY prefix covers just the first simple command, so a compound one has to be wrapped in
// sh -c. The command is passed on unquoted; callers quote their arguments.
int XSession::Run(const std::string& command, std::string* out) const {
    return RunCommand("DISPLAY=" + display + " " + command, out);
}

// Tries at least once, even with a timeout of 0, and gives the first match or an empty string. A
// hidden window counts as not found. With 120 ms it tries at 0, 50, 100 and 150 ms of sleep.
std::string XSession::FindWindow(const std::string& name_regex, int timeout_ms) const {
    for (int waited = 0;; waited += 50) {
        std::string out;
        if (Run("/usr/bin/xdotool search --onlyvisible --name " + Quote(name_regex) + " 2>/dev/null", &out) == 0 &&
            !out.empty())
            return out.substr(0, out.find('\n'));
        if (waited >= timeout_ms) return "";
        SleepMs(50);
    }
}

bool XSession::Geometry(const std::string& id, int* x, int* y, int* w, int* h) const {
    std::string out;
    int status = Run("/usr/bin/python3 -c " + Quote(kGeometryScript) + " " + id + " 2>/dev/null", &out);
    return status == 0 && std::sscanf(out.c_str(), "%d %d %d %d", x, y, w, h) == 4;
}

// Captures the whole root window, so positions from Geometry index the picture directly.
bool XSession::Screenshot(const std::string& png_path) const {
    return Run("/usr/bin/import -window root " + Quote(png_path) + " 2>/dev/null") == 0;
}

// True means the request was sent, not that the window has closed; callers poll for the effect.
// The id must be decimal, since the script parses it with int.
bool XSession::RequestClose(const std::string& id) const {
    std::string script = std::filesystem::temp_directory_path().string() + "/viro_close_" + std::to_string(getpid()) + ".py";
    WriteFileBytes(script, kCloseScript);
    int status = Run("/usr/bin/python3 " + Quote(script) + " " + id);
    std::remove(script.c_str());
    return status == 0;
}

// Returns right after the fork. A failed start shows up later, as status 126 or 127 from Wait.
// argv[0] must be a path because execv does not search PATH, and relative output paths are
// resolved inside dir.
Child::Child(const std::vector<std::string>& argv, const std::string& dir, const std::map<std::string, std::string>& env,
             const std::string& out_path, const std::string& err_path) {
    pid = fork();
    if (pid != 0) return;
    if (chdir(dir.c_str()) != 0) _exit(126);
    int in = open("/dev/null", O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (const auto& [k, v] : env) {
        // An empty value removes the variable instead of setting it empty.
        if (v.empty()) unsetenv(k.c_str());
        else setenv(k.c_str(), v.c_str(), 1);
    }
    std::vector<std::string> copy = argv;
    std::vector<char*> args;
    for (auto& a : copy) args.push_back(a.data());
    args.push_back(nullptr);
    // A pending alarm survives execv, so SIGALRM ends the program after 60 seconds unless it
    // handles the signal.
    alarm(60);  // never outlives a stuck test
    execv(args[0], args.data());
    _exit(127);
}

// Once reaped, the pid may belong to another process, so it must not be signalled again.
Child::~Child() {
    if (pid > 0 && !reaped_) {
        kill(pid, SIGKILL);
        int status;
        waitpid(pid, &status, 0);
    }
}

// Polls without blocking; a timeout of 0 checks once. An exit code is passed through, and death by
// a signal gives 128 plus its number, so SIGKILL (9) gives 137. On false, *status is untouched.
// The status can be collected once; later calls return false.
bool Child::Wait(int timeout_ms, int* status) {
    if (pid <= 0 || reaped_) return false;
    for (int waited = 0;; waited += 20) {
        int s = 0;
        if (waitpid(pid, &s, WNOHANG) == pid) {
            reaped_ = true;
            *status = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
            return true;
        }
        if (waited >= timeout_ms) return false;
        SleepMs(20);
    }
}

// This reaps a program that has ended and drops its exit status, so call Wait first when the
// status matters.
bool Child::Running() {
    int status;
    if (reaped_) return false;
    return !Wait(0, &status);
}
