#include "ui/browser.h"

#include <algorithm>
#include <cstring>

#include "control/settings.h"
#include "control/startup.h"
#include "picture/board.h"
#include "picture/targa.h"
#include "platform/bios.h"
#include "platform/frontend.h"
#include "platform/keycodes.h"
#include "platform/mouse.h"
#include "platform/toolkit.h"
#include "render/view_geometry.h"
#include "ui/control_screen.h"
#include "ui/crop_spot.h"
#include "ui/input_loop.h"
#include "ui/output_name.h"
#include "display/text_services.h"

PictureListRecord PictureList;

namespace {

constexpr int PATH_ROW = 5, PATH_COLUMN = 1, PATH_FIELD_CELLS = 29, PATH_TYPED = 28;
constexpr int NAME_ROW = 19, NAME_COLUMN = 6, NAME_TYPED = 13;
constexpr int ERROR_TICKS = 30;
constexpr int READ_ERROR_TICKS = 40;
constexpr int EDIT_FG = 0, EDIT_BG = 7;
constexpr int ERROR_FG = 15, ERROR_BG = 4;
constexpr const char* BLANK_NAME_BOX = "              ";  // 14 cells

// The list patterns after the board's own, in list order: the period's picture types, then
// the Targa, PNG and JPEG pictures of today.
constexpr const char* LIST_PATTERNS[] = {"*.PIX", "*.WIN", "*.BPX", "*.VST", "*.TGA", "*.PNG", "*.JPG", "*.JPEG"};

// DOS names compare without regard to case.
bool SameName(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca >= 'a' && ca <= 'z') ca -= 32;
        if (cb >= 'a' && cb <= 'z') cb -= 32;
        if (ca != cb) return false;
        if (ca == 0) return true;
    }
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// dir + name into buf; false (and nothing usable) when it does not fit.
bool JoinPath(char* buf, int size, const char* dir, const char* name) {
    size_t d = std::strlen(dir), n = std::strlen(name);
    if (d + n + 1 > static_cast<size_t>(size)) return false;
    std::memcpy(buf, dir, d);
    std::memcpy(buf + d, name, n + 1);
    return true;
}

void SetEntry(dir_entry* e, const char* name) {
    std::memset(e->fname, 0, sizeof e->fname);
    CopyText(e->fname, name, sizeof e->fname);
}

int FindEntry(const PictureListRecord& list, const char* name) {
    for (int i = 0; i < list.dir_size; ++i)
        if (SameName(list.entries[i].fname, name)) return i;
    return -1;
}

// Appends the normal files of picture_dir + pattern to list while it has room.
void AddPattern(PictureListRecord* list, const char* pattern, bool only_new) {
    char search[PATHLENGTH + 1 + 16];
    if (!JoinPath(search, sizeof search, Settings.picture_dir, pattern)) return;
    DosFindData found;
    for (int r = FindFirst(search, 0, &found); r == 0; r = FindNext(&found)) {
        if (list->dir_size >= LIST_ENTRIES) break;
        if (found.attrib & DOS_ATTR_DIRECTORY) continue;
        if (only_new && FindEntry(*list, found.name) >= 0) continue;
        SetEntry(&list->entries[list->dir_size++], found.name);
    }
}

void BoardPattern(char* pattern, int size) {
    pattern[0] = '*';
    CopyText(pattern + 1, BoardExtension, size - 1);
}

bool NameExists(const char* dir, const char* name) {
    char full[PATHLENGTH + 1 + ENTRY_NAME_BYTES];
    if (!JoinPath(full, sizeof full, dir, name)) return false;
    DosFindData found;
    return FindFirst(full, 0, &found) == 0;
}

void ShowFieldError(int row, int col, const char* text) {
    Beep();
    WriteText(row, col, 0, text, ERROR_FG, ERROR_BG);
    Delay(ERROR_TICKS);
}

void BlankNameBox() { WriteText(NAME_ROW, NAME_COLUMN, 0, BLANK_NAME_BOX, EDIT_FG, EDIT_BG); }

void ShowReadError() {
    int w = WinCreate(3, 68, 0x70);
    if (w < 0) return;
    if (WinOpen(w, 12, 5, 1, 4) != 0) {
        WinDestroy(w);
        return;
    }
    CursorHidden();
    Beep();
    WinWrite(w, 1, 20, "Unable to read file .........");
    Delay(READ_ERROR_TICKS);
    FlushKeys();
    WinClose(w);
    WinDestroy(w);
}

// PicturePath = picture_dir + name, preview off, then the open. A name too long for the
// path buffer cannot be opened and fails like an unreadable file.
int OpenListedPicture(const char* name) {
    if (!JoinPath(PicturePath, sizeof PicturePath, Settings.picture_dir, name)) {
        PicturePath[0] = 0;
        return -1;
    }
    PreviewMode = OFF;
    return OpenPictureOnScreen(PicturePath);
}

