/*
 * Runs the screen on which each of the 16 colours can be given another one, and draws the control
 * screen's box that leads to it. OpenPaletteScreen paints a fixed bar beside a current bar for
 * each entry and then raises PaletteScreenActive. PaletteScreenClick turns a pointer position into
 * a bar or button, changes PixelValueMap and redraws the bars concerned. ClosePaletteScreen lowers
 * the flag and repaints the control screen; the map keeps its changes.
 */
#include "ui/ega_shuffle.h"

#include "control/settings.h"
#include "display/text_mode.h"
#include "display/text_services.h"
#include "palette/palette_modes.h"
#include "platform/toolkit.h"
#include "render/render_driver.h"
#include "ui/browser.h"
#include "ui/control_screen.h"
#include "ui/input_loop.h"
#include "ui/output_name.h"

int16_t PaletteScreenActive = OFF;

namespace {
constexpr int BAR_FIRST_ROW = 7;
constexpr int DEFAULT_BAR_LEFT = 15, DEFAULT_BAR_RIGHT = 38;
constexpr int CURRENT_BAR_LEFT = 42, CURRENT_BAR_RIGHT = 65;
constexpr int BUTTON_ROW = 24;
constexpr int RESET_LEFT = 10, RESET_RIGHT = 35;
constexpr int RETURN_LEFT = 45, RETURN_RIGHT = 70;
// Both columns of bars use this length: 38 - 15 + 1 and 65 - 42 + 1 are both 24.
constexpr int BAR_LENGTH = DEFAULT_BAR_RIGHT - DEFAULT_BAR_LEFT + 1;
constexpr uint8_t FULL_BLOCK = 0xDB;

void DrawBar(int i, int left, int color) {
    char bar[BAR_LENGTH + 1];
    for (int k = 0; k < BAR_LENGTH; ++k) bar[k] = static_cast<char>(FULL_BLOCK);
    bar[BAR_LENGTH] = '\0';
    WriteText(BAR_FIRST_ROW + i, left, 0, bar, color, 7);
}

void DrawCurrentBar(int i) { DrawBar(i, CURRENT_BAR_LEFT, PixelValueMap[i] & 15); }

void StepEntry(int i) {
    // Wraps round, so 15 is followed by 0 and sixteen clicks bring back the starting colour.
    PixelValueMap[i] = static_cast<uint16_t>((PixelValueMap[i] + 1) % 16);
    DrawCurrentBar(i);
}
}  // namespace

void ShowPaletteBox() {
    int mode = Settings.display_mode;
    // A mode with a colour option also needs that option to be nonzero; otherwise blanks wipe the
    // box.
    bool shown = IsSixteenColourMode(mode) && (!HasColorOption(mode) || Settings.color_option != 0);
    if (shown) {
        WriteText(16, 28, 0, "  SHUFFLE  ", 0, 7);
        WriteText(17, 28, 0, "EGA PALETTE", 0, 7);
    } else {
        WriteText(16, 28, 0, "           ", 15, 1);
        WriteText(17, 28, 0, "           ", 15, 1);
    }
}

void OpenPaletteScreen() {
    RestoreTextMode();
    WriteText(2, 27, 0, "Alternate Palette Selection", 15, 1);
    WriteText(4, 15, 0, "Default Colors", 15, 1);
    WriteText(4, 42, 0, "Current Settings", 15, 1);
    for (int i = 0; i < 16; ++i) {
        DrawBar(i, DEFAULT_BAR_LEFT, i);
        DrawCurrentBar(i);
    }
    WriteText(BUTTON_ROW, RESET_LEFT, 0, " Reset Colors to Default  ", 0, 7);
    WriteText(BUTTON_ROW, RETURN_LEFT, 0, " Return to Control Screen ", 0, 7);
    PaletteScreenActive = ON;
}

void PaletteScreenClick(int x, int y) {
    HideMouse();
    // Text cells are 8 units each way: x = 340, y = 80 is column 42, row 10, the current bar of
    // entry 3.
    int row = y / 8, col = x / 8;
    int i = row - BAR_FIRST_ROW;
    bool bar_row = i >= 0 && i < 16;
    if (bar_row && col >= DEFAULT_BAR_LEFT && col <= DEFAULT_BAR_RIGHT) StepEntry(i);
    if (bar_row && col >= CURRENT_BAR_LEFT && col <= CURRENT_BAR_RIGHT) {
        StepEntry(i);
        // Redrawing the bar has just painted over the keyboard pointer, which stood on it. A click
        // on a default bar leaves the pointer's cell alone.
        if (!Settings.has_mouse) DrawKeyboardPointer(x, y);
    }
    if (row == BUTTON_ROW && col >= RESET_LEFT && col <= RESET_RIGHT) {
        ResetPaletteMap();
        for (int k = 0; k < 16; ++k) DrawCurrentBar(k);
    }
    if (row == BUTTON_ROW && col >= RETURN_LEFT && col <= RETURN_RIGHT) ClosePaletteScreen();
}

// Changes only the map; a caller with the screen up must redraw the current bars itself.
void ResetPaletteMap() {
    for (int i = 0; i < 16; ++i) PixelValueMap[i] = static_cast<uint16_t>(i);
}

void ClosePaletteScreen() {
    HideMouse();
    PaletteScreenActive = OFF;
    ClearTextScreen();
    RepaintControlScreen();  // with the output name, as every other way back to the control screen
    // Puts the pointer on the first cell of the palette box, column 28, row 16.
    if (!Settings.has_mouse) DrawKeyboardPointer(28 * 8, 16 * 8);
}
