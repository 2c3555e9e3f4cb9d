#include "ui/control_screen.h"

#include "control/settings.h"
#include "control/startup.h"
#include "display/text_services.h"
#include "picture/board.h"
#include "platform/graphics.h"
#include "platform/toolkit.h"
#include "palette/palette_modes.h"
#include "render/render_driver.h"
#include "ui/browser.h"
#include "ui/ega_shuffle.h"
#include "ui/output_name.h"

namespace {
constexpr int GREEN_ON_BLACK = 0x02;

constexpr const char* PatternText[2] = {"  Dithered   ", "  Line Art   "};
constexpr const char* DiffusionText[11] = {"  0 ", "  1 ", "  2 ", "  3 ", "  4 ", "  5 ",
                                           "  6 ", "  7 ", "  8 ", "  9 ", " 10 "};
constexpr const char* ViewSizeText[3] = {"     ZOOM    ", "  SCREEN RES ", "POSTAGE STAMP"};
constexpr const char* ExpandedVgaText[3] = {"   Video7   ", "   Tseng    ", "  Paradise  "};
constexpr const char* OutputFormatText[3] = {"    PIK    ", "    PCX    ", "    GIF    "};
constexpr const char* ColorOptionText[6][2] = {
    {"  OPTIMIZE ", "  PALETTE  "},  // 0 OPTIMIZE PALETTE
    {"  DEFAULT  ", "  PALETTE  "},  // 1 DEFAULT PALETTE
    {"   VGA     ", " 64 GRAYS  "},  // 2 VGA 64 GRAYS
    {"    VGA    ", "  16 GRAYS "},  // 3 VGA 16 GRAYS
    {"    VGA    ", "  LOAD DAC "},  // 4 VGA LOAD DAC
    {"    VGA    ", "  SAVE DAC "},  // 5 VGA SAVE DAC
};
constexpr char SECOND_TITLE[] = "  Targa Picture Display and Conversion for the PC ";
constexpr char BLANK_11[] = "           ";
constexpr char BLANK_12[] = "            ";


void WriteAt(int field, const char* text, int fg, int bg) {
    WriteText(ControlLayout[field].top, ControlLayout[field].left, 0, text, fg, bg);
}

// A frame one cell outside a field.
void FrameAround(int field) {
    const FieldRect& f = ControlLayout[field];
    DrawBox(f.top - 1, f.left - 1, f.bottom + 1, f.right + 1, 0, GREEN_ON_BLACK);
}

void AreaColors(int field, int fg, int bg) {
    const FieldRect& f = ControlLayout[field];
    SetAreaColors(f.top, f.left, f.bottom, f.right, fg, bg);
}

}  // namespace

bool ColorOptionValid(int16_t option, int16_t mode) {
    switch (option) {
        case OPTIMIZE_PALETTE:
        case DEFAULT_PALETTE: return HasColorOption(mode);
        case VGA_64_GRAYS: return IsVga256Mode(mode);
        case VGA_16_GRAYS:
        case VGA_LOAD_DAC:
        case VGA_SAVE_DAC: return IsVgaMode(mode);
        default: return false;
    }
}