void FailedOpen(int result) {
    OutputNameValid = OFF;
    if (result != PICTURE_QUIT) ShowReadError();
    SelectedPicture = NO_PICTURE;
    DrawPictureList();
    ShowMouse();
}

bool MouseButtonHeld() {
    int16_t ax = MOUSE_GET_PRESSES, bx = 0, cx = 0, dx = 0;
    MouseCall(&ax, &bx, &cx, &dx);
    return (ax & 1) != 0;
}

// One row at once, then one a clock tick while a mouse button stays down, so that a click
// moves one row and holding the button runs through the list at a pace a person can follow.
void Scroll(int step) {
    for (;;) {
        int16_t& top = PictureList.top;
        if (step > 0 ? top < PictureList.dir_size - LIST_ROWS : top > 0) {
            top = static_cast<int16_t>(top + step);
            DrawPictureList();
        }
        if (!Settings.has_mouse) return;
        uint32_t tick = BiosTicks();
        do {
            PlatformIdle();
            if (!MouseButtonHeld()) return;
        } while (BiosTicks() == tick);
    }
}

bool IsEndingKey(int key, int ascii) {
    if (ascii) return key == '\t' || key == '\r' || key == CHAR_ESC;
    return key == SCAN_F1 || key == SCAN_F9 || key == SCAN_UP || key == SCAN_DOWN;
}

void DrawEditCells(const char* text, int n, int row, int column, int from, int width) {
    for (int i = from; i < width; ++i) {
        char cell[2] = {i < n ? text[i] : ' ', 0};
        WriteText(row, column + i, 1, cell, EDIT_FG, EDIT_BG);
    }
}

}  // namespace

void ClearBrowserNames() {
    std::memset(PictureList.current_name, 0, sizeof PictureList.current_name);
    std::memset(PictureList.typed_name, 0, sizeof PictureList.typed_name);
}

void FillPictureList() {
    SelectedPicture = NO_PICTURE;
    std::memset(PictureList.entries, 0, sizeof PictureList.entries);
    PictureList.dir_size = 0;
    PictureList.top = 0;
    char board[16];
    BoardPattern(board, sizeof board);
    AddPattern(&PictureList, board, false);
    for (const char* p : LIST_PATTERNS) AddPattern(&PictureList, p, false);
    if (PictureList.current_name[0]) {
        int i = FindEntry(PictureList, PictureList.current_name);
        if (i >= 0) SelectedPicture = static_cast<int16_t>(i);
    }
}

void RefreshPictureList() {
    static PictureListRecord fresh;  // the second list: static, as it is some 26 KiB
    PictureList.top = 0;
    SelectedPicture = NO_PICTURE;
    std::memset(fresh.entries, 0, sizeof fresh.entries);
    fresh.dir_size = 0;
    for (int i = 0; i < PictureList.dir_size; ++i)
        if (NameExists(Settings.picture_dir, PictureList.entries[i].fname))
            fresh.entries[fresh.dir_size++] = PictureList.entries[i];
    char board[16];
    BoardPattern(board, sizeof board);
    AddPattern(&fresh, board, true);
    AddPattern(&fresh, "*.WIN", true);

    std::memcpy(PictureList.entries, fresh.entries, sizeof fresh.entries);
    PictureList.dir_size = fresh.dir_size;
    int i = PictureList.current_name[0] ? FindEntry(PictureList, PictureList.current_name) : -1;
    if (i >= 0) {
        SelectedPicture = static_cast<int16_t>(i);
        PictureList.top = static_cast<int16_t>(i);
    }
    if (PictureList.dir_size < LIST_ROWS) PictureList.top = 0;
    if (SelectedPicture < 0)
        std::memset(PictureList.current_name, 0, sizeof PictureList.current_name);
}

void DrawPictureList() {
    HideMouse();
    for (int r = 0; r < LIST_ROWS; ++r) {
        int row = LIST_FIRST_ROW + r;
        WriteText(row, LIST_COLUMN, 0, BLANK_NAME_BOX, 15, 0);
        int i = PictureList.top + r;
        if (i < 0 || i >= PictureList.dir_size) continue;
        const char* name = PictureList.entries[i].fname;
        // A long host name shows its first cells only; the entry keeps it whole.
        int count = static_cast<int>(strnlen(name, LIST_WIDTH));
        if (count == 0) continue;
        if (i == SelectedPicture) WriteText(row, LIST_COLUMN, count, name, 0, 7);
        else WriteText(row, LIST_COLUMN, count, name, 15, 0);
    }
}

