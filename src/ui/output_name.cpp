#include "ui/output_name.h"

#include <cstdio>
#include <cstring>

#include "control/save_by_format.h"
#include "control/startup.h"
#include "display/text_services.h"
#include "platform/dos.h"
#include "platform/toolkit.h"
#include "ui/browser.h"
#include "ui/control_screen.h"

char OutputName[PATHLENGTH + 1 + 13];
int16_t OutputNameValid = OFF;

namespace {

constexpr int NAME_ROW = 23, NAME_COLUMN = 1, NAME_CELLS = 45, NAME_TYPED = 41;
constexpr int MESSAGE_TICKS = 25;

constexpr const char* FORMAT_EXTENSIONS[] = {".PIK", ".PCX", ".GIF"};  // by OutputFormat

struct Message {
    const char* text;  // 45 cells
    int fg, bg;
};
constexpr Message DRIVE_NOT_AVAILABLE = {"             Drive Not Available             ", 15, 4};
constexpr Message INVALID_FILE_NAME = {"              Invalid File Name              ", 15, 4};
constexpr Message FILE_EXISTS = {"CAUTION: File exists and will be overwritten ", 15, 4};
constexpr Message PATH_NOT_FOUND = {"         Path Not Found as specified         ", 15, 0};
constexpr Message CANNOT_OPEN = {"     Cannot Open Output File As Specified    ", 15, 0};

void ShowMessage(const Message& m) {
    Beep();
    WriteText(NAME_ROW, NAME_COLUMN, 0, m.text, m.fg, m.bg);
    Delay(MESSAGE_TICKS);
}

bool IsDirSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

bool EndsAsDirectory(const char* name) {
    size_t n = std::strlen(name);
    return n > 0 && IsDirSeparator(name[n - 1]);
}

void CutAt(char* name, const char* what) {
    if (char* at = std::strstr(name, what)) *at = 0;
}

// A name that would be overwritten: an existing file of exactly that name (a file is created
// under the name as written), not a directory.
bool ExistingFile(const char* name) { return DosExistsAsNamed(name) && !DosIsDirectory(name); }

int FormatIndex() {
    int f = Settings.output_format;
    return f >= 0 && f < 3 ? f : 0;
}

}  // namespace

void ShowOutputName() {
    WriteText(NAME_ROW, NAME_COLUMN, NAME_CELLS, "                                             ", 0, 7);
    // A longer name is shown as far as the line goes; the frame stays whole.
    int count = static_cast<int>(strnlen(OutputName, NAME_CELLS));
    if (count) WriteText(NAME_ROW, NAME_COLUMN, count, OutputName, 0, 7);
}

void FixOutputExtension() {
    if (!OutputName[0]) return;
    // These capitals cut the name where they occur in its file name; a directory named with
    // one of them stays whole.
    char* file = const_cast<char*>(FileNamePart(OutputName));
    CutAt(file, ".PCX");
    CutAt(file, ".PIK");
    CutAt(file, ".GIF");
    // Only the file name's own dot is an extension; a dotted directory is not.
    if (!std::strchr(FileNamePart(OutputName), '.') && !EndsAsDirectory(OutputName)) {
        const char* ext = FORMAT_EXTENSIONS[FormatIndex()];
        size_t n = std::strlen(OutputName);
        if (n + std::strlen(ext) < sizeof OutputName) std::memcpy(OutputName + n, ext, std::strlen(ext) + 1);
    }
    ShowOutputName();
}

namespace {
// A directory is no name to write to: only an existing file makes the name valid.
void CautionIfTheFileExists() {
    if (!ExistingFile(OutputName)) return;
    OutputNameValid = ON;
    ShowMessage(FILE_EXISTS);
    ShowOutputName();
}

}  // namespace

void NextOutputFormat() {
    Settings.output_format = static_cast<int16_t>((FormatIndex() + 1) % 3);
    ShowOutputFormat();
    FixOutputExtension();
    ShowOutputName();
    CautionIfTheFileExists();
}

void EditOutputName() {
    FlushKeys();
    HideMouse();
    OutputNameValid = OFF;
    ShowOutputName();
    SetCursor(NAME_ROW, NAME_COLUMN);
    CursorNormal();
    int ascii = 0;
    int key = ReadEditKey(&ascii);
    EditField(OutputName, NAME_ROW, NAME_COLUMN, NAME_TYPED, EDIT_CAPITALS, key, ascii);
    CursorHidden();
    ShowMouse();

    if (!OutputName[0]) CopyText(OutputName, Settings.start_dir, sizeof OutputName);
    FixOutputExtension();
    if (FloppyNotReady(OutputName)) {
        ShowMessage(DRIVE_NOT_AVAILABLE);
        ShowOutputName();
        return;
    }
    char full[PATHLENGTH];
    if (FullPath(OutputName, full, sizeof full) != 0) {
        ShowMessage(INVALID_FILE_NAME);
        TakeOutputDir(OutputName);
        ShowOutputName();
        return;
    }
    if (ExistingFile(OutputName)) {
        OutputNameValid = ON;
        ShowMessage(FILE_EXISTS);
        TakeOutputDir(OutputName);
        ShowOutputName();
        return;
    }
    if (EndsAsDirectory(OutputName)) {
        if (DirectoryWritable(OutputName)) {
            TakeOutputDir(OutputName);
            return;
        }
        ShowMessage(PATH_NOT_FOUND);
        TakeOutputDir(OutputName);
        ShowOutputName();
        return;
    }
    // Created exclusively, so that the file deleted again is the probe, never another's.
    int probe = DosOpen(OutputName, DOS_RDWR | DOS_CREATE | DOS_EXCL);
    if (probe < 0) {
        ShowMessage(CANNOT_OPEN);
        TakeOutputDir(OutputName);
        ShowOutputName();
        return;
    }
    DosClose(probe);
    DosDelete(OutputName);
    TakeOutputDir(OutputName);
    OutputNameValid = ON;
}

void TakeOutputDir(const char* name) {
    if (!name[0]) return;
    size_t part = static_cast<size_t>(FileNamePart(name) - name);
    char dir[sizeof OutputName];
    if (part >= sizeof dir) return;
    std::memcpy(dir, name, part);
    dir[part] = 0;
    // A directory too long for output_dir is not taken rather than taken cut short.
    if (part > static_cast<size_t>(PATHLENGTH)) return;
    if (DirectoryWritable(dir)) CopyText(Settings.output_dir, dir, PATHLENGTH + 1);
}

void StartOutputName() {
    if (!Settings.output_dir[0]) CopyText(Settings.output_dir, Settings.start_dir, PATHLENGTH + 1);
    CopyText(OutputName, Settings.output_dir, sizeof OutputName);
    ShowOutputName();
    OutputNameValid = OFF;
}

void ProposeOutputName(const char* fname) {
    // Room is kept for the extension.
    constexpr size_t room = sizeof OutputName - 5;
    size_t d = std::strlen(Settings.output_dir);
    if (d > room) d = room;
    std::memcpy(OutputName, Settings.output_dir, d);
    OutputName[d] = 0;
    size_t f = std::strlen(fname);
    if (d + f > room) f = room - d;
    std::memcpy(OutputName + d, fname, f);
    OutputName[d + f] = 0;
    // Cut at the picture name's first dot; a dotted output directory stays whole.
    if (char* dot = std::strchr(OutputName + d, '.')) *dot = 0;
    FixOutputExtension();
    ShowOutputName();
    CautionIfTheFileExists();
}
