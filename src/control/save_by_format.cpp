#include "control/save_by_format.h"

#include <cstdio>
#include <cstring>

#include "control/settings.h"
#include "display/text_mode.h"
#include "display/text_services.h"
#include "display/video_modes.h"
#include "output/gif_writer.h"
#include "output/pcx_writer.h"
#include "output/pik_writer.h"
#include "palette/palette_opt.h"
#include "picture/targa.h"
#include "platform/adapter_colors.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/frontend.h"
#include "platform/toolkit.h"
#include "platform/video.h"
#include "render/render_driver.h"

namespace {

// A PCX or GIF not written is no silent success.
void ReportFailure(const char* message, SaveNaming naming) {
    if (naming == SaveNaming::PICTURE_NAME) {
        ConsolePrintf("%s\n", message);
        return;
    }
    ConsolePrintf("%s", message);
    if (KeysCanCome()) GetKey();
}

// How long a PIK's base name is: from the file name's start to its first '.', at most 49.
size_t PikBaseLength(const char* part) {
    size_t n = 0;
    while (n < PIK_BASE_MAX && part[n] && part[n] != '.') ++n;
    return n;
}

// name cut at its file name's first '.', then ext, when it fits in `bytes` with its terminator.
int CutWithExtension(const char* name, const char* ext, size_t bytes, char* path) {
    const size_t n = static_cast<size_t>(FileNameDot(name) - name), e = std::strlen(ext);
    if (n + e >= bytes) return -1;
    std::memcpy(path, name, n);
    std::memcpy(path + n, ext, e + 1);
    return 0;
}

}  // namespace

const char* FileNamePart(const char* name) {
    const char* part = name;
    for (const char* c = name; *c; ++c)
        if (*c == '\\' || *c == '/' || *c == ':') part = c + 1;
    return part;
}

const char* FileNameDot(const char* name) {
    const char* part = FileNamePart(name);
    const char* dot = std::strchr(part, '.');
    return dot ? dot : part + std::strlen(part);
}

int OutputPath(int format, SaveNaming naming, const char* name, char path[OUTPUT_PATH_BYTES]) {
    if (!name) name = "";
    path[0] = '\0';
    switch (format) {
        case FORMAT_PIK: {
            const char* part = FileNamePart(name);
            const size_t n = PikBaseLength(part);
            std::memcpy(path, part, n);
            std::memcpy(path + n, ".pik", 5);
            return 0;
        }
        case FORMAT_PCX:
            // A longer name is cut to what the period's buffer held, then named.
            CopyText(path, name, OUTPUT_PATH_BYTES - 4);
            *FileNameDot(path) = '\0';
            std::strcat(path, ".pcx");
            return 0;
        case FORMAT_GIF:
        case FORMAT_PNG: {
            if (naming == SaveNaming::PICTURE_NAME)
                return CutWithExtension(name, format == FORMAT_GIF ? ".GIF" : ".png", sizeof PicturePath, path);
            const size_t n = std::strlen(name);
            if (n >= OUTPUT_PATH_BYTES) return -1;
            std::memcpy(path, name, n + 1);
            return 0;
        }
        default: return -1;
    }
}

OutputPicture RenderedPicture(const char* file) {
    OutputPicture p{};
    p.file = file;
    p.mode = static_cast<DisplayMode>(Settings.display_mode);
    p.chipset = static_cast<Chipset>(Settings.expanded_vga);
    p.bios_mode = static_cast<uint8_t>(BiosVideoMode() & 0xFF);
    p.screen = {0, 0, static_cast<int16_t>(Screen.max_x + 1), static_cast<int16_t>(Screen.max_y + 1)};
    // Mode 4's row loop ends with the cursor at row -1: the region starts at row 0 at the earliest.
    const int top = RenderCursor.row < 0 ? 0 : RenderCursor.row;
    const int height = Screen.max_y - top + 1;
    p.region = {0, static_cast<int16_t>(top), static_cast<int16_t>(RenderCursor.x < 0 ? 0 : RenderCursor.x),
                static_cast<int16_t>(height < 0 ? 0 : height)};
    const int mode = Settings.display_mode;
    p.colors = DisplayModes[IsDisplayMode(mode) ? mode : VGA_320X200X256].colors;
    // The colours of the picture: the CGA's and the mono adapters' own, the 16 chosen for the
    // 16-colour modes, the DAC's for 256; components 0..63 times 4.
    for (int i = 0; i < p.colors; ++i) {
        uint8_t* rgb = p.color_table[i];
        if (p.colors == 4) {
            std::memcpy(rgb, CGA_COLORS[i], 3);
        } else if (p.colors == 2) {
            rgb[0] = rgb[1] = rgb[2] = static_cast<uint8_t>(i ? 255 : 0);
        } else if (p.colors == 16) {
            rgb[0] = static_cast<uint8_t>(ColorRecords[i].red * 4);
            rgb[1] = static_cast<uint8_t>(ColorRecords[i].green * 4);
            rgb[2] = static_cast<uint8_t>(ColorRecords[i].blue * 4);
        } else {
            for (int c = 0; c < 3; ++c) rgb[c] = static_cast<uint8_t>(CurrentPalette[i][c] * 4);
        }
        VideoColorOf(static_cast<uint8_t>(i), p.shown[i]);
    }
    std::memcpy(p.registers, PaletteMap, sizeof p.registers);
    std::memcpy(p.dac, CurrentPalette, sizeof p.dac);
    return p;
}

int SaveByFormat(char* name, SaveNaming naming) {
    const int format = Settings.output_format;
    if (format != FORMAT_PIK && format != FORMAT_PCX && format != FORMAT_GIF) return -1;
    char file[OUTPUT_PATH_BYTES];
    const bool named = OutputPath(format, naming, name, file) == 0;
    static OutputPicture picture;  // 2 KB of colours: kept off the stack
    picture = RenderedPicture(file);
    int saved = -1;
    switch (format) {
        case FORMAT_PIK: {
            // The period program writes the base name back: the name loses its extension.
            if (name) {
                char* part = const_cast<char*>(FileNamePart(name));
                part[PikBaseLength(part)] = '\0';
            }
            saved =
                IsSavedFromVideoMemory(Settings.display_mode) ? SaveVideoMemoryPik(picture) : SaveScreenPik(picture);
            if (saved == PIK_NOT_CREATED) {  // the caller ends the program, after this tone
                Beep();
                Delay(100);
            }
            break;
        }
        case FORMAT_PCX:
            saved = named ? SavePcx(picture) : -1;
            if (saved != 0) ReportFailure("problem saving PCX file", naming);
            break;
        default:
            saved = named ? SaveGif(picture) : -1;
            if (saved != 0) ReportFailure("problem saving GIF file", naming);
            break;
    }
    return saved;
}

int DirectoryWritable(const char* dir) {
    constexpr const char* PROBE_NAME = "virotest.xxx";
    char probe[PATHLENGTH + 1 + 13 + 16];
    size_t n = std::strlen(dir);
    if (n + std::strlen(PROBE_NAME) >= sizeof probe) return 0;
    std::memcpy(probe, dir, n);
    std::memcpy(probe + n, PROBE_NAME, std::strlen(PROBE_NAME) + 1);
    if (FILE* f = DosFopen(probe, "r")) {
        std::fclose(f);
        return -1;
    }
    int made = DosOpen(probe, DOS_RDWR | DOS_CREATE | DOS_EXCL);
    if (made >= 0) {
        DosClose(made);
        DosDelete(probe);
        return -1;
    }
    return 0;
}
