// The PCX toolkit's reader on arbitrary files: showing, reading and rewriting palettes must
// never crash or overrun, whatever the header and the run-length data claim.
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "platform/pcx_toolkit.h"
#include "platform/video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    static std::string path;
    if (!ready) {
        VideoInit();
        path = "/tmp/fuzz_pcx_" + std::to_string(getpid()) + ".pcx";
        ready = true;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    PcxHeader header;
    PcxReadHeader(path.c_str(), &header);
    uint8_t palette[768] = {};
    static const uint8_t modes[] = {0x13, 0x12, 0x04};
    VideoSetMode(modes[size % 3]);
    PcxSetDisplay(size % 2 ? 8 : 5);
    if (PcxReadFilePalette(path.c_str(), palette) == PCX_OK) PcxSetPalette(palette);
    PcxShowFile(path.c_str(), static_cast<int>(size % 7) - 3, static_cast<int>(size % 5) - 2);
    PcxPutFilePalette(path.c_str(), size % 2 ? 8 : 5, palette);
    return 0;
}
