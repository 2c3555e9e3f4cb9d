// A headless run started from a terminal reads the PC keyboard from it: a person can answer
// the questions; the terminal's modes come back at every end, a signal's included.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/run_viro.h"
#include "support/targa_fixture.h"

namespace {

namespace fs = std::filesystem;

struct TerminalRun {
    int master = -1;
    pid_t pid = -1;
    std::string seen;

    // Reads what the program writes until text appears (or ten seconds pass).
    bool WaitFor(const std::string& text) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (seen.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end) return false;
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buf[512];
            ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0) return false;
            seen.append(buf, static_cast<size_t>(n));
        }
        return true;
    }
    int Finish() {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

TerminalRun StartOnTerminal(const std::string& dir, const std::vector<std::string>& args) {
    TerminalRun run;
    run.pid = forkpty(&run.master, nullptr, nullptr, nullptr);
    if (run.pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        setenv("VIRO_DISPLAY", "none", 1);
        unsetenv("VIRO_CLOCK");  // the quit question's polls take their real time
        unsetenv("VIRO_KEYS");
        std::vector<char*> argv;
        std::string prog = VIRO_BINARY;
        argv.push_back(prog.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        alarm(60);
        execv(prog.c_str(), argv.data());
        _exit(127);
    }
    return run;
}

tcflag_t LineModes(int master) {
    termios t;
    tcgetattr(master, &t);
    return t.c_lflag & (ICANON | ECHO | ISIG);
}

TEST(TerminalKeys, APersonAtTheTerminalAnswersAndTheTerminalComesBack) {
    TempDir dir;
    ASSERT_TRUE(WriteTarga(dir.File("PIC.TGA"), TargaLayout{}, GradientImage(32, 24)));
    TerminalRun run = StartOnTerminal(dir.path, {"PIC.TGA", "X", "F3"});
    ASSERT_GT(run.pid, 0);
    const tcflag_t before = ICANON | ECHO | ISIG;  // a new terminal's line modes
    ASSERT_TRUE(run.WaitFor("Would you like to quit now ? (y/n)")) << run.seen;
    EXPECT_EQ(LineModes(run.master), ISIG);  // raw while the program reads keys
    ASSERT_EQ(write(run.master, "y", 1), 1);
    EXPECT_EQ(run.Finish(), 1);  // y ends the batch run before any output
    EXPECT_FALSE(fs::exists(dir.File("PIC.GIF")));
    EXPECT_EQ(LineModes(run.master), before);
    close(run.master);
}

TEST(TerminalKeys, ASignalRestoresTheTerminalToo) {
    TempDir dir;
    ASSERT_TRUE(WriteTarga(dir.File("PIC.TGA"), TargaLayout{}, GradientImage(32, 24)));
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        TerminalRun run = StartOnTerminal(dir.path, {"PIC.TGA", "X", "F3"});
        ASSERT_GT(run.pid, 0);
        ASSERT_TRUE(run.WaitFor("Would you like to quit now ? (y/n)")) << run.seen;
        kill(run.pid, sig);
        EXPECT_EQ(run.Finish(), 1);  // a batch run ends as the A answer ends it: nothing written
        EXPECT_FALSE(fs::exists(dir.File("PIC.GIF")));
        EXPECT_EQ(LineModes(run.master), ICANON | ECHO | ISIG);
        close(run.master);
    }
}

}  // namespace