void PaintControlScreen() {
    // Title.
    DrawBox(0, 0, 3, 79, 0, GREEN_ON_BLACK);
    SetAreaColors(1, 1, 2, 78, 0, 15);
    WriteText(1, 33, 0, " VIRO Ver 1.83", 0, 7);
    if (Settings.pal) WriteText(1, 1, 0, " PAL    ", 0, 7);
    WriteText(2, 15, 0, SECOND_TITLE, 0, 7);
    WriteText(1, 69, 0, BoardLabel, 0, 7);

    // The browser's frames; the list and the scroll bar share column 20.
    FrameAround(FIELD_PICTURE_PATH);
    FrameAround(FIELD_PICTURES);
    FrameAround(FIELD_SCROLL_BAR);
    FrameAround(FIELD_NAME_BOX);
    WriteText(7, 20, 0, "\xC2", 2, 0);
    WriteText(17, 20, 0, "\xC1", 2, 0);
    AreaColors(FIELD_NAME_BOX, 0, 15);
    WriteText(4, 9, 0, "Picture Path", 15, 0);
    AreaColors(FIELD_PICTURE_PATH, 0, 7);
    WriteText(7, 9, 0, "Pictures", 15, 0);
    AreaColors(FIELD_PICTURES, 7, 0);
    AreaColors(FIELD_UP_ARROW, 0, 15);
    AreaColors(FIELD_DOWN_ARROW, 0, 15);
    WriteText(8, 22, 0, "\x18", 0, 7);
    WriteText(16, 22, 0, "\x19", 0, 7);

    // Output name.
    DrawBox(22, 0, 24, 46, 0, GREEN_ON_BLACK);
    WriteText(22, 14, 0, "Output File Name", 15, 0);
    AreaColors(FIELD_OUTPUT_NAME, 0, 15);

    // Labels.
    WriteText(5, 45, 0, "CGA", 15, 1);
    WriteText(7, 45, 0, "EGA", 15, 1);
    WriteText(9, 45, 0, "VGA", 15, 1);
    WriteText(11, 44, 0, "VGA+", 15, 1);
    WriteText(18, 42, 0, "Pattern", 15, 1);
    WriteText(15, 58, 0, "Brightness", 15, 1);
    WriteText(18, 64, 0, "Diffusion", 15, 1);

    ShowBrightness();

    WriteAt(FIELD_GRAB, "  GRAB  ", 0, 7);
    WriteAt(FIELD_GO, "   GO   ", 0, 7);
    WriteAt(FIELD_SHELL, "  SHELL ", 0, 7);
    WriteAt(FIELD_HELP, "  HELP  ", 0, 7);
    WriteAt(FIELD_EXIT, "  EXIT  ", 0, 7);

    ShowOutputFormat();
    SelectDisplayMode(Settings.display_mode);
    ShowDiffusion();
    ShowPattern();
    ShowViewSize();
    ShowSpotMeter();
    ShowCrop();
}

void SelectDisplayMode(int16_t mode) {
    int16_t current = Settings.display_mode;
    const int16_t fallback = EGA_640X350;  // where a refused mode falls back when it was current
    if (mode == SVGA_640X400 && Settings.expanded_vga == TSENG) {
        Beep();
        mode = current == SVGA_640X400 ? fallback : current;
    }
    if (mode == SVGA_800X600 && Settings.expanded_vga == PARADISE) {
        Beep();
        mode = current == SVGA_800X600 ? fallback : current;
    }
    if (mode == HERCULES_720X348 && BiosVideoMode() != BIOS_MODE_MONO_TEXT) {
        Beep();
        mode = current == HERCULES_720X348 ? fallback : current;
    }
    Settings.display_mode = mode;

    for (int m = 0; m < DISPLAY_MODES; ++m)
        if (DisplayModes[m].label) WriteAt(FIELD_MODE_0 + m, DisplayModes[m].label, 15, 0);
    if (IsDisplayMode(mode) && DisplayModes[mode].label)
        WriteAt(FIELD_MODE_0 + mode, DisplayModes[mode].label, 0, 7);

    if (HasColorOption(mode) && !ColorOptionValid(Settings.color_option, mode)) {
        RejectColorOption();
        CycleColorOption();
    }
    ShowPaletteBox();
    ShowColorOption();
    ShowExpandedVga();
}

void ShowPattern() { WriteAt(FIELD_PATTERN, PatternText[Settings.pattern], 0, 7); }

void ShowDiffusion() { WriteAt(FIELD_DIFFUSION, DiffusionText[Settings.diffusion_adjustment], 0, 7); }

void ShowViewSize() { WriteAt(FIELD_VIEW_SIZE, ViewSizeText[Settings.view_size], 0, 7); }

void ShowSpotMeter() {
    if (Settings.spot_meter) WriteAt(FIELD_SPOT_METER, "SPOT METER ON ", 0, 7);
    else WriteAt(FIELD_SPOT_METER, "SPOT METER OFF", 15, 0);
}

void ShowCrop() {
    if (Settings.crop) WriteAt(FIELD_CROP, "CROP ON ", 0, 7);
    else WriteAt(FIELD_CROP, "CROP OFF", 15, 0);
}

