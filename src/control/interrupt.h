// Interruption during rendering: the per-row poll and the "Abort or Save? (A/S)" question.
// The engine reaches it through PollInterrupt (display/program_hooks.h).
#pragma once
#include <cstdint>

#include "display/program_hooks.h"
#include "display/prompt_area.h"

int16_t CheckInterrupt();   // once per row: a click, Insert (or R), s or S brings up the question
// A batch run's A answer: the rendering stops as an abort does, the engine is given a host that
// asks nothing, and the run ends with nothing written (the batch run restores its host).
bool BatchAbortAnswered();
void ClearBatchAbort();
