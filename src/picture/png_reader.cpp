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
// Ancillary chunks (text, profiles) are read and dropped; none may ask for more than this.
constexpr png_alloc_size_t MAX_CHUNK_BYTES = 1u << 20;

// Everything the libpng calls share. It lives outside the functions that call setjmp, so
// nothing a longjmp could leave indeterminate is read after one.
struct PngJob {
    int file;
    int work;
    int width, height;
    uint8_t* rgba;      // one row as libpng delivers it: 4 bytes a pixel
    uint8_t* slots;     // the same row as work-file slots
    int passes;
    bool write_failed;
    bool decoded_any;
};

void ReadBytes(png_structp png, png_bytep data, size_t length) {
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    // A short read is a truncated file: it ends the decoding, never pads it.
    if (DosRead(job->file, data, static_cast<unsigned>(length)) != static_cast<int>(length))
        png_error(png, "truncated");
}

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

png_structp NewReader(PngJob* job, uint32_t max_side) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job, Fail, Ignore);
    if (!png) return nullptr;
    png_set_user_limits(png, max_side, max_side);
    png_set_chunk_malloc_max(png, MAX_CHUNK_BYTES);
    png_set_read_fn(png, job, ReadBytes);
    return png;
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

// C-style: no object with a destructor is live here, so the longjmp of an error skips nothing.
int ReadSizeSteps(PngJob* job, uint32_t* width, uint32_t* height) {
    // Any size PNG allows is reported; the header check refuses what is too large to show.
    png_structp png = NewReader(job, PNG_UINT_31_MAX);
    if (!png) return -1;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return -1;
    }
    png_read_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    return 0;
}

// The rows straight into the work file; an interlaced picture is built up there pass by pass
// (each pass reads back the rows it adds to) and turned into slots at the end, so memory
// stays at one row whatever the form.
int DecodeSteps(PngJob* job) {
    png_structp png = NewReader(job, MAX_SIDE);
    if (!png) return -1;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return job->write_failed ? -2 : 0;
    }
    png_read_info(png, info);
    if (png_get_image_width(png, info) != static_cast<uint32_t>(job->width) ||
        png_get_image_height(png, info) != static_cast<uint32_t>(job->height))
        png_error(png, "changed");
    SetTransforms(png, info);
    const int passes = png_set_interlace_handling(png);
    job->passes = passes;
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != 4u * static_cast<unsigned>(job->width)) png_error(png, "row");
    job->decoded_any = true;

    const int w = job->width, h = job->height;
    if (passes == 1) {
        for (int y = 0; y < h; ++y) {
            png_read_row(png, job->rgba, nullptr);
            RgbaToSlots(job->rgba, job->slots, w);
            if (!PutWorkSlots(job->work, w, h, 0, y, job->slots, w)) {
                job->write_failed = true;
                png_error(png, "write");
            }
        }
    } else {
        for (int pass = 0; pass < passes; ++pass) {
            const bool cols = PNG_PASS_COLS(static_cast<png_uint_32>(w), pass) != 0;
            for (int y = 0; y < h; ++y) {
                const bool mine = cols && PNG_ROW_IN_INTERLACE_PASS(y, pass);
                // The first pass a row meets starts it from black, later ones from the file.
                if (mine && pass > 0) GetWorkSlots(job->work, w, h, 0, y, job->rgba, w);
                else if (mine) std::memset(job->rgba, 0, 4u * static_cast<unsigned>(w));
                png_read_row(png, job->rgba, nullptr);
                if (mine && !PutWorkSlots(job->work, w, h, 0, y, job->rgba, w)) {
                    job->write_failed = true;
                    png_error(png, "write");
                }
            }
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return 0;
}

}  // namespace

int ReadPngSize(int file, uint32_t* width, uint32_t* height) {
    PngJob job = {file, -1, 0, 0, nullptr, nullptr, 1, false, false};
    DosSeek(file, 0, SEEK_SET);
    return ReadSizeSteps(&job, width, height);
}

int DecodePng(int file, int work, int width, int height) {
    PngJob job = {file, work, width, height, nullptr, nullptr, 1, false, false};
    const size_t row = 4u * static_cast<size_t>(width);
    job.rgba = static_cast<uint8_t*>(std::calloc(row, 1));
    job.slots = static_cast<uint8_t*>(std::calloc(row, 1));
    int result = -1;
    if (job.rgba && job.slots) {
        DosSeek(file, 0, SEEK_SET);
        result = DecodeSteps(&job);
        if (result == 0 && !job.decoded_any) result = -1;
        // An interlaced picture was built up as RGBA: now it becomes slots, row by row (rows
        // a damaged file never reached read 0 and stay black).
        for (int y = 0; result == 0 && job.passes > 1 && y < height; ++y) {
            GetWorkSlots(work, width, height, 0, y, job.rgba, width);
            RgbaToSlots(job.rgba, job.slots, width);
            if (!PutWorkSlots(work, width, height, 0, y, job.slots, width)) result = -2;
        }
    }
    std::free(job.rgba);
    std::free(job.slots);
    return result;
}
