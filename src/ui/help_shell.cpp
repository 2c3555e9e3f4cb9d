#include "ui/help_shell.h"

#include <cstdio>
#include <cstring>

#include "control/settings.h"
#include "control/startup.h"
#include "platform/dos.h"
#include "platform/frontend.h"
#include "platform/mouse.h"
#include "platform/process.h"
#include "platform/toolkit.h"
#include "ui/browser.h"
#include "ui/control_screen.h"
#include "ui/desktop.h"
#include "ui/input_loop.h"
#include "ui/output_name.h"
#include "display/text_services.h"

namespace {

constexpr const char* HELP_FILE = "VIRO.HLP";

// The current folder's help text first; an installed program also finds its own.
FILE* OpenHelpFile() { return DosFopen(LocateDataFile(HELP_FILE).c_str(), "r"); }
constexpr int HELP_FIRST_ROW = 3;
constexpr int HELP_LINES = 22;    // rows 3..24
constexpr int HELP_COLUMNS = 80;
constexpr int TAB_SPACES = 7;     // a tab is seven blanks, not a tab stop
constexpr int SHELL_X = 50 * 8, SHELL_Y = 24 * 8;  // the SHELL button's top-left cell
constexpr uint8_t CTRL_Z = 0x1A;

// One character as a DOS text-mode stream delivers it: a CR LF pair is one line feed, and
// Ctrl-Z or a failed read ends the file.
int ReadTextChar(FILE* f) {
    int c = std::fgetc(f);
    if (c == EOF || c == CTRL_Z) return EOF;
    if (c == '\r') {
        int next = std::fgetc(f);
        if (next == '\n') return '\n';
        if (next != EOF) std::ungetc(next, f);
    }
    return c;
}

bool EndsLine(int c) { return c == '\n' || c == '\r'; }

// Shows the 22 file lines from line first on (the wheel scrolls a longer file).
void ShowHelpText(FILE* f, int first) {
    char line[HELP_COLUMNS + 1] = {};
    bool at_end = false;
    for (int k = -first; k < HELP_LINES && !at_end; ++k) {
        int pos = 0;
        for (;;) {
            int c = ReadTextChar(f);
            if (c == EOF) {
                at_end = true;
                break;
            }
            if (EndsLine(c)) break;
            if (c == '\t') {
                for (int i = 0; i < TAB_SPACES && pos < HELP_COLUMNS; ++i) line[pos++] = ' ';
            } else {
                line[pos++] = static_cast<char>(c);
            }
            if (pos >= HELP_COLUMNS) {  // the rest of a long line is not shown
                for (;;) {
                    c = ReadTextChar(f);
                    if (c == EOF) at_end = true;
                    if (c == EOF || EndsLine(c)) break;
                }
                break;
            }
        }
        if (line[0] && k >= 0) WriteText(HELP_FIRST_ROW + k, 0, 0, line, 15, 1);
        std::memset(line, 0, sizeof line);
    }
}

// The lines of the help file as the screen counts them (a last line without a line end
// counts; at most a screenful beyond MAX_HELP_FIRST).
constexpr int MAX_HELP_FIRST = 1000;
int HelpLines() {
    FILE* f = OpenHelpFile();
    if (!f) return 0;
    int lines = 0;
    bool open_line = false;
    for (int c; lines < MAX_HELP_FIRST + HELP_LINES && (c = ReadTextChar(f)) != EOF;) {
        if (EndsLine(c)) ++lines, open_line = false;
        else open_line = true;
    }
    std::fclose(f);
    return lines + (open_line ? 1 : 0);
}

// One wheel reading: the text moves a line a notch, no further than its first line on the
// first row and its last line on the last row.
void ScrollHelp(int* first, int lines) {
    if (!Settings.has_mouse) return;
    int16_t ax = MOUSE_GET_STATUS, bx = 0, cx = 0, dx = 0;
    MouseCall(&ax, &bx, &cx, &dx);
    int last_first = lines > HELP_LINES ? lines - HELP_LINES : 0;
    int want = *first + WheelNotches(bx);
    want = want < 0 ? 0 : want > last_first ? last_first : want;
    if (want == *first) return;
    FILE* f = OpenHelpFile();
    if (!f) return;
    for (int r = HELP_FIRST_ROW; r < HELP_FIRST_ROW + HELP_LINES; ++r)
        WriteText(r, 0, HELP_COLUMNS, "                                                                                ", 15, 1);
    *first = want;
    ShowHelpText(f, want);
    std::fclose(f);
}

void HelpMissing() {
    ClearTextScreen();
    DrawBox(13, 0, 15, 79, 0, 2);
    SetAreaColors(14, 1, 14, 78, 0, 15);
    WriteText(14, 10, 0, "Help Screen (Viro.hlp) not Found - Any key to continue", 0, 7);
    Tone(500, 1);
}

}  // namespace

void ShowHelp() {
    HideMouse();
    ClearTextScreen();
    MouseLeftPresses();
    CursorHidden();
    DrawBox(0, 0, 2, 79, 0, 2);
    SetAreaColors(1, 1, 1, 78, 0, 15);
    WriteText(1, 35, 0, "  Viro  ", 0, 7);

    int first = 0;
    if (FILE* f = OpenHelpFile()) {
        ShowHelpText(f, 0);
        std::fclose(f);
    } else {
        HelpMissing();
    }

    FlushKeys();
    EnableWheel();
    const int lines = Settings.has_mouse ? HelpLines() : 0;
    for (;;) {
        PlatformIdle();
        Delay(1);
        ScrollHelp(&first, lines);
        int presses = MouseLeftPresses();
        CursorHidden();
        uint8_t ch = 0, scan = 0;
        if (KeyAvailable(&ch, &scan)) {
            FlushKeys();
            break;
        }
        if (presses > 0) break;
    }

    FlushKeys();
    ClearTextScreen();
    RepaintControlScreen();
}

void RunShell() {
    SetCursor(0, 0);
    if (SelectedPicture >= 0 && SelectedPicture < PictureList.dir_size)
        CopyText(PictureList.current_name, PictureList.entries[SelectedPicture].fname,
                 sizeof PictureList.current_name);
    HideMouse();
    CursorNormal();
    ClearTextScreen();
    // The system's interpreter along PATH only: nothing from the current directory runs.
    DosRunShell();
    ClearTextScreen();
    PaintControlScreen();
    ReinitMouse();
    // Back to the start-up place, whatever the interpreter did.
    const char* start = Settings.start_dir;
    char drive = static_cast<char>(start[0] & ~0x20);
    if (drive >= 'A' && drive <= 'Z' && start[1] == ':') SelectDrive(drive - 'A');
    DosChangeDir(start);

    RefreshPictureList();
    DrawPathField();
    DrawPictureList();
    ShowOutputName();
    if (!Settings.has_mouse) {
        DrawKeyboardPointer(SHELL_X, SHELL_Y);
    } else {
        SetMousePosition(SHELL_X, SHELL_Y);
        ShowMouse();
        SetMouseLimits();
    }
}
