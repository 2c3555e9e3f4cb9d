#include "display/program_hooks.h"

#include <cstdlib>

namespace {
int16_t (*interrupt_handler)() = nullptr;
void (*end_handler)() = nullptr;
}  // namespace

int16_t PollInterrupt() { return interrupt_handler ? interrupt_handler() : static_cast<int16_t>(ContinueRendering); }
void SetInterruptHandler(int16_t (*check)()) { interrupt_handler = check; }

void EndProgram() {
    if (end_handler) end_handler();
    std::exit(EXIT_FAILURE);
}
void SetEndHandler(void (*end)()) { end_handler = end; }