void DrawPathField() {
    WriteText(PATH_ROW, PATH_COLUMN, PATH_FIELD_CELLS, "                             ", EDIT_FG, EDIT_BG);
    // A longer path (from the parameter file) is shown as far as the field goes.
    int count = static_cast<int>(strnlen(Settings.picture_dir, PATH_FIELD_CELLS));
    if (count) WriteText(PATH_ROW, PATH_COLUMN, count, Settings.picture_dir, EDIT_FG, EDIT_BG);
}

void ScrollUp() { Scroll(-1); }
void ScrollDown() { Scroll(+1); }

void SelectRow(int row) {
    HideMouse();
    int i = row - LIST_FIRST_ROW + PictureList.top;
    if (i < 0 || i >= PictureList.dir_size) {
        DrawPictureList();
        return;
    }
    SelectedPicture = static_cast<int16_t>(i);
    CopyText(PictureList.current_name, PictureList.entries[i].fname, sizeof PictureList.current_name);
    DrawPictureList();
    int result = OpenListedPicture(PictureList.entries[i].fname);
    if (result != 0) FailedOpen(result);
    if (result == 0) {
        OutputNameValid = ON;
        Settings.crop = OFF;
        ShowCrop();
        ShowSpotMeter();
    }
    ProposeOutputName(SelectedPicture >= 0 ? PictureList.entries[SelectedPicture].fname : "");
}

void TypeName() {
    FlushKeys();
    HideMouse();
    SetCursor(NAME_ROW, NAME_COLUMN);
    std::memset(PictureList.typed_name, 0, sizeof PictureList.typed_name);
    if (!Settings.batch_run) {
        CursorNormal();  // the cursor shows where typing goes
        int ascii = 0;
        int key = ReadEditKey(&ascii);
        EditField(PictureList.typed_name, NAME_ROW, NAME_COLUMN, NAME_TYPED, EDIT_CAPITALS, key, ascii);
        CursorHidden();
    }
    const char* name = PictureList.typed_name;
    if (!name[0]) return;
    if (std::strpbrk(name, ":\\/")) {
        ShowFieldError(NAME_ROW, NAME_COLUMN, "   No Paths!  ");
        BlankNameBox();
        if (!Settings.batch_run) std::memset(PictureList.typed_name, 0, sizeof PictureList.typed_name);
        return;
    }
    CopyText(PictureList.current_name, name, sizeof PictureList.current_name);
    // A wildcard names no file: it is missing rather than a match to list under its pattern.
    if (std::strpbrk(name, "*?") || !NameExists(Settings.picture_dir, name)) {
        ShowFieldError(NAME_ROW, NAME_COLUMN, " File Missing ");
        std::memset(PictureList.typed_name, 0, sizeof PictureList.typed_name);
        BlankNameBox();
        return;
    }
    int i = FindEntry(PictureList, name);
    if (i < 0) {
        // A full list gives its last place to the typed name, so that it is shown selected.
        i = PictureList.dir_size < LIST_ENTRIES ? PictureList.dir_size++ : LIST_ENTRIES - 1;
        SetEntry(&PictureList.entries[i], name);
    }
    SelectedPicture = static_cast<int16_t>(i);
    int16_t& top = PictureList.top;
    // Kept as the period program has it: an index of top + 9, one below the last row,
    // leaves top alone.
    if (i < top || i > top + LIST_ROWS) {
        int t = PictureList.dir_size <= 5 ? 0 : std::min(i, PictureList.dir_size - LIST_ROWS);
        top = static_cast<int16_t>(t < 0 ? 0 : t);
    }
    DrawPictureList();
    int result = OpenListedPicture(PictureList.entries[i].fname);
    if (result != 0) FailedOpen(result);
    BlankNameBox();
}

