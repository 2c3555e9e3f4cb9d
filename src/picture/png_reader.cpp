#include "picture/png_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "picture/picture_formats.h"
#include "platform/dos.h"

namespace {

// The largest side the engine's signed 16-bit coordinates can address.
constexpr uint32_t MAX_SIDE = 32767;
// No chunk libpng keeps in memory may ask for more than this (libpng's own default).
constexpr png_alloc_size_t MAX_CHUNK_BYTES = 8000000;
constexpr unsigned INPUT_BYTES = 65536;

// Everything the libpng calls share. It lives outside the functions that call setjmp, so
// nothing a longjmp could leave indeterminate is read after one.
struct PngJob {
    int file;
    int width, height;
    uint8_t* rgba;      // one row as libpng delivers it: 4 bytes a pixel
    uint8_t* slots;     // the same row as work-file slots
    uint8_t* input;     // the file, piece by piece
    uint8_t* touched;   // interlaced: the rows some pass has reached
    int passes;
    bool write_failed;
};

void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Ignore(png_structp, png_const_charp) {}

// Alpha over black: each sample times alpha / 255, rounded to nearest (no ties can arise).
inline uint8_t OverBlack(unsigned c, unsigned a) { return static_cast<uint8_t>((c * a + 127) / 255); }

void RgbaToSlots(const uint8_t* rgba, uint8_t* slots, int n) {
    for (int i = 0; i < n; ++i, rgba += 4, slots += 4) {
        const unsigned a = rgba[3];
        slots[0] = OverBlack(rgba[2], a);
        slots[1] = OverBlack(rgba[1], a);
        slots[2] = OverBlack(rgba[0], a);
        slots[3] = 0;
    }
}

// Every form becomes 8-bit RGBA: palettes and low depths expanded, tRNS made alpha, gray
// spread to three samples, 16 bits cut to the high byte, an opaque alpha added where none is.
void SetTransforms(png_structp png, png_infop info) {
    const int type = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (depth == 16) png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (trns) png_set_tRNS_to_alpha(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(type & PNG_COLOR_MASK_ALPHA) && !trns) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
}

// The signature and the IHDR chunk, which PNG puts first.
constexpr unsigned HEAD_BYTES = 8 + 8 + 13 + 4;

// C-style: no object with a destructor is live here, so the longjmp of an error skips nothing.
// Only the IHDR is read (its CRC and fields checked by libpng), so a file cut after it still
// reports its size, as a Targa's header does.
int ReadSizeSteps(PngJob* job, uint8_t* head, uint32_t* width, uint32_t* height) {
    if (DosRead(job->file, head, HEAD_BYTES) != static_cast<int>(HEAD_BYTES)) return -1;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job, Fail, Ignore);
    if (!png) return -1;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return -1;
    }
    // Any size PNG allows is reported; the header check refuses what is too large to show.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_progressive_read_fn(png, job, nullptr, nullptr, nullptr);
    png_process_data(png, info, head, HEAD_BYTES);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    return *width && *height ? 0 : -1;
}

// Rows go straight into the work file. The reader is libpng's progressive one, fed the file
// piece by piece, so a truncated file gives every row its data holds. An interlaced picture is
// built up in the work file pass by pass (each pass reads back the rows it adds to) and turned
// into slots at the end: memory stays at one row whatever the form.
void InfoReady(png_structp png, png_infop info) {
    auto* job = static_cast<PngJob*>(png_get_progressive_ptr(png));
    if (png_get_image_width(png, info) != static_cast<uint32_t>(job->width) ||
        png_get_image_height(png, info) != static_cast<uint32_t>(job->height))
        png_error(png, "changed");
    SetTransforms(png, info);
    job->passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != 4u * static_cast<unsigned>(job->width)) png_error(png, "row");
}

