// The control screen: layout, fields and their show and step operations.
#pragma once
#include <cstdint>

// A field of the control screen in text cells, inclusive: first row, first column, last row,
// last column. ControlLayout is the one source of positions for painting and hit-testing.
struct FieldRect {
    int16_t top, left, bottom, right;
};

enum ControlField : int {
    FIELD_PICTURE_PATH, FIELD_PICTURES, FIELD_SCROLL_BAR, FIELD_UP_ARROW, FIELD_DOWN_ARROW,
    FIELD_NAME_BOX, FIELD_OUTPUT_NAME,
    FIELD_MODE_0, FIELD_MODE_10 = FIELD_MODE_0 + 10,  // the eleven display-mode buttons
    FIELD_EXPANDED_VGA, FIELD_OUTPUT_FORMAT, FIELD_EGA_PALETTE, FIELD_COLOR_OPTION,
    FIELD_BRIGHTNESS, FIELD_PATTERN, FIELD_DIFFUSION, FIELD_VIEW_SIZE, FIELD_SPOT_METER, FIELD_CROP,
    FIELD_GRAB, FIELD_GO, FIELD_SHELL, FIELD_HELP, FIELD_EXIT,
    CONTROL_FIELDS
};

inline constexpr FieldRect ControlLayout[CONTROL_FIELDS] = {
    // top left bottom right
    {5, 1, 5, 29},     // Picture Path
    {8, 6, 16, 19},    // Pictures (list)
    {8, 21, 16, 23},   // scroll bar
    {8, 21, 8, 23},    // up arrow
    {16, 21, 16, 23},  // down arrow
    {19, 6, 19, 19},   // name box
    {23, 1, 23, 45},   // Output File Name
    {5, 50, 5, 58},    // mode 0 " 320x200 " (CGA)
    {5, 60, 5, 71},    // mode 1 " 640x200-BW " (CGA)
    {7, 50, 7, 58},    // mode 2 " 320x200 " (EGA)
    {7, 60, 7, 68},    // mode 3 " 640x200 " (EGA)
    {7, 70, 7, 78},    // mode 4 " 640x350 " (EGA)
    {9, 50, 9, 62},    // mode 5 " 320x200x256 " (VGA)
    {9, 65, 9, 76},    // mode 6 " 640x480x16 " (VGA)
    {11, 50, 11, 58},  // mode 7 " 640x400 " (VGA+)
    {11, 60, 11, 68},  // mode 8 " 640x480 " (VGA+)
    {11, 70, 11, 78},  // mode 9 " 800x600 " (VGA+)
    {5, 73, 5, 78},    // mode 10 " HERC "
    {9, 28, 10, 39},   // Expanded VGA box
    {13, 28, 14, 38},  // output format box
    {16, 28, 17, 38},  // EGA palette box
    {19, 28, 20, 38},  // colour option box
    {14, 50, 14, 76},  // brightness scale
    {18, 50, 18, 62},  // Pattern
    {18, 74, 18, 79},  // Diffusion
    {20, 50, 20, 62},  // view size
    {20, 64, 20, 76},  // spot meter
    {22, 50, 22, 57},  // crop
    {22, 59, 22, 67},  // GRAB
    {22, 69, 22, 76},  // GO
    {24, 50, 24, 57},  // SHELL
    {24, 59, 24, 67},  // HELP
    {24, 69, 24, 76},  // EXIT
};

constexpr bool InField(int field, int row, int col) {
    const FieldRect& f = ControlLayout[field];
    return row >= f.top && row <= f.bottom && col >= f.left && col <= f.right;
}

inline constexpr char BRIGHTNESS_SCALE[] = "   5-4-3-2-1-0-1-2-3-4-5   ";
constexpr uint8_t BRIGHTNESS_MARKER = 0x19;

void PaintControlScreen();
// Back to the control screen on a blank text screen: the screen, the path field, the picture
// list and the output name.
void RepaintControlScreen();
// Applies the refusal rules (Tseng 640x400, Paradise 800x600, Hercules on a colour adapter),
// stores display_mode and shows the mode buttons and the boxes that depend on the mode.
void SelectDisplayMode(int16_t mode);
bool ColorOptionValid(int16_t option, int16_t mode);

void ShowPattern();
void ShowDiffusion();
void ShowViewSize();
void ShowSpotMeter();
void ShowCrop();
void ShowColorOption();
void ShowExpandedVga();
void ShowOutputFormat();
void ShowBrightness();  // the scale and its marker at 50 + bright_column

// Field steps: each hides the mouse cursor, changes the setting, shows it, shows the cursor.
void CyclePattern();
void CycleDiffusion();
void CycleViewSize();
void CycleColorOption();
void CycleExpandedVga();
void RejectColorOption();  // beep, the colour option box blank in white on red for 10 ticks
