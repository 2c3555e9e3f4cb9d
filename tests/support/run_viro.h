// Runs the real program headless, as the end-to-end tests drive it.
#pragma once
#include <map>
#include <string>
#include <vector>

struct ViroRun {
    int status = -1;      // exit status (128 + signal when killed by one)
    std::string out;      // standard output
    std::string err;      // standard error
};

// Runs build/viro with args in directory dir. The environment is the test's own with
// VIRO_DISPLAY=none, VIRO_CLOCK=virtual and an empty VIRO_KEYS script, plus env (an empty
// value unsets a variable, except VIRO_KEYS, which it sets to the empty script).
// Standard input is /dev/null. The run is killed after timeout_s seconds.
ViroRun RunViro(const std::vector<std::string>& args, const std::string& dir,
                const std::map<std::string, std::string>& env = {}, int timeout_s = 60);
// The same for another program (or another copy of viro).
ViroRun RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
                   const std::map<std::string, std::string>& env = {}, int timeout_s = 60);
// The same for build/viro-convert.
ViroRun RunConvert(const std::vector<std::string>& args, const std::string& dir,
                   const std::map<std::string, std::string>& env = {}, int timeout_s = 120);

// The same, started and left running: the test may signal it (pid) before it finishes.
struct ViroProcess {
    int pid = -1;
    int out_fd = -1, err_fd = -1;
};
ViroProcess StartViro(const std::vector<std::string>& args, const std::string& dir,
                      const std::map<std::string, std::string>& env = {}, int timeout_s = 60);
ViroRun FinishViro(const ViroProcess& process);  // waits for its end

// A fresh empty directory under the system's temporary folder, removed by the destructor.
struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path;
    std::string File(const std::string& name) const { return path + "/" + name; }
};

// The value of VIRO_KEYS in env that unsets it: a run with no key script at all.
inline const std::string NO_KEY_SCRIPT = "<no key script>";

// While it lives, no file this process (or a child started meanwhile) writes can grow beyond
// bytes: a write past it fails as on a full disk (SIGXFSZ is ignored meanwhile).
struct FileSizeLimit {
    explicit FileSizeLimit(long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    long old_limit;
    void (*old_handler)(int);
};

// The names in a folder, sorted.
std::vector<std::string> FolderNames(const std::string& dir);

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
// Runs a shell command (other software: convert, giftopnm ...), returns its exit status
// and puts its standard output into out.
int RunCommand(const std::string& command, std::string* out = nullptr);