void RowReady(png_structp png, png_bytep row, png_uint_32 y, int pass) {
    auto* job = static_cast<PngJob*>(png_get_progressive_ptr(png));
    const int w = job->width, h = job->height;
    if (!row || y >= static_cast<png_uint_32>(h) || !WorkSlotsWanted(h, static_cast<int>(y))) return;
    const uint8_t* out = job->slots;
    if (job->passes == 1) {
        RgbaToSlots(row, job->slots, w);
    } else {
        // The first pass a row meets starts it from black, later ones from the work file.
        if (pass > 0) GetWorkSlots(w, h, 0, static_cast<int>(y), job->rgba, w, PNG_SLOT_BYTES);
        else std::memset(job->rgba, 0, 4u * static_cast<unsigned>(w));
        png_progressive_combine_row(png, job->rgba, row);
        out = job->rgba;
        job->touched[y] = 1;
    }
    if (!PutWorkSlots(w, h, 0, static_cast<int>(y), out, w, PNG_SLOT_BYTES)) {
        job->write_failed = true;
        png_error(png, "write");
    }
}

// C-style: no object with a destructor is live here, so the longjmp of an error skips nothing.
int DecodeSteps(PngJob* job) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job, Fail, Ignore);
    if (!png) return -1;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return job->write_failed ? -2 : 0;
    }
    png_set_user_limits(png, MAX_SIDE, MAX_SIDE);
    png_set_chunk_malloc_max(png, MAX_CHUNK_BYTES);
    // Text, profiles and the like change no pixel: skipped unread, so none can fail the picture.
    static const png_byte SKIPPED[] = {'i', 'C', 'C', 'P', 0, 'i', 'T', 'X', 't', 0, 't', 'E', 'X', 't', 0,
                                       'z', 'T', 'X', 't', 0, 'e', 'X', 'I', 'f', 0, 's', 'P', 'L', 'T', 0};
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, SKIPPED, static_cast<int>(sizeof SKIPPED / 5));
    png_set_progressive_read_fn(png, job, InfoReady, RowReady, nullptr);
    for (;;) {
        const int got = DosRead(job->file, job->input, INPUT_BYTES);
        if (got <= 0) break;  // the end of the file, whole or not
        png_process_data(png, info, job->input, static_cast<size_t>(got));
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return 0;
}

}  // namespace

int ReadPngSize(int file, uint32_t* width, uint32_t* height) {
    PngJob job = {file, 0, 0, nullptr, nullptr, nullptr, nullptr, 1, false};
    uint8_t head[HEAD_BYTES];
    DosSeek(file, 0, SEEK_SET);
    return ReadSizeSteps(&job, head, width, height);
}

int PngRowOrder(int file) {
    // The IHDR's last byte but one: 0 when rows come once each, from the top.
    uint8_t head[HEAD_BYTES];
    DosSeek(file, 0, SEEK_SET);
    const bool read = DosRead(file, head, HEAD_BYTES) == static_cast<int>(HEAD_BYTES);
    DosSeek(file, 0, SEEK_SET);
    return read && std::memcmp(head + 12, "IHDR", 4) == 0 && head[8 + 8 + 12] == 0 ? 1 : 0;
}

int DecodePng(int file, int width, int height) {
    PngJob job = {file, width, height, nullptr, nullptr, nullptr, nullptr, 1, false};
    const size_t row = 4u * static_cast<size_t>(width);
    job.rgba = static_cast<uint8_t*>(std::calloc(row, 1));
    job.slots = static_cast<uint8_t*>(std::calloc(row, 1));
    job.input = static_cast<uint8_t*>(std::malloc(INPUT_BYTES));
    job.touched = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(height), 1));
    int result = -1;
    if (job.rgba && job.slots && job.input && job.touched) {
        DosSeek(file, 0, SEEK_SET);
        result = DecodeSteps(&job);
        // An interlaced picture was built up as RGBA: now it becomes slots, row by row. Rows a
        // damaged file never reached read 0 and stay black without being written: a small file
        // claiming a huge picture costs no more than its data.
        for (int y = 0; result == 0 && job.passes > 1 && y < height; ++y) {
            if (!job.touched[y]) continue;
            GetWorkSlots(width, height, 0, y, job.rgba, width, PNG_SLOT_BYTES);
            RgbaToSlots(job.rgba, job.slots, width);
            if (!PutWorkSlots(width, height, 0, y, job.slots, width, PNG_SLOT_BYTES)) result = -2;
        }
    }
    std::free(job.rgba);
    std::free(job.slots);
    std::free(job.input);
    std::free(job.touched);
    return result;
}
