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

// The same for another copy of the program.
ViroRun RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
                   const std::map<std::string, std::string>& env = {}, int timeout_s = 60);

// A fresh empty directory under the system's temporary folder, removed by the destructor.
struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path;
    std::string File(const std::string& name) const { return path + "/" + name; }
};

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
// Runs a shell command (other software: convert, giftopnm ...), returns its exit status
// and puts its standard output into out.
int RunCommand(const std::string& command, std::string* out = nullptr);
