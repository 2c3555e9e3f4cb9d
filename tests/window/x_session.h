// A virtual X server (Debian's xvfb) for the window tests, with the outside tools that
// drive and photograph it: xdotool, ImageMagick's import, and a WM_DELETE_WINDOW sender.
#pragma once
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

// True when Xvfb, xdotool and import are all installed.
bool XToolsInstalled();
bool OpenboxInstalled();  // Debian's openbox, a window manager

struct XSession {
    XSession(int width, int height);  // starts Xvfb on a free display; ok says whether it runs
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool ok = false;
    std::string display;  // ":N"

    // A shell command with DISPLAY set; its exit status, standard output into out.
    int Run(const std::string& command, std::string* out = nullptr) const;
    // The id of the first window whose name matches, waiting up to timeout_ms; "" if none.
    std::string FindWindow(const std::string& name_regex, int timeout_ms) const;
    // Position and size of a window on the screen.
    bool Geometry(const std::string& id, int* x, int* y, int* w, int* h) const;
    bool Screenshot(const std::string& png_path) const;  // the whole screen
    // Asks the window to close, as a window manager's close button does.
    bool RequestClose(const std::string& id) const;
    // Starts openbox on this display and waits until it manages windows.
    bool StartWindowManager();
    std::string WindowName(const std::string& id) const;

private:
    pid_t pid_ = -1;
    pid_t wm_pid_ = -1;
};

// A program started in the background, killed by the destructor if still running.
struct Child {
    Child(const std::vector<std::string>& argv, const std::string& dir, const std::map<std::string, std::string>& env,
          const std::string& out_path, const std::string& err_path);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    // Waits up to timeout_ms; true with the exit status when it ended.
    bool Wait(int timeout_ms, int* status);
    bool Running();
    pid_t pid = -1;

private:
    bool reaped_ = false;
};

// Sleeps a little between looks at something outside.
void SleepMs(int ms);
