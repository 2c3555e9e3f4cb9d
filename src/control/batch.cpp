#include "control/batch.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "control/interrupt.h"
#include "control/period_number.h"
#include "control/save_by_format.h"
#include "control/settings.h"
#include "control/startup.h"
#include "display/host.h"
#include "display/text_services.h"
#include "output/pik_writer.h"
#include "palette/vga_dac.h"
#include "picture/capture.h"
#include "picture/picture_formats.h"
#include "picture/targa.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/frontend.h"
#include "platform/toolkit.h"
#include "render/render_driver.h"

int (*BatchWriter)(const char* picture_name) = nullptr;

namespace {


const char TSENG_MESSAGE[] = "\nTSENG Extended VGA does not support display selection...ignoring";

// Returns false when the value ends the run.
bool Brightness(const char* value) {
    double quarters = 4.0 * LeadingNumber(value);
    if (!(quarters >= -20.0 && quarters <= 20.0)) {
        ConsolePrintf("\nError in bright_adjustment...........quitting");
        Beep();
        Delay(50);
        return false;
    }
    Settings.bright_adjustment = static_cast<int16_t>(quarters);  // truncated toward zero
    Settings.bright_column = static_cast<int16_t>(13 + Settings.bright_adjustment / 2);
    return true;
}

void Diffusion(const char* value) {
    long v = LeadingInteger(value);
    if (v < 0 || v > 10) {
        Beep();
        ConsolePrintf("\nError in diffusion_adjustment...........ignoring");
        Delay(40);
        return;
    }
    Settings.diffusion_adjustment = static_cast<int16_t>(v);
}

void Chipset(const char* value) {
    char c = value[0];
    if (c == '1' + TSENG && Settings.display_mode == SVGA_640X400) {  // no 640x400 mode on Tseng
        ConsolePrintf("%s", TSENG_MESSAGE);
    } else if (c >= '1' && c <= '3') {
        Settings.expanded_vga = static_cast<int16_t>(c - '1');
        return;
    } else {
        ConsolePrintf("\nError in display selection...........ignoring");
    }
    Beep();
    Delay(50);
}

void Format(const char* value) {
    char c = value[0];
    if (c >= '1' && c <= '3') Settings.output_format = static_cast<int16_t>(c - '1');
}

void Mode(const char* value) {
    long v = LeadingInteger(value);
    if (v == SVGA_640X400 + 1 && Settings.expanded_vga == TSENG) {
        ConsolePrintf("%s", TSENG_MESSAGE);
    } else if (v >= 1 && v <= DISPLAY_MODES) {  // the token counts from 1
        Settings.display_mode = static_cast<int16_t>(v - 1);
        return;
    } else {
        ConsolePrintf("\nError in display selection...........ignoring\n");
    }
    Beep();
    Delay(50);
}

void ViewSize(const char* value) {
    long v = LeadingInteger(value);
    Settings.view_size = static_cast<int16_t>(v >= 1 && v <= 3 ? v - 1 : 0);
}

void ColorOptionToken(const char* value) {
    long v = LeadingInteger(value);
    if (v >= 1 && v <= 6) {
        Settings.color_option = static_cast<int16_t>(v - 1);
    } else {
        ConsolePrintf("\nError in Color <O>ption selection...........ignoring\n");
        Beep();
        Delay(50);
    }
    Settings.optimize_palette =
        (Settings.color_option == OPTIMIZE_PALETTE || Settings.color_option == VGA_SAVE_DAC) ? ON : OFF;
}

// Returns false when the value ends the run.
bool Pattern(const char* value) {
    long v = LeadingInteger(value);
    if (v < 1 || v > 2) {
        ConsolePrintf("\nError in pattern selection...........quitting");
        Beep();
        Delay(50);
        return false;
    }
    Settings.pattern = static_cast<int16_t>(v - 1);
    return true;
}

// O and P. A value too long for the field is an unusable directory, like one that fails the
// probe: the field becomes start_dir and is never overrun.
void Directory(char* field, const char* value, bool output) {
    bool too_long = std::strlen(value) > static_cast<size_t>(PATHLENGTH);
    if (!too_long && value[0]) CopyText(field, value, PATHLENGTH + 1);
    if (FloppyNotReady(too_long ? value : field)) {
        CopyText(field, Settings.start_dir, PATHLENGTH + 1);
        Beep();
        ConsolePrintf(output ? "\nTarget Drive not available.....Ignoring\n"
                             : "Picture Drive Not Available....Ignoring\n");
        Delay(50);
        return;
    }
    if (too_long || !DirectoryWritable(field)) {
        CopyText(field, Settings.start_dir, PATHLENGTH + 1);
        ConsolePrintf(output ? "\nError in Target Path...........Ignoring\n"
                             : "\nError in Picture Path........Ignoring\n");
        Beep();
        Delay(50);
    }
}

// The size of a file in the largest unit that keeps it a few digits.
std::string Bytes(long long n) {
    char text[32];
    if (n >= (1LL << 30)) std::snprintf(text, sizeof text, "%.1f GiB", static_cast<double>(n) / (1LL << 30));
    else if (n >= (1LL << 20)) std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(n) / (1LL << 20));
    else std::snprintf(text, sizeof text, "%lld KiB", (n + 1023) / 1024);
    return text;
}

