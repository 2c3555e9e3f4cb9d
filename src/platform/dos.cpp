#include "platform/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The one entry of dir whose name matches name case-insensitively (exact match first).
bool MatchInDirectory(const std::string& dir, const std::string& name, std::string* found) {
    std::string probe = (dir.empty() ? std::string(".") : dir);
    struct stat st;
    std::string exact = dir.empty() ? name : dir + "/" + name;
    if (lstat(exact.c_str(), &st) == 0) {
        *found = name;
        return true;
    }
    DIR* d = opendir(probe.c_str());
    if (!d) return false;
    bool ok = false;
    while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            *found = e->d_name;
            ok = true;
            break;
        }
    }
    closedir(d);
    return ok;
}

bool WildMatch(const char* pattern, const char* name) {
    // DOS-style: '*' any run, '?' one character; case-insensitive.
    if (*pattern == '\0') return *name == '\0';
    if (*pattern == '*') {
        for (const char* n = name;; ++n) {
            if (WildMatch(pattern + 1, n)) return true;
            if (*n == '\0') return false;
        }
    }
    if (*name == '\0') return false;
    if (*pattern == '?' || std::tolower(static_cast<unsigned char>(*pattern)) ==
                               std::tolower(static_cast<unsigned char>(*name)))
        return WildMatch(pattern + 1, name + 1);
    return false;
}

}  // namespace

std::string DosHostPath(const char* name) {
    if (!name || !*name) return {};
    std::string s(name);
    if (s.size() >= 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0]))) {
        char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
        if (drive == 'A' || drive == 'B') return {};  // no floppies on this machine
        s = s.substr(2);  // the one hard disk: a drive letter names it
        if (s.empty()) s = ".";
    }
    for (char& c : s)
        if (c == '\\') c = '/';
    // Resolve component by component, so each existing part is found whatever its case.
    std::string out;
    size_t i = 0;
    if (!s.empty() && s[0] == '/') {
        out = "/";
        i = 1;
    }
    while (i <= s.size()) {
        size_t j = s.find('/', i);
        if (j == std::string::npos) j = s.size();
        std::string comp = s.substr(i, j - i);
        if (!comp.empty()) {
            std::string dir = out;
            if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
            std::string found;
            if (comp == "." || comp == ".." || !MatchInDirectory(dir, comp, &found)) found = comp;
            if (!out.empty() && out.back() != '/') out += '/';
            out += found;
        }
        if (j == s.size()) {
            if (!s.empty() && s.back() == '/' && !out.empty() && out.back() != '/') out += '/';
            break;
        }
        i = j + 1;
    }
    if (out.empty()) out = ".";
    return out;
}

int DosOpen(const char* name, int mode) {
    std::string path = DosHostPath(name);
    if (path.empty()) return -1;
    int flags = 0;
    if ((mode & DOS_RDWR) == DOS_RDWR) flags = O_RDWR;
    else if (mode & DOS_WRITE) flags = O_WRONLY;
    else flags = O_RDONLY;
    if (mode & DOS_CREATE) flags |= O_CREAT;
    if (mode & DOS_TRUNC) flags |= O_TRUNC;
    if (mode & DOS_EXCL) flags |= O_EXCL;
    int fd = open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {  // DOS never opens a directory as a file
        close(fd);
        return -1;
    }
    return fd;
}

