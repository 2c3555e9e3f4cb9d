// The Targa reader on arbitrary files: header read and check, colour maps, run-length
// decoding into the work file, pixel fetch forwards and back, and the card's loader must
// never crash, hang or overrun, whatever the header and the packets claim.
// The target moves into a directory of its own, so give libFuzzer absolute corpus paths.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "control/program_state.h"
#include "control/settings.h"
#include "picture/board.h"
#include "picture/pixel_fetch.h"
#include "picture/targa.h"
#include "platform/little_endian.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterOwnFolder("fuzz_targa");
    uint8_t header[18] = {};  // the header as the reader sees it: missing bytes are 0
    for (size_t i = 0; i < size && i < 18; ++i) header[i] = data[i];

    std::FILE* f = std::fopen("f.tga", "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    ResetForFileReader();
    if (OpenPicture("f.tga") == 0) {
        const int w = ThePicture.max_x + 1, h = ThePicture.max_y + 1;
        const int rows = h < 40 ? h : 40, cols = w < 300 ? w : 300;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x) FetchPixel(static_cast<int16_t>(x), static_cast<int16_t>(y));
        for (int y = rows - 1; y >= 0; y -= 3) FetchPixel(static_cast<int16_t>(w - 1), static_cast<int16_t>(y));
        FetchPixel(static_cast<int16_t>(w - 1), static_cast<int16_t>(h - 1));
        FetchPixel(static_cast<int16_t>(w), 0);
        FetchPixel(-1, -1);
    }
    ClosePicture();
    // The program loads a file into the card only when it fits the frame (PAL: 513 lines).
    if (Get16(header + 12) <= 256 && Get16(header + 14) <= 513) LoadBoardFile("f.tga");
    PictureInBoard = ON;
    FetchPixel(static_cast<int16_t>(size), static_cast<int16_t>(size * 7));
    return 0;
}