// The true reason for a picture refused, on standard error beside the period's one message.
void SayPictureTrouble(const char* name) {
    const PictureTroubleNote& why = PictureTroubleSeen;
    char folder[PATHLENGTH + 1];
    if (DosGetCurrentDir(folder, sizeof folder) != 0) CopyText(folder, ".", sizeof folder);
    switch (why.what) {
        case PictureTrouble::TOO_LARGE:
            std::fprintf(stderr, "viro: %s: the picture is %u x %u pixels, larger than the %d x %d a picture may be\n",
                         name, why.width, why.height, TARGA_MAX_SIDE, TARGA_MAX_SIDE);
            break;
        case PictureTrouble::NO_MEMORY:
            std::fprintf(stderr, "viro: %s: the picture of %u x %u pixels needs more memory to decode than may be taken\n",
                         name, why.width, why.height);
            break;
        case PictureTrouble::WORK_FILE_WRITE:
            std::fprintf(stderr, "viro: %s: the work file cannot be written in %s: %s\n", name, folder,
                         std::strerror(why.error ? why.error : ENOSPC));
            break;
        case PictureTrouble::WORK_FILE_SPACE:
            std::fprintf(stderr, "viro: %s: the work file needs %s, more than the %s free in %s\n", name,
                         Bytes(why.need).c_str(), Bytes(why.room).c_str(), folder);
            break;
        case PictureTrouble::NONE: break;
    }
}

// The batch run's open. The control screen's open also switches crop and spot meter off when
// the open runs to its end; a batch run never has them on, and its mouse is never present.
int OpenBatchPicture(const char* path) {
    int16_t reached_end = OFF;
    return OpenPicture(path, &reached_end);
}

// The question for a token no option knows. Returns false when the answer ends the run.
bool Unrecognised(int index) {
    Beep();
    ConsolePrintf("\nDid not recognize argument number %d after the file name !\n", index - 1);
    ConsolePrintf("Would you like to quit now ? (y/n)\n");
    Delay(50);
    int key = 'n';  // no key within the polls: the answer n
    // With no keyboard at all the answer n comes at once.
    for (long polls = 0; KeysCanCome() && polls < QUIT_QUESTION_POLLS; ++polls) {
        if (KeyAvailable(nullptr, nullptr)) {
            key = GetKey();
            break;
        }
        PlatformIdle();
    }
    if (key == 'y' || key == 'Y') return false;
    Beep();
    ConsolePrintf("Ignoring argument........continuing\n");
    Delay(50);
    return true;
}

// Applies one token; false when it ends the run.
bool ApplyToken(const char* token, int index) {
    const char* value = token[0] ? token + 1 : token;
    switch (token[0]) {
        case 'B': case 'b': return Brightness(value);
        case 'C': case 'c':
            Settings.card_enabled = ON;
            PictureInBoard = ON;
            return true;
        case 'D': case 'd': Diffusion(value); return true;
        case 'E': case 'e': Chipset(value); return true;
        case 'F': case 'f': Format(value); return true;
        case 'M': case 'm': Mode(value); return true;
        case 'O': Directory(Settings.output_dir, value, true); return true;
        case 'P': Directory(Settings.picture_dir, value, false); return true;
        case 'Z': case 'z': ViewSize(value); return true;
        case 'o': ColorOptionToken(value); return true;
        case 'p': return Pattern(value);
        default: return Unrecognised(index);
    }
}

}  // namespace

