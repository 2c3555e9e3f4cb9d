// The seam between the engine (picture, render, palette, output) and whoever drives it: the
// questions the engine asks, the words it says and the notices it puts up. The engine never
// reads a key, writes the console or opens a window itself. The period program's answers (its
// windows, words and keys) are control's, installed by the front doors (InstallEngineHooks);
// without a host a question takes the answer it takes when it cannot be shown, nothing is said,
// and a message does not wait.
#pragma once

// The oversize question's answers: Y, N (or any other key), Q.
enum : int { OVERSIZE_NO_PREVIEW = 0, OVERSIZE_PREVIEW = -1, OVERSIZE_QUIT = -3 };

struct Host {
    // "File too big to display directly - Use Preview Mode (Y/N/Q):"; OVERSIZE_PREVIEW also
    // when the question cannot be shown.
    int (*ask_oversize)();
    // A message on the screen stands until a key, when one can come.
    void (*await_key)();
    // "Write Over Saved DAC ? (Y/N)" over the picture's corner; no when no key can come.
    bool (*ask_overwrite_dac)();
    // The tone that goes with a message or a written file, then a wait of `ticks` (18.2 a second).
    void (*sound)(unsigned ticks);
    // The engine's words on the console: progress dots, "working", what went wrong.
    void (*message)(const char* text);
    // "Decompressing Image ........." stands while a run-length picture is unpacked; false when
    // it cannot be shown, and the picture is then not opened. end_decompressing takes it down.
    bool (*show_decompressing)();
    void (*end_decompressing)();
    // "Error on write!......Check Disk Space Remaining" with its tone until a key, where the
    // decompressing notice stands (which then goes) or on its own.
    void (*work_file_error)();
    // "Disk Full..............." on a cleared screen until a key: an output given up.
    void (*disk_full)();
};
void SetHost(const Host& host);
const Host& TheHost();
// The answers without a host: nothing said, shown or waited for; a question takes the answer it
// takes when it cannot be shown. A driver without a screen starts from it.
Host SilentHost();

// The host's message, formatted as printf formats.
[[gnu::format(printf, 1, 2)]] void HostMessage(const char* format, ...);
