// The PNG writer: the rendered region read back a row at a time, written through libpng (its
// image data deflated by libdeflate) as an indexed picture of the mode's colour count, under a
// temporary name renamed when complete.
#include "output/png_writer.h"

#include <libdeflate.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "display/pixel_access.h"
#include "output/output_guard.h"
#include "platform/dos.h"
#include "platform/frontend/monitor.h"

namespace {

struct PngJob {
    int form;
    int top, width, height;     // the region on the screen
    int screen_w, screen_h;     // the whole screen
    int out_w, out_h;           // the picture written
    int out_top;                // first row of the scaled screen that is written
    int colors, depth;
    png_color palette[256];
    std::vector<uint8_t> row;   // one output row, a byte a pixel
    std::vector<uint8_t> line;  // one screen row of the region
    std::vector<uint8_t> image, packed;  // the whole image data, before and after deflating
    // Through a monitor other than sharp: the whole screen as the monitor shows it, at the
    // as-displayed size; the region's part of it is written in RGB.
    bool through_monitor;
    std::vector<uint32_t> shown;
};

int DepthOf(int colors) { return colors <= 2 ? 1 : colors <= 4 ? 2 : colors <= 16 ? 4 : 8; }

void WriteData(png_structp png, png_bytep data, png_size_t n) {
    int handle = *static_cast<int*>(png_get_io_ptr(png));
    while (n > 0) {
        unsigned part = n > 0x40000000u ? 0x40000000u : static_cast<unsigned>(n);
        int written = DosWrite(handle, data, part);
        if (written <= 0) png_error(png, "short write");
        data += written;
        n -= static_cast<png_size_t>(written);
    }
}
void FlushData(png_structp) {}

constexpr int PNG_DEFLATE_LEVEL = 3;  // libdeflate's

void ReadScreenRow(PngJob* job, int y) {
    uint8_t* line = job->line.data();
    ReadPixelRow(0, static_cast<int16_t>(y), job->width, line);
    for (int x = 0; x < job->width; ++x) line[x] = static_cast<uint8_t>(line[x] % job->colors);
}

// Each output row in turn, a byte a pixel, to emit(row).
template <class Emit>
void EachOutputRow(PngJob* job, Emit emit) {
    if (job->form == PNG_PLAIN) {
        for (int y = job->top; y < job->top + job->height; ++y) {
            ReadScreenRow(job, y);
            emit(job->line.data());
        }
        return;
    }
    // Nearest neighbour on the whole screen's scale: output (X, Y) shows the screen pixel
    // (X * W / OW, Y * H / OH), so a partial region lines up with the full picture.
    int ow, oh;
    PngDisplayedSize(job->screen_w, job->screen_h, &ow, &oh);
    int read_y = -1;
    for (int y = 0; y < job->out_h; ++y) {
        int sy = static_cast<int>(static_cast<long>(job->out_top + y) * job->screen_h / oh);
        if (sy != read_y) {
            ReadScreenRow(job, sy);
            read_y = sy;
            for (int x = 0; x < job->out_w; ++x)
                job->row[static_cast<size_t>(x)] = job->line[static_cast<size_t>(static_cast<long>(x) * job->screen_w / ow)];
        }
        emit(job->row.data());
    }
}

// The image data as PNG lays it out before compression: each row a filter byte (none, as
// libpng chooses for indexed pictures) and its pixels packed to the depth, leftmost in the
// high bits.
void PackImage(PngJob* job) {
    const size_t row_bytes = (static_cast<size_t>(job->out_w) * static_cast<size_t>(job->depth) + 7) / 8;
    job->image.assign((row_bytes + 1) * static_cast<size_t>(job->out_h), 0);
    uint8_t* at = job->image.data();
    EachOutputRow(job, [&](const uint8_t* px) {
        *at++ = 0;
        if (job->depth == 8) {
            std::memcpy(at, px, static_cast<size_t>(job->out_w));
        } else {
            const int per_byte = 8 / job->depth;
            for (int x = 0; x < job->out_w; ++x)
                at[x / per_byte] |= static_cast<uint8_t>(px[x] << (8 - job->depth * (x % per_byte + 1)));
        }
        at += row_bytes;
    });
}

// Runs libpng on an open handle. Everything with a destructor lives in job, made before the
// setjmp, so that libpng's error jump skips nothing.
bool EncodePng(int handle, PngJob* job) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &handle, WriteData, FlushData);
    if (job->through_monitor) {
        png_set_IHDR(png, info, static_cast<png_uint_32>(job->out_w), static_cast<png_uint_32>(job->out_h), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_pHYs(png, info, 1, 1, PNG_RESOLUTION_UNKNOWN);
        png_write_info(png, info);
        int ow, oh;
        MonitorDisplayedSize(CurrentMonitor().kind, job->screen_w, job->screen_h, &ow, &oh);
        for (int y = 0; y < job->out_h; ++y) {
            const uint32_t* src = job->shown.data() + static_cast<size_t>(job->out_top + y) * static_cast<size_t>(ow);
            for (int x = 0; x < job->out_w; ++x) {
                job->row[3 * static_cast<size_t>(x)] = static_cast<uint8_t>(src[x] >> 16);
                job->row[3 * static_cast<size_t>(x) + 1] = static_cast<uint8_t>(src[x] >> 8);
                job->row[3 * static_cast<size_t>(x) + 2] = static_cast<uint8_t>(src[x]);
            }
            png_write_row(png, job->row.data());
        }
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        return true;
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(job->out_w), static_cast<png_uint_32>(job->out_h),
                 job->depth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, job->palette, job->colors);
    unsigned px = 1, py = 1;
    if (job->form == PNG_PLAIN) PngPixelAspect(job->screen_w, job->screen_h, &px, &py);
    png_set_pHYs(png, info, px, py, PNG_RESOLUTION_UNKNOWN);
    png_write_info(png, info);
    // The image deflated whole by libdeflate, some three times quicker than zlib's default
    // level for some 3 % more bytes (the pixels are the same), in one IDAT chunk.
    PackImage(job);
    job->packed.resize(libdeflate_zlib_compress_bound(nullptr, job->image.size()));
    libdeflate_compressor* z = libdeflate_alloc_compressor(PNG_DEFLATE_LEVEL);
    const size_t n = z ? libdeflate_zlib_compress(z, job->image.data(), job->image.size(), job->packed.data(),
                                                  job->packed.size())
                       : 0;
    libdeflate_free_compressor(z);
    if (n == 0 || n > PNG_UINT_31_MAX) png_error(png, "deflate");
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), job->packed.data(), n);
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The one place a PNG reaches its name: a fresh temporary beside the target, renamed over it
// only when complete, so that a failed write leaves the target as it was.
bool WriteReplacing(const char* file, bool (*write)(int handle, void* context), void* context) {
    int handle = DosSafeCreate(file);
    if (handle < 0) return false;
    if (!write(handle, context)) {
        DosSafeAbandon(handle);
        return false;
    }
    return DosSafeCommit(handle, false) == 0;
}

