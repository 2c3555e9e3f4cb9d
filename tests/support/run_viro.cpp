#include "support/run_viro.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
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

ViroProcess StartProgram(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
                         const std::map<std::string, std::string>& env, int timeout_s) {
    ViroProcess p;
    char out_name[] = "/tmp/viro_out_XXXXXX";
    char err_name[] = "/tmp/viro_err_XXXXXX";
    p.out_fd = mkstemp(out_name);
    p.err_fd = mkstemp(err_name);
    unlink(out_name);
    unlink(err_name);
    p.pid = fork();
    if (p.pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(p.out_fd, 1);
        dup2(p.err_fd, 2);
        setenv("VIRO_DISPLAY", "none", 1);
        setenv("VIRO_CLOCK", "virtual", 1);
        setenv("VIRO_KEYS", "", 1);  // an empty script unless the test gives one: nothing hangs
        for (const auto& [k, v] : env) {
            if ((v.empty() && k != "VIRO_KEYS") || (k == "VIRO_KEYS" && v == NO_KEY_SCRIPT)) unsetenv(k.c_str());
            else setenv(k.c_str(), v.c_str(), 1);
        }
        std::vector<char*> argv;
        std::string prog = program;
        argv.push_back(prog.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        alarm(static_cast<unsigned>(timeout_s));
        execv(prog.c_str(), argv.data());
        _exit(127);
    }
    return p;
}

ViroRun FinishViro(const ViroProcess& p) {
    ViroRun run;
    int status = 0;
    waitpid(p.pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    lseek(p.out_fd, 0, SEEK_SET);
    lseek(p.err_fd, 0, SEEK_SET);
    run.out = Slurp(p.out_fd);
    run.err = Slurp(p.err_fd);
    close(p.out_fd);
    close(p.err_fd);
    return run;
}

ViroProcess StartViro(const std::vector<std::string>& args, const std::string& dir,
                      const std::map<std::string, std::string>& env, int timeout_s) {
    return StartProgram(VIRO_BINARY, args, dir, env, timeout_s);
}

ViroRun RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
                   const std::map<std::string, std::string>& env, int timeout_s) {
    return FinishViro(StartProgram(program, args, dir, env, timeout_s));
}

ViroRun RunViro(const std::vector<std::string>& args, const std::string& dir,
                const std::map<std::string, std::string>& env, int timeout_s) {
    return RunProgram(VIRO_BINARY, args, dir, env, timeout_s);
}

ViroRun RunConvert(const std::vector<std::string>& args, const std::string& dir,
                   const std::map<std::string, std::string>& env, int timeout_s) {
    return RunProgram(VIRO_CONVERT_BINARY, args, dir, env, timeout_s);
}

FileSizeLimit::FileSizeLimit(long bytes) {
    struct rlimit r;
    getrlimit(RLIMIT_FSIZE, &r);
    old_limit = static_cast<long>(r.rlim_cur);
    old_handler = std::signal(SIGXFSZ, SIG_IGN);
    r.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &r);
}

FileSizeLimit::~FileSizeLimit() {
    struct rlimit r;
    getrlimit(RLIMIT_FSIZE, &r);
    r.rlim_cur = static_cast<rlim_t>(old_limit);
    setrlimit(RLIMIT_FSIZE, &r);
    std::signal(SIGXFSZ, old_handler);
}

std::vector<std::string> FolderNames(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TempDir::TempDir() {
    char name[] = "/tmp/viro_test_XXXXXX";
    path = mkdtemp(name);
}

TempDir::~TempDir() {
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
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
