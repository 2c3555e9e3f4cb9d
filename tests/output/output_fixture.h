// Shared set-up for the writer tests: a painted screen in a display mode, a temporary
// current directory, and the outside decoders (ImageMagick, netpbm, PIL) that must read
// every file the writers produce.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/run_viro.h"

// Sets display mode and chipset, sets the mode up as a rendering does, and paints every
// screen pixel with pattern(x, y) through WritePixel. The PCX toolkit gets the mode's display
// type (none for Tseng 640 x 400 and Paradise 800 x 600); RenderCursor marks a whole picture.
void PaintScreen(int mode, int chipset, const std::function<uint8_t(int, int)>& pattern);

// SavePcx given the screen's picture under the file the PCX naming makes of name.
int SavePcxAs(const char* name);

// A temporary directory that is the current directory while the object lives.
struct InTempDir : TempDir {
    InTempDir();
    ~InTempDir();
    std::string old;
};

// The open picture is the file named (for the writers' replacement check) while this lives.
struct PictureFileNamed {
    explicit PictureFileNamed(const char* name);
    ~PictureFileNamed();
    int16_t in_board;
};

struct Decoded {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;    // 3 bytes a pixel
    std::vector<uint8_t> index;  // palette indexes, when the decoder gives them (PIL, mode P)
};
enum class Decoder { ImageMagick, Netpbm, Pil };
const char* DecoderName(Decoder d);
bool Decode(Decoder d, const std::string& path, Decoded* out);  // false when the tool refuses the file
constexpr Decoder ALL_DECODERS[] = {Decoder::ImageMagick, Decoder::Netpbm, Decoder::Pil};

// The colour the adapter shows for the pixel at (x, y).
void ShownColor(int x, int y, uint8_t rgb[3]);