int DosRead(int handle, void* buffer, unsigned count) {
    if (handle < 0) return -1;
    size_t done = 0;
    while (done < count) {
        ssize_t n = read(handle, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return done ? static_cast<int>(done) : -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int>(done);
}

int DosWrite(int handle, const void* buffer, unsigned count) {
    if (handle < 0) return -1;
    size_t done = 0;
    while (done < count) {
        ssize_t n = write(handle, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int>(done);
}

long DosSeek(int handle, long offset, int whence) {
    if (handle < 0) return -1;
    return static_cast<long>(lseek(handle, offset, whence));
}

long DosFileSize(int handle) {
    struct stat st;
    if (handle < 0 || fstat(handle, &st) != 0) return -1;
    return static_cast<long>(st.st_size);
}

int DosClose(int handle) { return handle < 0 ? -1 : close(handle); }

int DosDelete(const char* name) {
    std::string path = DosHostPath(name);
    if (path.empty() || DosIsDirectory(name)) return -1;
    return unlink(path.c_str()) == 0 ? 0 : -1;
}

int DosRename(const char* from, const char* to) {
    std::string a = DosHostPath(from), b = DosHostPath(to);
    if (a.empty() || b.empty()) return -1;
    return rename(a.c_str(), b.c_str()) == 0 ? 0 : -1;
}

FILE* DosFopen(const char* name, const char* mode) {
    std::string path = DosHostPath(name);
    if (path.empty() || DosIsDirectory(name)) return nullptr;
    return std::fopen(path.c_str(), mode);
}

bool DosExists(const char* name) {
    std::string path = DosHostPath(name);
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

bool DosIsDirectory(const char* name) {
    std::string path = DosHostPath(name);
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {
int FindAt(DosFindData* data) {
    const std::vector<std::string>& names = data->entries;
    for (long i = data->index; i < static_cast<long>(names.size()); ++i) {
        const std::string& n = names[static_cast<size_t>(i)];
        if (n == "." || n == "..") continue;
        // As on DOS, a name without an extension matches as if it ended in "." ("*.*" finds it).
        bool plain = n.find('.') == std::string::npos;
        if (!WildMatch(data->pattern.c_str(), n.c_str()) &&
            !(plain && WildMatch(data->pattern.c_str(), (n + ".").c_str())))
            continue;
        std::string full = data->dir_host.empty() ? n : data->dir_host + "/" + n;
        struct stat st;
        if (stat(full.c_str(), &st) != 0) continue;
        bool dir = S_ISDIR(st.st_mode);
        if (dir && !(data->attrib_mask & DOS_ATTR_DIRECTORY)) continue;
        if (!S_ISREG(st.st_mode) && !dir) continue;
        std::strncpy(data->name, n.c_str(), sizeof data->name - 1);
        data->name[sizeof data->name - 1] = '\0';
        data->attrib = dir ? DOS_ATTR_DIRECTORY : DOS_ATTR_ARCHIVE;
        data->size = st.st_size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(st.st_size);
        data->index = i + 1;
        return 0;
    }
    data->index = static_cast<long>(names.size());
    return -1;
}
}  // namespace

int DosFindFirst(const char* pattern, int attrib_mask, DosFindData* data) {
    std::string p = pattern ? pattern : "";
    size_t cut = p.find_last_of("\\/");
    std::string dir = cut == std::string::npos ? "" : p.substr(0, cut + 1);
    data->pattern = cut == std::string::npos ? p : p.substr(cut + 1);
    if (dir.size() >= 2 && dir[1] == ':') {
        char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(dir[0])));
        if (drive == 'A' || drive == 'B') return -1;
    }
    data->dir_host = dir.empty() ? "" : DosHostPath(dir.c_str());
    if (!dir.empty() && data->dir_host.empty()) return -1;
    while (data->dir_host.size() > 1 && data->dir_host.back() == '/') data->dir_host.pop_back();
    data->attrib_mask = attrib_mask;
    data->index = 0;
    data->entries.clear();
    // Entries in name order, so that a search is repeatable whatever the file system does.
    DIR* d = opendir(data->dir_host.empty() ? "." : data->dir_host.c_str());
    if (!d) return -1;
    while (dirent* e = readdir(d)) data->entries.emplace_back(e->d_name);
    closedir(d);
    std::sort(data->entries.begin(), data->entries.end());
    return FindAt(data);
}

int DosFindNext(DosFindData* data) { return FindAt(data); }

int DosGetCurrentDir(char* buffer, int size) {
    if (size <= 0) return -1;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) {
        buffer[0] = '\0';
        return -1;
    }
    if (static_cast<int>(std::strlen(cwd)) > size - 1) {
        // Too long for the program's path buffers: the relative name still works.
        std::strncpy(buffer, ".", static_cast<size_t>(size));
        return 0;
    }
    std::strcpy(buffer, cwd);
    return 0;
}

int DosChangeDir(const char* name) {
    std::string path = DosHostPath(name);
    if (path.empty()) return -1;
    return chdir(path.c_str()) == 0 ? 0 : -1;
}

int DosRunShell() {
    // Only a terminal the program was started from can host the interpreter.
    if (!isatty(0) || !isatty(1)) return -1;
    const char* path = std::getenv("PATH");
    if (!path) return -1;
    std::string shell;
    std::string p(path);
    size_t i = 0;
    while (i <= p.size()) {  // PATH only: never a program file from the current directory
        size_t j = p.find(':', i);
        if (j == std::string::npos) j = p.size();
        std::string dir = p.substr(i, j - i);
        if (!dir.empty() && dir[0] == '/') {
            std::string candidate = dir + "/sh";
            if (access(candidate.c_str(), X_OK) == 0) {
                shell = candidate;
                break;
            }
        }
        i = j + 1;
    }
    if (shell.empty()) return -1;
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        execl(shell.c_str(), "sh", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return 0;
}
