// Interruption during rendering: the per-row poll and the "Abort or Save? (A/S)" question.
#pragma once
#include <cstdint>

enum : int16_t { ContinueRendering = 0, AbortRendering = 1, SaveNow = 99 };

int16_t CheckInterrupt();
void SavePromptArea();
void RestorePromptArea();
uint16_t BiosReadPixel(int16_t x, int16_t y);
