#include "ui/desktop.h"

#include <cstring>

#include "control/settings.h"
#include "control/startup.h"
#include "platform/dos.h"
#include "platform/frontend.h"
#include "platform/mouse.h"
#include "render/render_driver.h"
#include "ui/browser.h"
#include "ui/input_loop.h"
#include "display/text_services.h"

namespace {

// "EGA 640x350", "super-VGA 800x600", "Hercules".
void ModeText(char* out, int size) {
    int m = Settings.display_mode;
    if (!IsDisplayMode(m)) {
        out[0] = 0;
        return;
    }
    const char* label = DisplayModes[m].label;
    while (*label == ' ') ++label;
    int n = static_cast<int>(std::strlen(label));
    while (n > 0 && label[n - 1] == ' ') --n;
    const char* adapter = DisplayModes[m].adapter;
    int a = static_cast<int>(std::strlen(adapter));
    if (n == 4 && std::strncmp(label, "HERC", 4) == 0) n = 0;  // the adapter says it
    if (a + 1 + n + 1 > size) {
        out[0] = 0;
        return;
    }
    std::memcpy(out, adapter, static_cast<size_t>(a));
    out[a] = 0;
    if (n) {
        out[a] = ' ';
        std::memcpy(out + a + 1, label, static_cast<size_t>(n));
        out[a + 1 + n] = 0;
    }
}

bool SameName(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char ca = *a >= 'a' && *a <= 'z' ? static_cast<char>(*a - 32) : *a;
        char cb = *b >= 'a' && *b <= 'z' ? static_cast<char>(*b - 32) : *b;
        if (ca != cb) return false;
        if (!ca) return true;
    }
}

// The kinds of file the picture readers take, by their names' endings.
bool PictureName(const char* name) {
    static constexpr const char* ENDINGS[] = {".TGA", ".ICB", ".PIX", ".WIN", ".BPX", ".VST", ".VDA",
                                              ".PNG", ".JPG", ".JPEG"};
    const char* dot = std::strrchr(name, '.');
    if (!dot) return false;
    for (const char* e : ENDINGS)
        if (SameName(dot, e)) return true;
    return false;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The folder (with its separator) and the name of a path; false when the folder does not fit
// the picture path.
bool SplitPath(const char* path, char* dir, int dir_size, const char** name) {
    const char* last = nullptr;
    for (const char* p = path; *p; ++p)
        if (IsSeparator(*p)) last = p;
    int n = last ? static_cast<int>(last - path) + 1 : 0;
    if (n + 1 > dir_size) return false;
    std::memcpy(dir, path, static_cast<size_t>(n));
    dir[n] = 0;
    *name = last ? last + 1 : path;
    return true;
}

void Refuse() { Beep(); }

// As the pass of a click ends: the pointer drawn again, the press count cleared.
void EndAction() {
    if (!Settings.has_mouse) DrawKeyboardPointer(PointerX, PointerY);
    MouseLeftPresses();
    CursorHidden();
    ShowMouse();
}

void UsePicturePath(const char* dir) {
    CopyText(Settings.picture_dir, dir, sizeof Settings.picture_dir);
    EditPath(0);  // checked, shown, the list filled
}

}  // namespace

void EnableWheel() {
    if (!Settings.has_mouse) return;
    int16_t ax = MOUSE_WHEEL_API, bx = 0, cx = 0, dx = 0;
    MouseCall(&ax, &bx, &cx, &dx);
}

int WheelNotches(int16_t buttons) { return Settings.has_mouse ? static_cast<int8_t>(buttons >> 8) : 0; }

void ScrollListByWheel(int16_t buttons) {
    for (int n = WheelNotches(buttons); n != 0; n += n > 0 ? -1 : 1) {
        if (n > 0) ScrollDown();
        else ScrollUp();
    }
}

void DesktopPass() {
    char mode[32];
    ModeText(mode, sizeof mode);
    const char* picture =
        SelectedPicture >= 0 && SelectedPicture < PictureList.dir_size ? PictureList.entries[SelectedPicture].fname : "";
    SetWindowTitle(picture, mode);
    SetSnapshotDir(Settings.output_dir);
    EnableWheel();
    char dropped[1024];
    if (TakeDroppedPath(dropped, sizeof dropped)) OpenDroppedPath(dropped);
}

void OpenDroppedPath(const char* path) {
    // A name with wildcards would search, not name: it is no picture here.
    if (!path[0] || std::strpbrk(path, "*?") || !DosExists(path)) return Refuse();
    if (DosIsDirectory(path)) {
        char dir[PATHLENGTH + 1];
        size_t n = std::strlen(path);
        if (n + 2 > sizeof dir) return Refuse();
        std::memcpy(dir, path, n + 1);
        if (!IsSeparator(dir[n - 1])) dir[n] = '/', dir[n + 1] = 0;
        UsePicturePath(dir);
        return EndAction();
    }
    char dir[PATHLENGTH + 1];
    const char* name = nullptr;
    if (!PictureName(path) || !SplitPath(path, dir, sizeof dir, &name) || !name[0] ||
        std::strlen(name) >= sizeof PictureList.entries[0].fname)
        return Refuse();
    UsePicturePath(dir[0] ? dir : "./");
    // Listed, or added as a typed name is: at the end, or in the last place of a full list.
    int i = 0;
    while (i < PictureList.dir_size && !SameName(PictureList.entries[i].fname, name)) ++i;
    if (i == PictureList.dir_size) {
        if (i >= LIST_ENTRIES) i = LIST_ENTRIES - 1;
        else ++PictureList.dir_size;
        std::memset(PictureList.entries[i].fname, 0, sizeof PictureList.entries[i].fname);
        CopyText(PictureList.entries[i].fname, name, sizeof PictureList.entries[i].fname);
    }
    int top = PictureList.dir_size - LIST_ROWS;
    if (top > i) top = i;
    PictureList.top = static_cast<int16_t>(top < 0 ? 0 : top);
    SelectRow(LIST_FIRST_ROW + i - PictureList.top);
    EndAction();
}
