#include "picture/pixel_fetch.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "picture/board.h"
#include "picture/picture_formats.h"
#include "picture/rle.h"
#include "picture/targa.h"
#include "picture/work_file.h"
#include "platform/dos.h"

PixelSource Source;
bool DecodedRowsPartial = false;

namespace {

// The picture's file, or the work rows of a decoded picture.
int ReadPictureFile(int file, void* buffer, unsigned count) {
    return file == WORK_ROWS_HANDLE ? ReadWorkRows(buffer, count) : DosRead(file, buffer, count);
}
long SeekPictureFile(int file, long offset, int whence) {
    return file == WORK_ROWS_HANDLE ? SeekWorkRows(offset, whence) : DosSeek(file, offset, whence);
}
long PictureFileBytes(int file) { return file == WORK_ROWS_HANDLE ? WorkRowsSize() : DosFileSize(file); }

constexpr uint32_t TAG_BYTE = 1u << 24;
constexpr uint32_t TAG_WORD = 2u << 24;
constexpr uint32_t TAG_RGB = 4u << 24;

// The row pair lives in one static buffer; only a picture too wide for it gets a larger
// one, sized once at open time, so the fetch path never allocates.
uint8_t RowPairStatic[ROW_PAIR_BYTES];
std::unique_ptr<uint8_t[]> RowPairWide;
uint8_t* RowPair = RowPairStatic;
int32_t RowPairCapacity = ROW_PAIR_BYTES;

// Widens a pair of 3-byte pixels to 4-byte slots, last pixel first so nothing is overwritten
// before it has moved.
// Each slot's fourth byte keeps what the buffer held there. A word at a time: the word read at
// 3k reaches one byte past pixel k, which no later pixel has overwritten yet, and is masked off.
void WidenPair(uint8_t* pair, int32_t pixels) {
    for (int32_t k = pixels - 1; k >= 0; --k) {
        uint32_t raw, slot;
        std::memcpy(&raw, pair + 3 * k, 4);
        std::memcpy(&slot, pair + 4 * k, 4);
        if constexpr (std::endian::native == std::endian::little) {
            slot = (slot & 0xFF000000u) | (raw & 0x00FFFFFFu);
        } else {
            slot = (slot & 0x000000FFu) | (raw & 0xFFFFFF00u);
        }
        std::memcpy(pair + 4 * k, &slot, 4);
    }
}

// The open picture's size, asked of the file once per picture (SizeRowPair opens the
// picture's reading): nothing writes a picture while it is read.
long KnownSize = -1;
int KnownSizeFile = -1;

long PictureFileSize() {
    if (KnownSizeFile != ThePicture.file || KnownSize < 0) {
        KnownSize = PictureFileBytes(ThePicture.file);
        KnownSizeFile = ThePicture.file;
    }
    return KnownSize;
}

// A read of the pair, bounded by the buffer whatever the header said; true when it got bytes.
bool ReadPairBytes() {
    int32_t n = Source.pair_bytes < RowPairCapacity ? Source.pair_bytes : RowPairCapacity;
    return n > 0 && ReadPictureFile(ThePicture.file, RowPair, static_cast<unsigned>(n)) > 0;
}

int32_t WidenablePixels() {
    int32_t fit = RowPairCapacity / 4;
    return Source.pair_pixels < fit ? Source.pair_pixels : fit;
}

// A 24-bit pair read in full is kept as read, three bytes a pixel. Widening it would give each
// slot its pixel's bytes and leave every fourth byte as it was, so a fetch can take the pixel
// from its three bytes instead; the pair is widened only when something meets the buffer as
// slots: a read that comes up short (whose older rows are the widened ones), the work file's
// copy, or the next picture.
bool PairPacked = false;
int32_t PackedPixels = 0;

// The second row of a pair read packed is read when something first asks for it: the palette
// pass samples every second row, so half of a picture's rows are never needed there. Until
// then the file's position stands past the pair, as after a read of the whole pair.
bool SecondRowPending = false;
int SecondRowFile = -1;
long SecondRowAt = 0;  // its file offset
int SecondRowBytes = 0;

void ReadSecondRow() {
    if (!SecondRowPending) return;
    SecondRowPending = false;
    const long here = SeekPictureFile(SecondRowFile, 0, SEEK_CUR);
    if (SeekPictureFile(SecondRowFile, SecondRowAt, SEEK_SET) == SecondRowAt)
        ReadPictureFile(SecondRowFile, RowPair + SecondRowBytes, static_cast<unsigned>(SecondRowBytes));
    SeekPictureFile(SecondRowFile, here, SEEK_SET);
}

void Unpack() {
    ReadSecondRow();
    if (!PairPacked) return;
    WidenPair(RowPair, PackedPixels);
    PairPacked = false;
}

// Reads the pair at file offset `position` in full and keeps it packed; false, with nothing
// read, when the read would come up short or the pair is not plain 24-bit slots.
bool ReadPacked(long position) {
    if (ThePicture.header.pixel_depth != 24 || ThePicture.rle) return false;
    if (Source.pair_bytes <= 0 || Source.pair_bytes > RowPairCapacity || WidenablePixels() != Source.pair_pixels)
        return false;
    const long size = PictureFileSize();
    if (position < 0 || size < 0 || size - position < Source.pair_bytes) return false;
    // A pair of whole rows: the first is read now, the second when it is asked for.
    const int half = Source.pair_bytes / 2;
    if (2 * half == Source.pair_bytes) {
        const bool older_pending = SecondRowPending;
        SecondRowPending = false;
        const int first = ReadPictureFile(ThePicture.file, RowPair, static_cast<unsigned>(half));
        if (first == half && SeekPictureFile(ThePicture.file, position + Source.pair_bytes, SEEK_SET) >= 0) {
            SecondRowPending = true;
            SecondRowFile = ThePicture.file;
            SecondRowAt = position + half;
            SecondRowBytes = half;
            PairPacked = true;
            PackedPixels = Source.pair_pixels;
            return true;
        }
        // Not met on a file of this size: the older pair is made whole, and the pair read in
        // one piece over it, as it always was.
        SecondRowPending = older_pending;
        ReadSecondRow();
        SeekPictureFile(ThePicture.file, position, SEEK_SET);
    }
    const int got = ReadPictureFile(ThePicture.file, RowPair, static_cast<unsigned>(Source.pair_bytes));
    if (got <= 0) return true;  // a failed read leaves the pair as it was
    if (got != Source.pair_bytes) {
        // Not met on a file of this size; the pair then holds what the read left, widened.
        WidenPair(RowPair, WidenablePixels());
        PairPacked = false;
        return true;
    }
    PairPacked = true;
    PackedPixels = Source.pair_pixels;
    return true;
}

// Rows in file order from row 0 are read as whole pairs. The walk forward to row y reads
// pair after pair; a pair read in full holds the same bytes whatever was read before it, so
// the walk can seek straight to the last pair it would read in full and go on from there. Only
// a file that ends inside the walk (a short file) is still walked pair by pair from there.
void SkipTowards(int32_t y) {
    if (ThePicture.rle || Source.pair_bytes <= 0 || Source.pair_bytes > RowPairCapacity) return;
    const long row_bytes = static_cast<long>(ThePicture.header.width) * ThePicture.bytes_per_pixel;
    if (row_bytes <= 0 || 2 * row_bytes != Source.pair_bytes) return;
    const int32_t reads = (y - Source.last_row + 1) / 2;  // the pairs the walk reads
    if (reads < 2) return;
    const long size = PictureFileSize();
    if (size < Source.data_start) return;
    const long whole_rows = (size - Source.data_start) / row_bytes;  // rows the file holds in full
    int32_t last_whole = reads;  // the last read of the walk that gets a whole pair
    if (Source.first_row + 2L * last_whole + 2 > whole_rows) {
        const long room = whole_rows - 2 - Source.first_row;
        last_whole = room < 0 ? 0 : static_cast<int32_t>(room / 2);
    }
    if (last_whole < 2) return;
    const int32_t first = Source.first_row + 2 * last_whole;
    SeekPictureFile(ThePicture.file, Source.data_start + first * row_bytes, SEEK_SET);
    Source.first_row = first - 2;
    Source.last_row = first - 1;
    ReadNextPair();
}

// The blue, green and red bytes of pixel i of a 24- or 32-bit pair, or null past the buffer.
inline const uint8_t* SlotAt(int32_t i) {
    if (4 * i + 2 >= RowPairCapacity) return nullptr;
    if (SecondRowPending && i >= ThePicture.header.width) ReadSecondRow();
    return PairPacked ? RowPair + 3 * i : RowPair + 4 * i;
}

// The answer of FetchFilePixel for byte position i of the pair.
inline uint32_t DecodeAt(int32_t i) {
    switch (ThePicture.header.pixel_depth) {
    case 8: {
        if (i >= RowPairCapacity) return 0;
        uint8_t b = RowPair[i];
        if (!ThePicture.use_map) return TAG_BYTE | b;
        if (ThePicture.header.color_map_entry_bits == 24) {
            const uint8_t* e = ColorMap + 3 * b;
            return TAG_RGB | uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
        }
        return TAG_WORD | static_cast<uint32_t>(ColorMap[2 * b] | ColorMap[2 * b + 1] << 8);
    }
    case 15:  // the same layout as 16; the period reader decoded only 16 and showed 15 as black
    case 16: {
        if (2 * i + 1 >= RowPairCapacity) return 0;
        return TAG_WORD | static_cast<uint32_t>(RowPair[2 * i] | RowPair[2 * i + 1] << 8);
    }
    case 24:
    case 32: {
        const uint8_t* s = SlotAt(i);
        if (!s) return 0;
        return TAG_RGB | uint32_t(s[2]) << 16 | uint32_t(s[1]) << 8 | s[0];
    }
    default:
        return 0;
    }
}

// FetchPixel's finish of a tagged value.
inline uint16_t Finish(uint32_t v) {
    switch (v >> 24) {
    case 2:
        return static_cast<uint16_t>(v & 0xFFFF);
    case 1: {
        // A gray sample (or an index whose map is not applied) is shown as that gray.
        uint16_t g = static_cast<uint16_t>((v & 0xFF) >> 3);
        return static_cast<uint16_t>(g << 10 | g << 5 | g);
    }
    case 4: {
        uint32_t r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
        return static_cast<uint16_t>((r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3);
    }
    default:
        return 0;
    }
}

// A row of a decoded picture that its plan left out is decoded after all, and read again.
int32_t CheckedRow = -1;
[[gnu::noinline]] void CheckDecodedRow(int32_t y) {
    if (y == CheckedRow) return;
    CheckedRow = y;
    if (WorkRowWanted(y)) return;
    NeedDecodedRow(y);
    SecondRowPending = false;
    PairPacked = false;
    RereadPairAt(y);
}

// Brings row y (0..max_y) into the pair, as a fetch from it does.
inline void HoldRow(int32_t y) {
    if (DecodedRowsPartial) [[unlikely]] CheckDecodedRow(y);
    if (y < Source.first_row) RereadPairAt(y);
    if (Source.last_row < y) SkipTowards(y);
    while (Source.last_row < y) ReadNextPair();
}

}  // namespace

void SizeRowPair(int32_t bytes) {
    Unpack();
    CheckedRow = -1;
    KnownSizeFile = -1;
    if (bytes <= ROW_PAIR_BYTES) {
        RowPairWide.reset();
        RowPair = RowPairStatic;
        RowPairCapacity = ROW_PAIR_BYTES;
        return;
    }
    if (bytes == RowPairCapacity && RowPairWide) return;
    RowPairWide.reset(new uint8_t[static_cast<size_t>(bytes)]());
    RowPair = RowPairWide.get();
    RowPairCapacity = bytes;
}

void SettleRowPair() { ReadSecondRow(); }

uint8_t* RowPairData() {
    Unpack();
    return RowPair;
}

void ReadNextPair() {
    bool fresh = true;
    if (ThePicture.rle) {
        // The pair is sized for the widest form at open time; the bound keeps any other
        // caller inside it too.
        const int32_t bpp = ThePicture.bytes_per_pixel > 0 ? ThePicture.bytes_per_pixel : 1;
        const int32_t fit = RowPairCapacity / bpp;
        Unpack();
        DecodeRle(RowPair, Source.pair_pixels < fit ? Source.pair_pixels : fit);
    } else {
        if (ThePicture.header.pixel_depth == 24 && ReadPacked(SeekPictureFile(ThePicture.file, 0, SEEK_CUR))) {
            Source.first_row += 2;
            Source.last_row += 2;
            return;
        }
        Unpack();
        fresh = ReadPairBytes();
    }
    // Past the end of the file the pair keeps its older rows as they are: widening them a
    // second time would scramble them.
    if (fresh && ThePicture.header.pixel_depth == 24) WidenPair(RowPair, WidenablePixels());
    Source.first_row += 2;
    Source.last_row += 2;
}

void RereadPairAt(int32_t y) {
    // The step back is made from the start of the pixel data rather than from the current
    // position: a short last pair (odd height, or a truncated file) leaves the position short of
    // where the rows would end, and stepping back from it would land on the wrong rows.
    const long row_bytes = static_cast<long>(ThePicture.header.width) * ThePicture.bytes_per_pixel;
    SeekPictureFile(ThePicture.file, Source.data_start + y * row_bytes, SEEK_SET);
    Source.first_row = y;
    Source.last_row = y + 1;
    if (ReadPacked(Source.data_start + y * row_bytes)) return;
    Unpack();
    if (ReadPairBytes() && ThePicture.header.pixel_depth == 24) WidenPair(RowPair, WidenablePixels());
}

uint32_t FetchFilePixel(int16_t x, int16_t y) {
    // Negative coordinates answer black too, so no request can reach outside the pair.
    if (x > ThePicture.max_x || y > ThePicture.max_y || x < 0 || y < 0) return TAG_WORD | 0;
    HoldRow(y);
    return DecodeAt((y - Source.first_row) * static_cast<int32_t>(ThePicture.header.width) + x);
}

uint16_t FetchPixel(int16_t x, int16_t y) {
    if (PictureInBoard) return ReadFramePixel(x, y) & 0x7FFF;
    const int depth = ThePicture.header.pixel_depth;
    if (depth != 24 && depth != 32) return Finish(FetchFilePixel(x, y));
    // The renderers' sample, a pixel of a photograph: straight to its 15 bits.
    if (x > ThePicture.max_x || y > ThePicture.max_y || x < 0 || y < 0) return 0;
    HoldRow(y);
    const uint8_t* s = SlotAt((y - Source.first_row) * static_cast<int32_t>(ThePicture.header.width) + x);
    return s ? Rgb15OfSlot(s) : 0;
}

void FetchPixelRun(int16_t x0, int step, int count, int16_t y, uint16_t* out) {
    if (count <= 0) return;
    if (PictureInBoard) {
        for (int k = 0; k < count; ++k) out[k] = ReadFramePixel(static_cast<int16_t>(x0 + k * step), y) & 0x7FFF;
        return;
    }
    // Outside the picture every fetch answers black without touching the pair; inside, the
    // first fetch brings the row in and the others find it there.
    const bool row_inside = y >= 0 && y <= ThePicture.max_y;
    const int depth = ThePicture.header.pixel_depth;
    if (row_inside && (depth == 24 || depth == 32) && x0 >= 0 && step > 0 &&
        x0 + static_cast<long>(count - 1) * step <= ThePicture.max_x) {
        // A run inside the picture's width at 24 or 32 bits: the slots read straight.
        HoldRow(y);
        if (y != Source.first_row) ReadSecondRow();
        const long base = static_cast<long>(y - Source.first_row) * ThePicture.header.width + x0;
        if (4 * (base + static_cast<long>(count - 1) * step) + 2 < RowPairCapacity) {
            const int slot = PairPacked ? 3 : 4;
            const uint8_t* p = RowPair + slot * base;
            const long last = slot * (base + static_cast<long>(count - 1) * step);
            if (std::endian::native == std::endian::little && last + 4 <= RowPairCapacity) {
                // Each pixel's three bytes as one little-endian word (its fourth byte dropped).
                for (int k = 0; k < count; ++k, p += slot * step) {
                    uint32_t v;
                    std::memcpy(&v, p, 4);
                    out[k] = static_cast<uint16_t>((v >> 9 & 0x7C00) | (v >> 6 & 0x03E0) | (v >> 3 & 0x001F));
                }
                return;
            }
            for (int k = 0; k < count; ++k, p += slot * step)
                out[k] = Rgb15OfSlot(p);
            return;
        }
    }
    bool held = false;
    for (int k = 0; k < count; ++k) {
        const int x = x0 + k * step;
        if (!row_inside || x < 0 || x > ThePicture.max_x || x > INT16_MAX) {
            out[k] = 0;
            continue;
        }
        if (!held) {
            HoldRow(y);
            held = true;
        }
        out[k] = Finish(DecodeAt((y - Source.first_row) * static_cast<int32_t>(ThePicture.header.width) + x));
    }
}

void ResetPixelFetch() {
    Source = PixelSource{};
    DecodedRowsPartial = false;
    std::memset(RowPairStatic, 0, sizeof RowPairStatic);  // a short read keeps what was there
    RowPairWide.reset();
    RowPair = RowPairStatic;
    RowPairCapacity = ROW_PAIR_BYTES;
    KnownSize = -1;
    KnownSizeFile = -1;
    PairPacked = false;
    PackedPixels = 0;
    SecondRowPending = false;
    SecondRowFile = -1;
    SecondRowAt = 0;
    SecondRowBytes = 0;
    CheckedRow = -1;
}
