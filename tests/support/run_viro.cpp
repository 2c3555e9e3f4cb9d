/*
 * Runs a program in a child process with a controlled environment and returns its exit status and
 * what it printed. RunViro passes the built program to RunProgram, which sends both outputs to
 * temporary files, waits for the end and reads them back through Slurp. Files, unlike pipes,
 * cannot fill up and block the child while the parent is still waiting. The rest are helpers for
 * scratch folders, whole-file access and shell commands.
 */
#include "support/run_viro.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
std::string Slurp(int fd) {
    std::string s;
    char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
    return s;
}
}  // namespace

ViroRun RunViro(const std::vector<std::string>& args, const std::string& dir,
                const std::map<std::string, std::string>& env, int timeout_s) {
    return RunProgram(VIRO_BINARY, args, dir, env, timeout_s);
}

ViroRun RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
                   const std::map<std::string, std::string>& env, int timeout_s) {
    ViroRun run;
    char out_name[] = "/tmp/viro_out_XXXXXX";
    char err_name[] = "/tmp/viro_err_XXXXXX";
    int out_fd = mkstemp(out_name);
    int err_fd = mkstemp(err_name);
    pid_t pid = fork();
    if (pid == 0) {
        // The child leaves through _exit, so it does not flush output buffers copied from the test
        // process. 126 marks a bad folder, 127 a failed execv.
        if (chdir(dir.c_str()) != 0) _exit(126);
        int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(out_fd, 1);
        dup2(err_fd, 2);
        setenv("VIRO_DISPLAY", "none", 1);
        setenv("VIRO_CLOCK", "virtual", 1);
        setenv("VIRO_KEYS", "", 1);  // an empty script unless the test gives one: nothing hangs
        // Applied after the defaults, so a test can override them.
        for (const auto& [k, v] : env) {
            if (v.empty() && k != "VIRO_KEYS") unsetenv(k.c_str());
            else setenv(k.c_str(), v.c_str(), 1);
        }
        std::vector<char*> argv;
        std::string prog = program;
        argv.push_back(prog.data());
        // execv wants writable strings; the copy is complete before pointers into it are taken.
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        // A pending alarm survives execv. A program ended by SIGALRM gives status 128 + 14 = 142.
        alarm(static_cast<unsigned>(timeout_s));
        execv(prog.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Parent and child share the file offset, which now stands after the child's output.
    lseek(out_fd, 0, SEEK_SET);
    lseek(err_fd, 0, SEEK_SET);
    run.out = Slurp(out_fd);
    run.err = Slurp(err_fd);
    close(out_fd);
    close(err_fd);
    unlink(out_name);
    unlink(err_name);
    return run;
}

TempDir::TempDir() {
    char name[] = "/tmp/viro_test_XXXXXX";
    path = mkdtemp(name);
}

TempDir::~TempDir() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

int RunCommand(const std::string& command, std::string* out) {
    FILE* p = popen(command.c_str(), "r");
    if (!p) return -1;
    std::string s;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) s.append(buf, n);
    int status = pclose(p);
    if (out) *out = s;
    // -1 means that the command was ended by a signal or, above, that popen failed.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