// The screen as ReadPixel gives it, in the adapter's colours, drawn through the monitor.
void DrawScreenThroughMonitor(PngJob* job, int ow, int oh) {
    std::vector<uint32_t> screen(static_cast<size_t>(job->screen_w) * static_cast<size_t>(job->screen_h));
    for (int y = 0; y < job->screen_h; ++y) {
        for (int x = 0; x < job->screen_w; ++x) {
            const png_color& c =
                job->palette[ReadPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)) % job->colors];
            screen[static_cast<size_t>(y) * job->screen_w + x] =
                static_cast<uint32_t>(c.red) << 16 | static_cast<uint32_t>(c.green) << 8 | c.blue;
        }
    }
    MonitorScreen s = CurrentMonitorScreen();
    s.width = job->screen_w;
    s.height = job->screen_h;
    job->shown.assign(static_cast<size_t>(ow) * static_cast<size_t>(oh), 0);
    DrawThroughMonitor(screen.data(), job->screen_w, s, CurrentMonitor(), job->shown.data(), ow, ow, oh);
}

bool WriteJob(int handle, void* context) { return EncodePng(handle, static_cast<PngJob*>(context)); }

}  // namespace

int SavePng(const OutputPicture& picture, int form) {
    const char* file = picture.file;
    const ScreenRegion& r = picture.region;
    const int top = r.top;
    const int width = r.width > picture.screen.width ? picture.screen.width : r.width;  // the screen's columns only
    const int height = r.height;
    if (!file || !*file || width <= 0 || height <= 0) return -1;  // nothing drawn: no picture
    if (picture.colors <= 0 || picture.colors > 256) return -1;
    if (OutputWouldReplacePicture(file)) return -1;

    static PngJob job;  // 256 palette entries and two rows: kept off the stack
    job.form = form == PNG_AS_DISPLAYED ? PNG_AS_DISPLAYED : PNG_PLAIN;
    job.top = top;
    job.width = width;
    job.height = height;
    job.screen_w = picture.screen.width;
    job.screen_h = picture.screen.height;
    job.colors = picture.colors;
    job.depth = DepthOf(job.colors);
    for (int i = 0; i < job.colors; ++i)
        job.palette[i] = png_color{picture.shown[i][0], picture.shown[i][1], picture.shown[i][2]};
    job.line.assign(static_cast<size_t>(job.screen_w), 0);
    job.through_monitor = job.form == PNG_AS_DISPLAYED && CurrentMonitor().kind != MonitorKind::SHARP;
    job.shown.clear();
    if (job.form == PNG_PLAIN) {
        job.out_w = width;
        job.out_h = height;
        job.out_top = 0;
    } else {
        int ow, oh;
        MonitorDisplayedSize(job.through_monitor ? CurrentMonitor().kind : MonitorKind::SHARP, job.screen_w,
                             job.screen_h, &ow, &oh);
        if (job.through_monitor) DrawScreenThroughMonitor(&job, ow, oh);
        // The first scaled row that shows screen row top, and the columns that show 0 .. width-1.
        job.out_top = static_cast<int>((static_cast<long>(top) * oh + job.screen_h - 1) / job.screen_h);
        job.out_h = oh - job.out_top;
        job.out_w = static_cast<int>((static_cast<long>(width) * ow + job.screen_w - 1) / job.screen_w);
    }
    job.row.assign(static_cast<size_t>(job.out_w) * (job.through_monitor ? 3 : 1), 0);
    return WriteReplacing(file, WriteJob, &job) ? 0 : -1;
}
