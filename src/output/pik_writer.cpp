// PIK writers: the rendered screen dumped with the adapter's mode, palette registers and
// colour table. The display memory blocks are made from the in-memory screen in the layouts
// the adapters have.
#include "output/pik_writer.h"

#include <cstring>

#include "display/host.h"
#include "display/pixel_access.h"
#include "output/output_guard.h"
#include "platform/adapter_ports.h"
#include "platform/dos.h"
#include "platform/graphics.h"
#include "platform/little_endian.h"
#include "platform/toolkit.h"
#include "platform/video.h"

namespace {

constexpr uint8_t READ_MAP_SELECT = 4;  // graphics controller register
constexpr uint8_t BSAVE_MARK = 0xFD;
constexpr uint16_t CGA_SEGMENT = 0xB800, HERCULES_SEGMENT = 0xB000, EGA_SEGMENT = 0xA000;
constexpr uint16_t CGA_BYTES = 16384, HERCULES_BYTES = 32768;
constexpr uint16_t HERCULES_MODE_WORD = 72;

// The chipset bits of the mode word: Video7, Tseng, Paradise.
constexpr uint8_t CHIPSET_BITS[CHIPSETS] = {0x80, 0xC0, 0x40};

// Display memory as a block is made; 64000 bytes is the largest (mode 13h).
uint8_t Memory[64000];
uint8_t Line[32768];  // one screen row as it is read back

void BlockHead(uint8_t head[PIK_BLOCK_HEAD_BYTES], uint16_t segment, uint16_t length) {
    head[0] = BSAVE_MARK;
    Put16(head + 1, segment);
    Put16(head + 3, 0);
    Put16(head + 5, length);
}

int CannotCreate(const char* file) {
    HostMessage("\nUnable to open save file [%s]\n", file);
    return PIK_NOT_CREATED;
}

// The output is given up: its temporary goes, an earlier file of the name stays as it was.
int DiskFull(int handle) {
    TheHost().disk_full();
    DosSafeAbandon(handle);
    return -1;
}

// The complete file in the name's place; a failure there is a full disk too.
int Finish(int handle) {
    if (DosSafeCommit(handle, false) != 0) {
        TheHost().disk_full();
        return -1;
    }
    return 0;
}

bool WriteAll(int handle, const void* data, unsigned count) {
    return DosWrite(handle, data, count) == static_cast<int>(count);
}

// Plane p of a 16-colour screen: bit p of each pixel, rows top to bottom, the most
// significant bit the leftmost pixel; the bytes beyond the picture's rows are 0.
void MakePlane(int p, uint16_t length, const ScreenRegion& screen) {
    std::memset(Memory, 0, length);
    const int row_bytes = screen.width / 8;
    if (row_bytes <= 0) return;
    for (int y = 0; y < screen.height && (y + 1) * row_bytes <= length; ++y) {
        ReadPixelRow(0, static_cast<int16_t>(y), 8 * row_bytes, Line);
        for (int i = 0; i < row_bytes; ++i) {
            uint8_t byte = 0;
            for (int b = 0; b < 8; ++b)
                if (Line[8 * i + b] >> p & 1) byte = static_cast<uint8_t>(byte | (0x80 >> b));
            Memory[y * row_bytes + i] = byte;
        }
    }
}

// Mode 13h: one byte per pixel, what every read map returns.
void MakeLinear(uint16_t length, const ScreenRegion& screen) {
    std::memset(Memory, 0, length);
    const int w = screen.width;
    for (int y = 0; y < screen.height && w > 0; ++y) {
        const long at = static_cast<long>(y) * w;
        if (at >= length) return;
        const int n = at + w > length ? static_cast<int>(length - at) : w;
        ReadPixelRow(0, static_cast<int16_t>(y), n, Memory + at);
    }
}

// CGA: even rows in the first 8 KB, odd rows from 8192, 80 bytes a row; 2 bits a pixel in
// mode 4, 1 bit in mode 6, the leftmost pixel in the high bits.
void MakeCgaMemory(int bits, const ScreenRegion& screen) {
    std::memset(Memory, 0, CGA_BYTES);
    const int per_byte = 8 / bits;
    const int w = screen.width < 80 * per_byte ? screen.width : 80 * per_byte;
    for (int y = 0; y < screen.height && y < 200; ++y) {
        ReadPixelRow(0, static_cast<int16_t>(y), w, Line);
        for (int x = 0; x < w; ++x) {
            int v = Line[x] & ((1 << bits) - 1);
            int at = 0x2000 * (y & 1) + 80 * (y >> 1) + x / per_byte;
            Memory[at] = static_cast<uint8_t>(Memory[at] | v << (8 - bits - bits * (x % per_byte)));
        }
    }
}

// Hercules: four interleaved banks of 8 KB, 90 bytes a row.
void MakeHerculesMemory(const ScreenRegion& screen) {
    std::memset(Memory, 0, HERCULES_BYTES);
    const int w = screen.width < 720 ? screen.width : 720;
    for (int y = 0; y < screen.height && y < 348; ++y) {
        ReadPixelRow(0, static_cast<int16_t>(y), w, Line);
        for (int x = 0; x < w; ++x)
            if (Line[x] & 1) {
                int at = HerculesOffset(static_cast<int16_t>(x), static_cast<int16_t>(y));
                Memory[at] = static_cast<uint8_t>(Memory[at] | 1 << HerculesBit(static_cast<int16_t>(x)));
            }
    }
}

}  // namespace

