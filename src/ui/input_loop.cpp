#include "ui/input_loop.h"

#include "control/go_command.h"
#include "control/settings.h"
#include "control/startup.h"
#include "palette/palette_modes.h"
#include "platform/mouse.h"
#include "ui/ega_shuffle.h"
#include "picture/targa.h"
#include "platform/frontend.h"
#include "platform/keycodes.h"
#include "platform/toolkit.h"
#include "ui/browser.h"
#include "ui/control_screen.h"
#include "ui/crop_spot.h"
#include "ui/desktop.h"
#include "ui/grab.h"
#include "ui/help_shell.h"
#include "ui/output_name.h"
#include "display/text_services.h"

int16_t PointerX = 24, PointerY = 24;

namespace {
constexpr int MAX_X = 632, MAX_Y = 192;

struct SavedCell {
    bool valid;
    int row, col;
    uint8_t ch, attr;
};
SavedCell PointerCell = {false, 0, 0, 0, 0};

// Function 3: position and buttons.
int16_t ReadMouse(int16_t* x, int16_t* y) {
    int16_t ax = MOUSE_GET_STATUS, bx = 0, cx = 0, dx = 0;
    MouseCall(&ax, &bx, &cx, &dx);
    *x = cx;
    *y = dx;
    return bx;
}

int16_t Clamp(int v, int lo, int hi) { return static_cast<int16_t>(v < lo ? lo : (v > hi ? hi : v)); }

void Click(int x, int y, int source) {
    if (PaletteScreenActive) PaletteScreenClick(x, y);
    else DispatchClick(x, y, source);
}

void SetBrightColumn(int column) {
    Settings.bright_column = Clamp(column, 3, 23);
    Settings.bright_adjustment = static_cast<int16_t>(2 * Settings.bright_column - 26);
}

// The key word of the next key, idling while none waits.
uint16_t WaitKeyWord() {
    while (!KeyAvailable(nullptr, nullptr)) PlatformIdle();
    return GetKeyWord();
}
}  // namespace

void DrawKeyboardPointer(int x, int y) {
    int row = y / 8, col = x / 8;
    uint8_t cell[2];
    ReadScreen(row, col, 1, cell);
    PointerCell = {true, row, col, cell[0], cell[1]};
    const char pointer[2] = {static_cast<char>(KEYBOARD_POINTER), '\0'};
    WriteText(row, col, 0, pointer, 0, 7);
}

void MoveKeyboardPointer(int x, int y) {
    if (PointerCell.valid) {
        // A field redrawn under the pointer has already replaced it; putting the old cell back
        // would show a stale value.
        uint8_t cell[2];
        ReadScreen(PointerCell.row, PointerCell.col, 1, cell);
        if (cell[0] == KEYBOARD_POINTER && cell[1] == 0x70) {
            int row, col;
            GetCursor(&row, &col);
            SetCursor(PointerCell.row, PointerCell.col);
            WriteCharAttr(PointerCell.attr & 15, PointerCell.attr >> 4, PointerCell.ch, 1);
            SetCursor(row, col);
        }
    }
    DrawKeyboardPointer(x, y);
}

void ControlLoop() {
    CursorHidden();
    HideMouse();
    PointerX = 24;
    PointerY = 24;
    if (!Settings.has_mouse) DrawKeyboardPointer(PointerX, PointerY);
    for (;;) {
        PlatformIdle();
        DesktopPass();
        if (KeyAvailable(nullptr, nullptr)) {
            int x = PointerX, y = PointerY;
            // Key values are compared as numbers, so the capitals G H I K M O P Q move the
            // pointer like the keys with those scan codes, and R clicks like Insert.
            switch (GetKey()) {
                case SCAN_INS: Click(PointerX, PointerY, SOURCE_KEYBOARD); break;
                case SCAN_HOME: x -= 8, y -= 8; break;
                case SCAN_UP: y -= 8; break;
                case SCAN_PGUP: x += 8, y -= 8; break;
                case SCAN_LEFT: x -= 8; break;
                case SCAN_RIGHT: x += 8; break;
                case SCAN_END: x -= 8, y += 8; break;
                case SCAN_DOWN: y += 8; break;
                case SCAN_PGDN: x += 8, y += 8; break;
                default: break;
            }
            PointerX = Clamp(x, 0, MAX_X);
            PointerY = Clamp(y, 0, MAX_Y);
            if (Settings.has_mouse) SetMousePosition(PointerX, PointerY);
            else MoveKeyboardPointer(PointerX, PointerY);
        } else if (Settings.has_mouse) {
            int16_t buttons = ReadMouse(&PointerX, &PointerY);
            if (MouseLeftPresses() > 0) Click(PointerX, PointerY, SOURCE_MOUSE);
            else ScrollListByWheel(buttons);
            ShowMouse();
        }
    }
}

