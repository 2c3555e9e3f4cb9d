#include "picture/picture_formats.h"

#include <cstdio>
#include <cstring>

#include "picture/jpeg_reader.h"
#include "picture/pixel_fetch.h"
#include "picture/png_reader.h"
#include "picture/targa.h"
#include "picture/work_file.h"
#include "platform/dos.h"

namespace {

constexpr uint8_t PNG_SIGNATURE[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint8_t JPEG_SIGNATURE[] = {0xFF, 0xD8, 0xFF};

// A new format is one more row here and a reader beside png_reader and jpeg_reader.
constexpr DecodedFormat DECODED_FORMATS[] = {
    {"PNG", PNG_SIGNATURE, sizeof PNG_SIGNATURE, ReadPngSize, DecodePng, PNG_SLOT_BYTES},
    {"JPEG", JPEG_SIGNATURE, sizeof JPEG_SIGNATURE, ReadJpegSize, DecodeJpeg, JPEG_SLOT_BYTES},
};
constexpr int LONGEST_SIGNATURE = 8;

long SlotOffset(int width, int height, int x, int y, int slot_bytes) {
    // The work file holds the bottom row first, as a Targa with its origin at the bottom does.
    return (static_cast<long>(height - 1 - y) * width + x) * slot_bytes;
}

}  // namespace

const DecodedFormat* SniffPicture(int file) {
    uint8_t head[LONGEST_SIGNATURE] = {};
    DosSeek(file, 0, SEEK_SET);
    const int got = DosRead(file, head, sizeof head);
    DosSeek(file, 0, SEEK_SET);
    for (const DecodedFormat& f : DECODED_FORMATS)
        if (got >= f.signature_bytes && std::memcmp(head, f.signature, static_cast<size_t>(f.signature_bytes)) == 0)
            return &f;
    return nullptr;
}

int ReadDecodedHeader(const DecodedFormat* format, int file, TargaHeader* header) {
    *header = TargaHeader{};
    uint32_t width = 0, height = 0;
    if (format->read_size(file, &width, &height) != 0) return -1;
    header->image_type = TARGA_TRUE_COLOR;
    header->pixel_depth = 24;
    header->width = static_cast<uint16_t>(width > 65535 ? 65535 : width);
    header->height = static_cast<uint16_t>(height > 65535 ? 65535 : height);
    return 0;
}

int OpenDecodedPicture(const DecodedFormat* format) {
    Picture& p = ThePicture;
    const int width = p.header.width, height = p.header.height;
    p.max_x = static_cast<int16_t>(width - 1);
    p.max_y = static_cast<int16_t>(height - 1);
    // The work file's form from offset 0: a 24-bit Targa's pixel data, or the run-length
    // path's 4-byte slots. The pair has room for 4-byte slots either way, as a Targa's has.
    const int slot = format->slot_bytes == 3 ? 3 : 4;
    p.header.pixel_depth = static_cast<uint8_t>(8 * slot);
    p.bytes_per_pixel = static_cast<int16_t>(slot);
    SizeRowPair(8 * width);
    Source.pair_pixels = 2 * width;
    Source.pair_bytes = 2 * width * p.bytes_per_pixel;
    Source.first_row = 0;
    Source.last_row = 1;
    Source.data_start = 0;

    // The work file is given its full length first, so the rows a damaged file never reaches
    // read black.
    const int work = CreateWorkFile();
    const uint8_t zero[4] = {};
    int result = work < 0 ? -1 : PutWorkSlots(work, width, height, width - 1, 0, zero, 1, p.bytes_per_pixel) ? 0 : -2;
    if (result == 0) result = format->decode(p.file, work, width, height);
    DosClose(p.file);
    p.file = -1;
    if (result != 0) {
        if (work >= 0) DosClose(work);
        RemoveWorkFile();
        return -2;
    }
    p.file = work;
    DosSeek(p.file, 0, SEEK_SET);
    ReadNextPair();
    Source.first_row = 0;
    Source.last_row = 1;
    return 0;
}

bool PutWorkSlots(int work, int width, int height, int x, int y, const uint8_t* slots, int n, int slot_bytes) {
    const unsigned bytes = static_cast<unsigned>(slot_bytes) * static_cast<unsigned>(n);
    if (DosSeek(work, SlotOffset(width, height, x, y, slot_bytes), SEEK_SET) < 0) return false;
    return DosWrite(work, slots, bytes) == static_cast<int>(bytes);
}

void GetWorkSlots(int work, int width, int height, int x, int y, uint8_t* slots, int n, int slot_bytes) {
    const unsigned bytes = static_cast<unsigned>(slot_bytes) * static_cast<unsigned>(n);
    std::memset(slots, 0, bytes);
    if (DosSeek(work, SlotOffset(width, height, x, y, slot_bytes), SEEK_SET) < 0) return;
    DosRead(work, slots, bytes);
}