void EditPath(int edit) {
    FlushKeys();
    HideMouse();
    DrawPathField();
    SetCursor(PATH_ROW, PATH_COLUMN);
    char fallback[PATHLENGTH + 1];
    CopyText(fallback, PictureList.path_ok && Settings.picture_dir[0] ? Settings.picture_dir
                                                                       : Settings.start_dir,
             sizeof fallback);
    char* path = Settings.picture_dir;
    if (edit) {
        CursorNormal();  // the cursor shows where typing goes; hidden again at the end
        int ascii = 0;
        int key = ReadEditKey(&ascii);
        EditField(path, PATH_ROW, PATH_COLUMN, PATH_TYPED, EDIT_CAPITALS, key, ascii);
        if (!path[0] && GetCurrentDir(0, path, PATHLENGTH + 1) != 0) path[0] = 0;
    }
    if (FloppyNotReady(path)) {
        char drive = static_cast<char>(path[0] & ~0x20);
        PictureList.path_ok = OFF;
        char message[40] = "    ?: Drive Not Available   ";
        message[4] = drive;
        ShowFieldError(PATH_ROW, PATH_COLUMN, message);
        DrawPathField();
        CopyText(path, fallback, PATHLENGTH + 1);
        DrawPathField();  // the field shows the path in force again, not the refused one
    } else {
        size_t n = std::strlen(path);
        if (n > 0 && !IsSeparator(path[n - 1]) && n < static_cast<size_t>(PATHLENGTH)) {
            path[n] = '/';
            path[n + 1] = 0;
        }
        DrawPathField();
        char search[PATHLENGTH + 1 + 4];
        DosFindData found;
        // The host lists no "." and ".." entries, so an empty directory exists as well.
        bool exists = (JoinPath(search, sizeof search, path, "*.*") &&
                       FindFirst(search, DOS_ATTR_DIRECTORY, &found) == 0) ||
                      (path[0] && DosIsDirectory(path));
        if (!exists) {
            ShowFieldError(PATH_ROW, PATH_COLUMN, "      Path Not Found         ");
            DrawPathField();
            PictureList.path_ok = OFF;
        } else {
            PictureList.path_ok = ON;
            RedrawOverlayFrames();
        }
    }
    StartOutputName();
    if (edit) {
        if (Settings.has_mouse) SetMousePosition(PATH_COLUMN * 8, PATH_ROW * 8);
        else DrawKeyboardPointer(PATH_COLUMN * 8, PATH_ROW * 8);
    }
    std::memset(PictureList.current_name, 0, sizeof PictureList.current_name);
    FillPictureList();
    DrawPictureList();
    CursorHidden();
}

int OpenPictureOnScreen(const char* path) {
    HideMouse();
    int16_t reached_end = OFF;
    int result = OpenPicture(path, &reached_end);
    if (reached_end) {
        SwitchOffCropAndSpot();
        ShowMouse();
        MouseLeftPresses();  // discards the presses counted so far
    }
    return result;
}

int ReadEditKey(int* key_is_ascii) {
    uint8_t ch = 0, scan = 0;
    while (!KeyAvailable(&ch, &scan)) PlatformIdle();
    uint16_t word = GetKeyWord();
    ch = static_cast<uint8_t>(word & 0xFF);
    if (ch != 0 && ch != 0xE0) {
        *key_is_ascii = 1;
        return ch;
    }
    *key_is_ascii = 0;
    return word >> 8;
}

int EditField(char* text, int row, int column, int width, int mode, int key, int key_is_ascii) {
    if (width < 1) return key;
    int n = static_cast<int>(std::strlen(text));
    int p = 0;
    for (;;) {
        if (mode == EDIT_CAPITALS && key_is_ascii && key >= 'a' && key <= 'z') key -= 32;
        if (IsEndingKey(key, key_is_ascii)) break;
        bool insert = KbdInsertOn();
        if (!key_is_ascii) {
            switch (key) {
            case SCAN_HOME: p = 0; break;
            case SCAN_LEFT: if (p > 0) --p; break;
            case SCAN_RIGHT: if (p < width - 1 && p < n) ++p; break;
            case SCAN_END: p = n < width ? n : width - 1; break;
            case SCAN_DEL:
                if (p < n) {
                    std::memmove(text + p, text + p + 1, static_cast<size_t>(n - p));
                    --n;
                    DrawEditCells(text, n, row, column, p, width);
                }
                break;
            default: break;
            }
        } else if (key == '\b') {
            if (p > 0) --p;  // at the first cell it deletes like Del
            if (p < n) {
                std::memmove(text + p, text + p + 1, static_cast<size_t>(n - p));
                --n;
                DrawEditCells(text, n, row, column, p, width);
            }
        } else if (key >= 0x20 && key < 0x7F && (mode != EDIT_DIGITS || (key >= '0' && key <= '9'))) {
            if (insert) {
                if (n >= width) {  // the last character falls off
                    n = width - 1;
                    text[n] = 0;
                }
                std::memmove(text + p + 1, text + p, static_cast<size_t>(n - p + 1));
                text[p] = static_cast<char>(key);
                ++n;
            } else {
                text[p] = static_cast<char>(key);
                if (p == n) text[++n] = 0;
            }
            DrawEditCells(text, n, row, column, p, width);
            if (p < width - 1) ++p;
        }
        // Mended: placed after the key is handled, the cursor waits where the next key acts
        // rather than one key behind.
        SetCursor(row, column + p);
        key = ReadEditKey(&key_is_ascii);
    }
    if (mode == EDIT_DIGITS && n < width) {
        std::memmove(text + (width - n), text, static_cast<size_t>(n));
        std::memset(text, ' ', static_cast<size_t>(width - n));
        n = width;
        text[n] = 0;
        DrawEditCells(text, n, row, column, 0, width);
    }
    for (int i = n; i < width; ++i) text[i] = 0;
    while (n > 0 && text[n - 1] == ' ') text[--n] = 0;
    return key;
}
