// The screen area a one-line question covers, saved and put back by display mode.
#pragma once
#include <cstddef>
#include <cstdint>

void SavePromptArea();
void RestorePromptArea();
uint16_t BiosReadPixel(int16_t x, int16_t y);  // the adapter's pixel (video BIOS function 0Dh)

// The screen area under the question: its own buffer, shared with no rendering buffer.
constexpr size_t PROMPT_SAVE_BYTES = 0x10000;
extern uint8_t PromptSave[PROMPT_SAVE_BYTES];
constexpr size_t HERCULES_PAGE_BYTES = 0x8000;  // the graphics page at B000h
constexpr int PROMPT_SVGA_COLUMNS = 240, PROMPT_SVGA_ROWS = 20;  // display mode 9, pixel by pixel
constexpr int PROMPT_RIGHT = 240, PROMPT_BOTTOM = 40;  // other modes: get-image (0,0)-(240,40)