void ShowColorOption() {
    const FieldRect& f = ControlLayout[FIELD_COLOR_OPTION];
    if (!HasColorOption(Settings.display_mode)) {
        WriteText(f.top, f.left, 0, BLANK_11, 15, 1);
        WriteText(f.bottom, f.left, 0, BLANK_11, 15, 1);
        return;
    }
    WriteText(f.top, f.left, 0, ColorOptionText[Settings.color_option][0], 0, 7);
    WriteText(f.bottom, f.left, 0, ColorOptionText[Settings.color_option][1], 0, 7);
}

void ShowExpandedVga() {
    const FieldRect& f = ControlLayout[FIELD_EXPANDED_VGA];
    int mode = Settings.display_mode;
    if (IsSuperVgaMode(mode)) {
        WriteText(f.top, f.left, 0, "Expanded VGA", 0, 7);
        WriteText(f.bottom, f.left, 0, ExpandedVgaText[Settings.expanded_vga], 0, 7);
    } else {
        WriteText(f.top, f.left, 0, BLANK_12, 15, 1);
        WriteText(f.bottom, f.left, 0, BLANK_12, 15, 1);
    }
}

void ShowOutputFormat() {
    const FieldRect& f = ControlLayout[FIELD_OUTPUT_FORMAT];
    WriteText(f.top, f.left, 0, "OUTPUT FILE", 0, 7);
    WriteText(f.bottom, f.left, 0, OutputFormatText[Settings.output_format], 0, 7);
}

void ShowBrightness() {
    const FieldRect& f = ControlLayout[FIELD_BRIGHTNESS];
    WriteText(f.top, f.left, 0, BRIGHTNESS_SCALE, 0, 7);
    const char marker[2] = {static_cast<char>(BRIGHTNESS_MARKER), '\0'};
    WriteText(f.top, f.left + Settings.bright_column, 0, marker, 15, 0);
}

void CyclePattern() {
    HideMouse();
    Settings.pattern = static_cast<int16_t>((Settings.pattern + 1) % 2);
    ShowPattern();
    ShowMouse();
}

void CycleDiffusion() {
    HideMouse();
    Settings.diffusion_adjustment = static_cast<int16_t>((Settings.diffusion_adjustment + 1) % 11);
    ShowDiffusion();
    ShowMouse();
}

void CycleViewSize() {
    HideMouse();
    Settings.view_size = static_cast<int16_t>((Settings.view_size + 1) % 3);
    ShowViewSize();
    ShowMouse();
}

void CycleColorOption() {
    HideMouse();
    if (HasColorOption(Settings.display_mode)) {
        do Settings.color_option = static_cast<int16_t>((Settings.color_option + 1) % 6);
        while (!ColorOptionValid(Settings.color_option, Settings.display_mode));
        Settings.optimize_palette =
            Settings.color_option == OPTIMIZE_PALETTE || Settings.color_option == VGA_SAVE_DAC ? ON : OFF;
        ShowColorOption();
        ShowPaletteBox();
    } else {
        ShowColorOption();
    }
    ShowMouse();
}

void CycleExpandedVga() {
    HideMouse();
    int mode = Settings.display_mode;
    if (mode >= SVGA_640X400) {  // the super-VGA modes and, past them, Hercules
        int16_t v = static_cast<int16_t>((Settings.expanded_vga + 1) % CHIPSETS);
        if (mode == SVGA_640X400 && v == TSENG) v = PARADISE;  // no 640x400 mode on Tseng
        if (mode == SVGA_800X600 && v == PARADISE) v = VIDEO7;      // no 800x600 mode on Paradise
        Settings.expanded_vga = v;
        ShowExpandedVga();
    }
    ShowMouse();
}

void RejectColorOption() {
    const FieldRect& f = ControlLayout[FIELD_COLOR_OPTION];
    Beep();
    WriteText(f.top, f.left, 0, BLANK_11, 15, 4);
    WriteText(f.bottom, f.left, 0, BLANK_11, 15, 4);
    Delay(10);
}

void RepaintControlScreen() {
    PaintControlScreen();
    DrawPathField();
    DrawPictureList();
    ShowOutputName();
}
