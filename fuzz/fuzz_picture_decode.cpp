// The PNG and JPEG readers on arbitrary files: the size read, the decoding into the work file
// (interlaced, progressive, turned by EXIF), the pixel fetch over it and the card's loader
// must never crash, hang or overrun. An input that starts with neither signature gets one,
// chosen by its first byte, so every input reaches a decoder.
// The target moves into a directory of its own, so give libFuzzer absolute corpus paths.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "control/program_state.h"
#include "control/settings.h"
#include "picture/board.h"
#include "picture/pixel_fetch.h"
#include "picture/targa.h"

namespace {

constexpr uint8_t PNG_SIGNATURE[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint8_t JPEG_SIGNATURE[] = {0xFF, 0xD8, 0xFF};

bool StartsWith(const uint8_t* data, size_t size, const uint8_t* sig, size_t n) {
    return size >= n && std::memcmp(data, sig, n) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterOwnFolder("fuzz_picture_decode");
    std::FILE* f = std::fopen("f.pic", "wb");
    if (!f) return 0;
    if (!StartsWith(data, size, PNG_SIGNATURE, sizeof PNG_SIGNATURE) &&
        !StartsWith(data, size, JPEG_SIGNATURE, sizeof JPEG_SIGNATURE)) {
        if (size == 0) {
            std::fclose(f);
            return 0;
        }
        if (data[0] & 1) std::fwrite(PNG_SIGNATURE, 1, sizeof PNG_SIGNATURE, f);
        else std::fwrite(JPEG_SIGNATURE, 1, sizeof JPEG_SIGNATURE, f);
        ++data;
        --size;
    }
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    ResetForFileReader();
    // Pictures of more than 4 megapixels take long to decode and find nothing new: the
    // fuzzer is told to drop them rather than time out.
    if (ProbePicture("f.pic") == 0 && static_cast<long>(PictureRect.right + 1) * (PictureRect.bottom + 1) > 4000000L) {
        ClosePicture();
        return -1;
    }
    if (OpenPicture("f.pic") == 0) {
        const int w = ThePicture.max_x + 1, h = ThePicture.max_y + 1;
        const int rows = h < 40 ? h : 40, cols = w < 300 ? w : 300;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x) FetchPixel(static_cast<int16_t>(x), static_cast<int16_t>(y));
        for (int y = h - 1; y >= 0 && y >= h - 40; y -= 3) FetchPixel(static_cast<int16_t>(w - 1), static_cast<int16_t>(y));
        FetchPixel(static_cast<int16_t>(w - 1), static_cast<int16_t>(h - 1));
        FetchPixel(static_cast<int16_t>(w), 0);
    }
    ClosePicture();
    LoadBoardFile("f.pic");
    PictureInBoard = ON;
    return 0;
}
