// Interruption during rendering: the per-row poll and the "Abort or Save? (A/S)" question.
#pragma once
#include <cstddef>
#include <cstdint>

enum : int16_t { ContinueRendering = 0, AbortRendering = 1, SaveNow = 99 };

int16_t CheckInterrupt();   // once per row: a click, Insert (or R), s or S brings up the question
void SavePromptArea();      // what a one-line question covers, by display mode
void RestorePromptArea();
uint16_t BiosReadPixel(int16_t x, int16_t y);  // the adapter's pixel (video BIOS function 0Dh)

// The screen area under the question: its own buffer, shared with no rendering buffer.
constexpr size_t PROMPT_SAVE_BYTES = 0x10000;
extern uint8_t PromptSave[PROMPT_SAVE_BYTES];
constexpr size_t HERCULES_PAGE_BYTES = 0x8000;  // the graphics page at B000h
constexpr int PROMPT_SVGA_COLUMNS = 240, PROMPT_SVGA_ROWS = 20;  // display mode 9, pixel by pixel
constexpr int PROMPT_RIGHT = 240, PROMPT_BOTTOM = 40;  // other modes: get-image (0,0)-(240,40)
