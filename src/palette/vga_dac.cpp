#include "palette/vga_dac.h"

#include <cstdio>
#include <cstring>

#include "control/settings.h"
#include "display/host.h"
#include "palette/palette_modes.h"
#include "palette/palette_opt.h"
#include "platform/dos.h"
#include "platform/frontend.h"
#include "platform/toolkit.h"
#include "platform/video.h"

namespace {
constexpr const char* SAVED_DAC_NAME = "viro.dac";
// Pixel value i to DAC entry i, then the border.
constexpr uint8_t IdentityRegisters[17] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0};
}  // namespace

int SetGrayPalette(int n) {
    if (n <= 16) {
        for (int b = 0; b < 256; b += 16)
            for (int i = 0; i < 16; ++i) std::memset(CurrentPalette[b + i], 4 * i + 3, 3);
    } else {
        for (int b = 0; b < 256; b += 64)
            for (int j = 0; j < 64; ++j) std::memset(CurrentPalette[b + j], j, 3);
    }
    // All 256, not n: a search that lands at or above n then shows the ramp colour the
    // files will store for that index.
    return UploadPalette(256);
}

int SetDefaultPalette() {
    std::memcpy(CurrentPalette, DefaultPalette, sizeof CurrentPalette);
    const int result = UploadPalette(256);
    if (IsSixteenColourMode(Settings.display_mode) && HasColorOption(Settings.display_mode))
        VideoSetAllPaletteRegs(IdentityRegisters);
    return result;
}

int LoadSavedPalette() {
    FILE* file = DosFopen(SAVED_DAC_NAME, "rb");
    if (!file) return 0;
    // A short file replaces only its leading bytes.
    std::fread(CurrentPalette, 1, SAVED_DAC_BYTES, file);
    std::fclose(file);
    return UploadPalette(256);
}

namespace {
bool save_failed = false;
}  // namespace

bool SavedPaletteFailed() { return save_failed; }

void SavePaletteWithPrompt() {
    save_failed = false;
    // With no keyboard the answer is no: the saved table stays as it is.
    if (!TheHost().ask_overwrite_dac()) return;
    FILE* file = DosSafeFopen(SAVED_DAC_NAME);
    // A table cut short never replaces the saved one; that failure is reported like the open's.
    bool saved = false;
    if (file) {
        if (std::fwrite(CurrentPalette, 1, SAVED_DAC_BYTES, file) == static_cast<size_t>(SAVED_DAC_BYTES))
            saved = DosSafeCommitFile(file, false) == 0;
        else
            DosSafeAbandonFile(file);
    }
    if (!saved) {
        save_failed = true;
        HostMessage("Unable to open save file \n");
        TheHost().sound(100);
        return;
    }
}

void ForgetPaletteSave() { save_failed = false; }