namespace {
// The click being dispatched, for the actions that need more than the field.
struct ClickRecord {
    int x, y, source;
};
ClickRecord TheClick;

bool PictureViewable() { return PictureInBoard || PreviewMode; }
bool PaletteBoxActive() {
    int m = Settings.display_mode;
    return IsSixteenColourMode(m);
}
bool BoardHoldsPicture() { return PictureInBoard != 0; }

void OpenPaletteChoice(int) {
    if (!Settings.has_mouse) DrawKeyboardPointer(TheClick.x, TheClick.y);
    OpenPaletteScreen();
}

// The fields in the order they are tested; the first that holds the cell and whose condition
// holds runs its action. Then the pointer is left as the action left it (POINTER_KEPT), or the
// keyboard pointer is drawn again because the action repainted the screen under it
// (POINTER_REDRAWN).
enum : char { POINTER_KEPT = 'A', POINTER_REDRAWN = 'B' };
struct FieldAction {
    int field;
    bool (*condition)();
    void (*action)(int field);
    char then;
};
constexpr FieldAction FieldActions[] = {
    {FIELD_PICTURE_PATH, nullptr, [](int) { EditPath(-1); }, POINTER_KEPT},
    {FIELD_UP_ARROW, nullptr, [](int) { ScrollUp(); }, POINTER_KEPT},
    {FIELD_DOWN_ARROW, nullptr, [](int) { ScrollDown(); }, POINTER_KEPT},
    {FIELD_PICTURES, nullptr, [](int) { SelectRow(TheClick.y / 8); }, POINTER_REDRAWN},
    {FIELD_NAME_BOX, nullptr, [](int) { TypeName(); }, POINTER_REDRAWN},
    {FIELD_OUTPUT_NAME, nullptr, [](int) { EditOutputName(); }, POINTER_REDRAWN},
#define MODE_BUTTON(m) {FIELD_MODE_0 + static_cast<int>(m), nullptr, [](int) { SelectDisplayMode(m); }, POINTER_REDRAWN}
    MODE_BUTTON(CGA_320X200), MODE_BUTTON(CGA_640X200_BW), MODE_BUTTON(EGA_320X200),
    MODE_BUTTON(EGA_640X200), MODE_BUTTON(EGA_640X350), MODE_BUTTON(VGA_320X200X256),
    MODE_BUTTON(VGA_640X480X16), MODE_BUTTON(SVGA_640X400), MODE_BUTTON(SVGA_640X480),
    MODE_BUTTON(SVGA_800X600), MODE_BUTTON(HERCULES_720X348),
#undef MODE_BUTTON
    {FIELD_EXPANDED_VGA, nullptr, [](int) { CycleExpandedVga(); }, POINTER_REDRAWN},
    {FIELD_PATTERN, nullptr, [](int) { CyclePattern(); }, POINTER_REDRAWN},
    {FIELD_BRIGHTNESS, nullptr, [](int) { BrightnessSlider(TheClick.source); }, POINTER_KEPT},
    {FIELD_DIFFUSION, nullptr, [](int) { CycleDiffusion(); }, POINTER_KEPT},
    {FIELD_VIEW_SIZE, nullptr, [](int) { CycleViewSize(); }, POINTER_REDRAWN},
    {FIELD_SPOT_METER, PictureViewable, [](int) { ToggleSpotMeter(); }, POINTER_REDRAWN},
    {FIELD_CROP, PictureViewable, [](int) { ToggleCrop(); }, POINTER_REDRAWN},
    {FIELD_EGA_PALETTE, PaletteBoxActive, OpenPaletteChoice, POINTER_REDRAWN},
    {FIELD_COLOR_OPTION, nullptr, [](int) { CycleColorOption(); }, POINTER_REDRAWN},
    {FIELD_OUTPUT_FORMAT, nullptr, [](int) { NextOutputFormat(); }, POINTER_REDRAWN},
    {FIELD_GRAB, BoardHoldsPicture, [](int) { Grab(); }, POINTER_KEPT},
    {FIELD_GO, nullptr, [](int) { GoCommand(); }, POINTER_KEPT},
    {FIELD_SHELL, nullptr, [](int) { RunShell(); }, POINTER_KEPT},
    {FIELD_HELP, nullptr, [](int) { ShowHelp(); }, POINTER_KEPT},
    {FIELD_EXIT, nullptr, [](int) { Shutdown(); }, POINTER_KEPT},
};
}  // namespace

void DispatchClick(int x, int y, int source) {
    int row = y / 8, col = x / 8;
    HideMouse();
    WriteText(19, 6, 0, "              ", 0, 7);
    TheClick = {x, y, source};
    for (const FieldAction& f : FieldActions) {
        if (!InField(f.field, row, col) || (f.condition && !f.condition())) continue;
        f.action(f.field);
        if (f.then == POINTER_REDRAWN && !Settings.has_mouse) DrawKeyboardPointer(x, y);
        MouseLeftPresses();
        CursorHidden();
        ShowMouse();
        return;
    }
}

void BrightnessSlider(int source) {
    FlushKeys();
    if (source == SOURCE_KEYBOARD) {
        int move = 0;
        for (;;) {
            SetBrightColumn(Settings.bright_column + move);
            ShowBrightness();
            uint16_t word = WaitKeyWord();
            uint8_t ch = static_cast<uint8_t>(word & 0xFF), scan = static_cast<uint8_t>(word >> 8);
            int value = (ch == 0 || ch == 0xE0) ? scan : ch;
            move = 0;
            if (value == SCAN_INS) break;
            if (ch == 0 || ch == 0xE0) {  // character keys do not move the marker
                if (scan == SCAN_LEFT) move = -1;
                else if (scan == SCAN_RIGHT) move = 1;
            }
        }
    } else {
        int16_t x_now, y_now;
        int16_t buttons = ReadMouse(&x_now, &y_now);
        int16_t x_before = x_now;
        while (buttons & 1) {
            int columns = (x_now - x_before) / 8;  // truncated toward zero
            SetBrightColumn(Settings.bright_column + columns);
            ShowBrightness();
            Delay(1);
            PlatformIdle();
            // Mended: the part of a cell not yet applied waits for the next read, so a slow
            // drag reported in single pixels still moves the marker.
            x_before = static_cast<int16_t>(x_before + columns * 8);
            buttons = ReadMouse(&x_now, &y_now);
        }
    }
    if (Settings.has_mouse) SetMousePosition((50 + Settings.bright_column) * 8 + 8, ControlLayout[FIELD_BRIGHTNESS].top * 8);
    else DrawKeyboardPointer(PointerX, PointerY);
    FlushKeys();
}
