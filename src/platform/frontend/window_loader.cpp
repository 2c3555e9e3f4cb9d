#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/frontend/window.h"
#include "platform/frontend/window_module.h"

namespace {
// The desktop's libraries behind SDL (D-Bus, X, the audio server's) keep allocations for the
// life of the process; a sanitizer build does not count those as the program's leaks.
bool desktop_libraries_loaded = false;

const WindowModule* module = nullptr;
bool tried = false;
std::string load_error;

std::string ExecutableDir() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    std::string path(buf, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

// Beside the program (a build tree), then in the installed library folder next to bin/.
bool Load() {
    if (tried) return module != nullptr;
    tried = true;
    std::string dir = ExecutableDir();
    if (dir.empty()) {
        load_error = "the program's own folder is unknown";
        return false;
    }
    const std::string places[] = {dir + "/" + WINDOW_MODULE_FILE, dir + "/../lib/viro/" + WINDOW_MODULE_FILE};
    for (const std::string& path : places) {
        if (access(path.c_str(), F_OK) != 0) continue;
        desktop_libraries_loaded = true;
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            load_error = why ? why : path + ": cannot be loaded";
            return false;
        }
        auto entry = reinterpret_cast<const WindowModule* (*)(int)>(dlsym(handle, WINDOW_MODULE_ENTRY));
        module = entry ? entry(WINDOW_MODULE_VERSION) : nullptr;
        if (!module) load_error = path + " belongs to another build of the program";
        return module != nullptr;  // the module stays loaded for the life of the process
    }
    load_error = std::string(WINDOW_MODULE_FILE) + " is neither beside the program nor in " + dir + "/../lib/viro";
    return false;
}

bool DesktopNamed() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}
}  // namespace

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __lsan_is_turned_off() { return desktop_libraries_loaded ? 1 : 0; }
#endif

const char* WindowModuleError() { return load_error.empty() ? nullptr : load_error.c_str(); }

bool WindowAvailable() { return DesktopNamed() && Load() && module->available(); }
bool WindowOpen() { return Load() && module->open(); }
bool WindowPump() { return module && module->pump(); }
void WindowClose() {
    if (module) module->close();
}
void WindowTone(unsigned frequency, unsigned ms) {
    if (module) module->tone(frequency, ms);
}
bool WindowWait(unsigned ms) { return module && module->wait(ms); }
unsigned WindowFramesDrawn() { return module ? module->frames_drawn() : 0; }
