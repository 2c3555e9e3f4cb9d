#include "picture/rle.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "display/host.h"
#include "picture/pixel_fetch.h"
#include "picture/targa.h"
#include "picture/work_file.h"
#include "platform/dos.h"

namespace {

// Pixels are at most 32 bytes: (255 + 7) / 8.
constexpr int MAX_PIXEL_BYTES = 32;

struct RleReader {
    int file;
    int bytes_per_pixel;
    uint8_t* buffer;
    int size;
    uint8_t* end;
    uint8_t* cursor;
    int packet_left;
    bool packet_is_run;
    uint8_t run_value[MAX_PIXEL_BYTES];
    bool allocated;
    bool input_ended;
};
RleReader Rle = {-1, 1, nullptr, 0, nullptr, nullptr, 0, false, {}, false, false};

// The number of bytes read is not examined: at the end of the file the old contents are
// decoded again, which gives wrong pixels but stays inside the buffer.
void Refill() {
    if (DosRead(Rle.file, Rle.buffer, static_cast<unsigned>(Rle.size)) <= 0) Rle.input_ended = true;
    Rle.cursor = Rle.buffer;
}

uint8_t NextByte() {
    if (Rle.cursor >= Rle.end) Refill();
    return *Rle.cursor++;
}

}  // namespace

int SetUpRle(int file, int bytes_per_pixel) {
    ReleaseRle();
    int size = 8192;
    uint8_t* buffer = nullptr;
    while (size >= 128 && !(buffer = new (std::nothrow) uint8_t[static_cast<size_t>(size)]())) size /= 2;
    if (!buffer) return -1;
    Rle.buffer = buffer;
    Rle.size = size;
    Rle.allocated = true;
    Rle.file = file;
    // A depth of 0 makes pixels of no bytes: packets are still read, nothing is written.
    Rle.bytes_per_pixel = bytes_per_pixel < 0 ? 0 : bytes_per_pixel > MAX_PIXEL_BYTES ? MAX_PIXEL_BYTES : bytes_per_pixel;
    Rle.end = Rle.buffer + Rle.size;
    Rle.cursor = Rle.end;  // forces a refill before the first byte
    Rle.packet_left = 0;
    Rle.packet_is_run = false;
    Rle.input_ended = false;
    return 0;
}

void DecodeRle(uint8_t* out, int n) {
    if (!Rle.allocated) return;
    const int bpp = Rle.bytes_per_pixel;
    while (n > 0) {
        // Input is fetched only when a byte is taken: a run that goes on past the last byte
        // of the file is not mistaken for the end of the data.
        if (Rle.packet_left == 0) {
            uint8_t h = NextByte();
            Rle.packet_is_run = (h & 0x80) != 0;
            Rle.packet_left = (h & 0x7F) + 1;
            if (Rle.packet_is_run) {
                for (int b = 0; b < bpp; ++b) Rle.run_value[b] = NextByte();
            }
        }
        int k = n < Rle.packet_left ? n : Rle.packet_left;
        n -= k;
        Rle.packet_left -= k;
        if (Rle.packet_is_run) {
            for (int i = 0; i < k; ++i, out += bpp) std::memcpy(out, Rle.run_value, static_cast<size_t>(bpp));
            continue;
        }
        long bytes = static_cast<long>(k) * bpp;
        while (bytes > 0) {
            if (Rle.cursor >= Rle.end) Refill();
            long here = Rle.end - Rle.cursor;
            long m = bytes < here ? bytes : here;
            std::memcpy(out, Rle.cursor, static_cast<size_t>(m));
            out += m;
            Rle.cursor += m;
            bytes -= m;
        }
    }
}

bool RleInputEnded() { return Rle.input_ended; }

void ReleaseRle() {
    if (Rle.allocated) delete[] Rle.buffer;
    Rle.buffer = nullptr;
    Rle.allocated = false;
}

void ShowWorkFileError() { TheHost().work_file_error(); }

int Decompress() {
    if (!TheHost().show_decompressing()) return -1;

    int work = CreateWorkFile();

    Picture& p = ThePicture;
    const int width = p.header.width;
    const unsigned pair_out = p.bytes_per_pixel == 3 ? 8u * width : static_cast<unsigned>(Source.pair_bytes);
    while (Source.first_row <= p.max_y) {
        ReadNextPair();
        int written = DosWrite(work, RowPairData(), pair_out);
        if (written < 0 || static_cast<unsigned>(written) < pair_out) {
            PictureTroubleSeen.what = PictureTrouble::WORK_FILE_WRITE;
            PictureTroubleSeen.error = DosLastError();
            TheHost().work_file_error();
            if (work >= 0) DosClose(work);
            RemoveWorkFile();
            DosClose(p.file);
            p.file = -1;  // closed here; the next ClosePicture must not close it again
            return -2;
        }
        // Once the compressed data has run out, the rest would only repeat stale input, and a
        // damaged header could ask for gigabytes of it: the work file ends here, and the rows
        // not in it read like those past the end of a short file.
        if (RleInputEnded()) break;
    }

    DosClose(p.file);
    p.file = work;
    DosSeek(p.file, 0, SEEK_SET);
    Source.data_start = 0;
    p.rle = OFF;
    if (p.header.pixel_depth == 24) {
        p.header.pixel_depth = 32;
        p.bytes_per_pixel = 4;
        Source.pair_bytes = 8 * width;
    }
    TheHost().end_decompressing();
    return 0;
}
