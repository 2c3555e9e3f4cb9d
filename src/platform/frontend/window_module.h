// The window front end is a module of its own (libviro_window.so, the only user of SDL2),
// loaded when a window is wanted, so that a batch run or the headless harness never loads
// SDL2 and the desktop's libraries behind it. This is the one entry the module exports;
// everything else it needs it takes from the program's platform layer.
#pragma once

constexpr int WINDOW_MODULE_VERSION = 1;
constexpr const char* WINDOW_MODULE_FILE = "libviro_window.so";
constexpr const char* WINDOW_MODULE_ENTRY = "ViroWindowModule";

struct WindowModule {
    bool (*available)();
    bool (*open)();
    bool (*pump)();
    void (*close)();
    void (*tone)(unsigned frequency, unsigned ms);
    bool (*wait)(unsigned ms);
    unsigned (*frames_drawn)();
};

// The module's entry: its operations when it was built for this version, else nullptr.
extern "C" const WindowModule* ViroWindowModule(int version);
