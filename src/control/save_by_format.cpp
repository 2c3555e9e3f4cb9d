#include "control/save_by_format.h"

#include <cstdio>
#include <cstring>

#include "control/settings.h"
#include "display/text_services.h"
#include "output/gif_writer.h"
#include "output/output_guard.h"
#include "output/pcx_writer.h"
#include "output/pik_writer.h"
#include "picture/targa.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/frontend.h"
#include "platform/toolkit.h"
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

int SaveGifNamed(const char* name, SaveNaming naming) {
    if (naming == SaveNaming::OUTPUT_NAME) return SaveGif(name);
    char gif_name[sizeof PicturePath];
    size_t n = static_cast<size_t>(FileNameDot(name) - name);
    if (n + 4 >= sizeof gif_name) return -1;
    std::memcpy(gif_name, name, n);
    std::memcpy(gif_name + n, ".GIF", 5);
    return SaveGif(gif_name);
}

}  // namespace

int SaveByFormat(char* name, SaveNaming naming) {
    int saved = -1;
    switch (Settings.output_format) {
        case FORMAT_PIK: {
            int m = Settings.display_mode;
            if (IsSavedFromVideoMemory(m)) saved = SaveVideoMemoryPik(name);
            else saved = SaveScreenPik(name);
            if (saved == PIK_NOT_CREATED) {  // the caller ends the program, after this tone
                Beep();
                Delay(100);
            }
            break;
        }
        case FORMAT_PCX:
            saved = SavePcx(name);
            if (saved != 0) ReportFailure("problem saving PCX file", naming);
            break;
        case FORMAT_GIF:
            saved = SaveGifNamed(name, naming);
            if (saved != 0) ReportFailure("problem saving GIF file", naming);
            break;
        default: break;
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
