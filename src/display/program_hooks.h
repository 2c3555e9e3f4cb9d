// The two calls the engine makes upward, to the control floor: the per-row interruption poll and
// the orderly end. The control floor installs both at start-up (as the window's quit handler is
// installed), so that rendering, palette and output code never include it.
#pragma once
#include <cstdint>

enum : int16_t { ContinueRendering = 0, AbortRendering = 1, SaveNow = 99 };

int16_t PollInterrupt();  // the installed check's answer; ContinueRendering when none is installed
void SetInterruptHandler(int16_t (*check)());
[[noreturn]] void EndProgram();  // the installed end; without one the process ends with status 1
void SetEndHandler(void (*end)());