bool ParseOptions(int n, char** tokens) {
    for (int i = 2; i < n; ++i) {
        const char* token = tokens[i] ? tokens[i] : "";
        if (!ApplyToken(token, i)) return false;
    }
    NormaliseRects();
    ClearTextScreen();
    FlushKeys();
    return true;
}

void OrderRect(Rect* rect) {
    if (rect->right < rect->left) {
        int16_t t = rect->left;
        rect->left = rect->right;
        rect->right = t;
    }
    if (rect->bottom < rect->top) {
        int16_t t = rect->top;
        rect->top = rect->bottom;
        rect->bottom = t;
    }
}

void NormaliseRects() {
    OrderRect(&PictureRect);
    OrderRect(&WholeRect);
    OrderRect(&CropRect);
    OrderRect(&SpotRect);
    OrderRect(&ViewRect);
    OrderRect(&SampleRect);
}

BatchEnd RunBatch(int argc, char** argv) {
    if (argc < 2) return BatchEnd::PICTURE_NOT_OPENED;  // the start-up sequence runs a batch only with a picture name
    Settings.batch_run = ON;
    Settings.card_enabled = OFF;
    PictureInBoard = OFF;
    SelectedPicture = 0;  // so that the picture reader accepts the picture

    if (!ParseOptions(argc, argv)) return BatchEnd::OPTION_QUIT;
    StartCapture();
    CopyText(PicturePath, argv[1], sizeof PicturePath);
    // Known before the picture is decoded: the rows that no pass of this run reads are not kept.
    SetDecodedRowPlan(PlanPictureRows);
    if (OpenBatchPicture(argv[1]) != 0) {
        SetDecodedRowPlan(nullptr);
        SayPictureTrouble(argv[1]);
        ConsolePrintf("Can't locate and open picture.......quitting");
        Delay(50);
        return BatchEnd::PICTURE_NOT_OPENED;
    }

    const Host host = TheHost();
    ClearBatchAbort();
    RenderPicture();  // an S at the question saves what is drawn
    if (RenderingDropsOptimisation(Settings.display_mode)) Settings.optimize_palette = OFF;
    SetDecodedRowPlan(nullptr);
    if (BatchAbortAnswered()) {
        SetHost(host);
        return BatchEnd::ABORTED;
    }
    // Nothing reads the picture again: its work file goes while the output is written.
    if (!PictureInBoard) ClosePicture();

    int saved = -1;
    if (BatchWriter) saved = BatchWriter(argv[1]);
    else saved = SaveByFormat(argv[1], SaveNaming::PICTURE_NAME);
    if (saved == PIK_NOT_CREATED) return BatchEnd::PIK_NOT_CREATED;
    // A colour table asked for and not saved is an output not written too.
    if (saved == 0 && !SavedPaletteFailed()) return BatchEnd::WRITTEN;
    return BatchEnd::NOT_WRITTEN;
}

int BatchExitStatus(BatchEnd end) { return end == BatchEnd::WRITTEN ? EXIT_OK : EXIT_NO_OUTPUT; }

const char* BatchEndName(BatchEnd end) {
    switch (end) {
        case BatchEnd::WRITTEN: return "WRITTEN";
        case BatchEnd::NOT_WRITTEN: return "NOT_WRITTEN";
        case BatchEnd::OPTION_QUIT: return "OPTION_QUIT";
        case BatchEnd::PICTURE_NOT_OPENED: return "PICTURE_NOT_OPENED";
        case BatchEnd::ABORTED: return "ABORTED";
        case BatchEnd::PIK_NOT_CREATED: return "PIK_NOT_CREATED";
        case BatchEnd::NOT_STARTED: return "NOT_STARTED";
    }
    return "NOT_WRITTEN";
}
