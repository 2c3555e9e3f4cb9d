// Interruption during rendering: the per-row poll and the "Abort or Save? (A/S)" question.
// The engine reaches it through PollInterrupt (display/program_hooks.h).
#pragma once
#include <cstdint>

#include "display/program_hooks.h"
#include "display/prompt_area.h"

int16_t CheckInterrupt();   // once per row: a click, Insert (or R), s or S brings up the question