uint16_t PikPlaneLength(int bios_mode) {
    switch (bios_mode) {
        case BIOS_MODE_EGA_320X200: return 10000;
        case BIOS_MODE_EGA_640X200: return 20000;
        case BIOS_MODE_EGA_640X350: return 33000;
        case BIOS_MODE_VGA_320X200: return 64000;
        default: return 56000;
    }
}

int SaveScreenPik(const OutputPicture& picture) {
    if (OutputWouldReplacePicture(picture.file)) return -1;
    int handle = DosSafeCreate(picture.file);
    if (handle < 0) return CannotCreate(picture.file);

    const int mode = ModeIndex(picture.mode);
    const int chipset = ChipsetIndex(picture.chipset);
    const ScreenRegion& screen = picture.screen;
    uint8_t header[PIK_HEADER_BYTES];
    int mode_word = picture.bios_mode;
    if (IsSuperVgaMode(mode) && IsChipset(chipset)) mode_word = (picture.bios_mode | CHIPSET_BITS[chipset]) & 0xFF;
    Put16(header, static_cast<unsigned>(mode_word));
    for (int i = 0; i < 17; ++i)
        header[2 + i] = mode == VGA_640X480X16 ? static_cast<uint8_t>(i < 16 ? i : 0) : picture.registers[i];
    std::memcpy(header + 19, picture.dac, 768);
    if (!WriteAll(handle, header, sizeof header)) return DiskFull(handle);

    if (IsSuperVgaMode(mode)) {
        uint8_t row[800];
        const int width = screen.width > 800 ? 800 : screen.width;
        for (int y = 0; y < screen.height && width > 0; ++y) {
            VideoGetRow(0, y, width, row);  // what the video BIOS reads, a row at a time
            if (!WriteAll(handle, row, static_cast<unsigned>(width))) return DiskFull(handle);
        }
    } else {
        const uint16_t length = PikPlaneLength(picture.bios_mode);
        for (int p = 0; p < 4; ++p) {
            PortOut(GC_INDEX, READ_MAP_SELECT);
            PortOut(GC_DATA, static_cast<uint8_t>(p));
            uint8_t head[PIK_BLOCK_HEAD_BYTES];
            BlockHead(head, EGA_SEGMENT, length);
            if (!WriteAll(handle, head, sizeof head)) return DiskFull(handle);
            if (mode == VGA_320X200X256) MakeLinear(length, screen);
            else MakePlane(p, length, screen);
            if (!WriteAll(handle, Memory, length)) return DiskFull(handle);
        }
        PortOut(GC_INDEX, READ_MAP_SELECT);
        PortOut(GC_DATA, 0);
    }
    TheHost().sound(0);
    return Finish(handle);
}

int SaveVideoMemoryPik(const OutputPicture& picture) {
    if (OutputWouldReplacePicture(picture.file)) return -1;
    int handle = DosSafeCreate(picture.file);
    if (handle < 0) return CannotCreate(picture.file);

    const int mode = ModeIndex(picture.mode);
    const bool hercules = IsHerculesMode(mode);
    const uint16_t length = hercules ? HERCULES_BYTES : CGA_BYTES;
    uint8_t header[2 + PIK_BLOCK_HEAD_BYTES];
    Put16(header, hercules ? HERCULES_MODE_WORD : picture.bios_mode);
    BlockHead(header + 2, hercules ? HERCULES_SEGMENT : CGA_SEGMENT, length);
    if (!WriteAll(handle, header, sizeof header)) return DiskFull(handle);
    if (hercules) MakeHerculesMemory(picture.screen);
    else MakeCgaMemory(mode == CGA_320X200 ? 2 : 1, picture.screen);
    if (!WriteAll(handle, Memory, length)) return DiskFull(handle);
    if (Finish(handle) != 0) return -1;
    TheHost().sound(0);
    return 0;
}
