#include "picture/jpeg_reader.h"

#include <cstdio>  // jpeglib.h wants FILE and size_t declared first
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "picture/picture_formats.h"
#include "platform/dos.h"

namespace {

constexpr uint32_t MAX_SIDE = 32767;
constexpr unsigned INPUT_BYTES = 65536;
// A progressive picture keeps all its coefficients until the last scan (about 3 bytes a pixel
// for 4:2:0, 6 for 4:4:4): bounded here, a larger one is refused rather than risked.
constexpr long MAX_LIBRARY_BYTES = 512L << 20;
// Hostile progressive files can hold thousands of tiny scans, each a pass over the picture.
constexpr int MAX_SCANS = 500;
// A rotated picture is turned through strips of source rows of at most this many bytes.
constexpr size_t STRIP_BYTES = 4u << 20;
constexpr int SLOT = JPEG_SLOT_BYTES;

struct JpegJob {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    jpeg_source_mgr src;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    int file;
    int width, height;  // as shown
    int orientation;
    uint8_t* input;
    uint8_t* row;       // one decoded row: BGRX, or CMYK
    uint8_t* strip;     // rotated pictures: source rows as slots
    uint8_t* run;       // rotated pictures: one output run
    int strip_rows;
    uint8_t* in_place;  // the work row being decoded into, until it is whole
    bool write_failed;
    bool decoded_any;
};

JpegJob* JobOf(j_common_ptr cinfo) { return reinterpret_cast<JpegJob*>(cinfo->client_data); }

void Fail(j_common_ptr cinfo) { std::longjmp(JobOf(cinfo)->jump, 1); }
void Quiet(j_common_ptr) {}

void InitSource(j_decompress_ptr) {}
boolean FillInput(j_decompress_ptr cinfo) {
    JpegJob* job = JobOf(reinterpret_cast<j_common_ptr>(cinfo));
    const int got = DosRead(job->file, job->input, INPUT_BYTES);
    // A truncated file ends the decoding: the rows not reached stay as a short file leaves them.
    if (got <= 0) ERREXIT(cinfo, JERR_INPUT_EOF);
    job->src.next_input_byte = job->input;
    job->src.bytes_in_buffer = static_cast<size_t>(got);
    return TRUE;
}
void SkipInput(j_decompress_ptr cinfo, long count) {
    JpegJob* job = JobOf(reinterpret_cast<j_common_ptr>(cinfo));
    while (count > 0) {
        if (job->src.bytes_in_buffer == 0) FillInput(cinfo);
        const size_t k = static_cast<size_t>(count) < job->src.bytes_in_buffer ? static_cast<size_t>(count)
                                                                                  : job->src.bytes_in_buffer;
        job->src.next_input_byte += k;
        job->src.bytes_in_buffer -= k;
        count -= static_cast<long>(k);
    }
}
void TermSource(j_decompress_ptr) {}

void CountScans(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > MAX_SCANS) ERREXIT(cinfo, JERR_NOTIMPL);
}

uint16_t Get16(const uint8_t* p, bool big) { return static_cast<uint16_t>(big ? p[0] << 8 | p[1] : p[1] << 8 | p[0]); }
uint32_t Get32(const uint8_t* p, bool big) {
    return big ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
               : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// Sets up the library on job->file and reads the header; the APP1 blocks are kept for the
// orientation. The caller has called setjmp.
void StartReading(JpegJob* job) {
    jpeg_decompress_struct& c = job->cinfo;
    c.err = jpeg_std_error(&job->err);
    job->err.error_exit = Fail;
    job->err.output_message = Quiet;
    jpeg_create_decompress(&c);
    c.client_data = job;
    c.mem->max_memory_to_use = MAX_LIBRARY_BYTES;
    job->src.init_source = InitSource;
    job->src.fill_input_buffer = FillInput;
    job->src.skip_input_data = SkipInput;
    job->src.resync_to_restart = jpeg_resync_to_restart;
    job->src.term_source = TermSource;
    job->src.next_input_byte = nullptr;
    job->src.bytes_in_buffer = 0;
    c.src = &job->src;
    job->progress.progress_monitor = CountScans;
    c.progress = &job->progress;
    jpeg_save_markers(&c, JPEG_APP0 + 1, 0xFFFF);
    DosSeek(job->file, 0, SEEK_SET);
    jpeg_read_header(&c, TRUE);
    job->orientation = 1;
    for (jpeg_saved_marker_ptr m = c.marker_list; m; m = m->next) {
        if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0) {
            job->orientation = ExifOrientation(m->data, m->data_length);
            break;  // the first Exif block is the picture's
        }
    }
    const uint32_t w = c.image_width, h = c.image_height;
    const bool turned = job->orientation >= 5;
    job->width = static_cast<int>(turned ? h : w);
    job->height = static_cast<int>(turned ? w : h);
}

int SizeSteps(JpegJob* job) {
    if (setjmp(job->jump)) {
        jpeg_destroy_decompress(&job->cinfo);
        return -1;
    }
    StartReading(job);
    jpeg_destroy_decompress(&job->cinfo);
    return 0;
}

// CMYK as the picture's printer would lay it: each of red, green, blue is what the ink and
// the black leave of white, (255 - C)(255 - K) / 255 with the rounding of x / 255 as
// (t + 128 + ((t + 128) >> 8)) >> 8. Adobe's files store the samples inverted.
inline uint8_t InkLeft(unsigned ink, unsigned k) {
    const unsigned t = ink * k + 128;
    return static_cast<uint8_t>(k - ((t + (t >> 8)) >> 8));
}

// The decoder's BGRX row as the work file's 3-byte slots (mirrored: from its right end).
void RowToSlots(JpegJob* job, const uint8_t* in, uint8_t* out, int n, bool mirrored) {
    const bool cmyk = job->cinfo.out_color_space == JCS_CMYK;
    const unsigned flip = job->cinfo.saw_Adobe_marker ? 255u : 0u;
    if (!cmyk && !mirrored) {
        for (int i = 0; i < n; ++i, in += 4, out += SLOT) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        const uint8_t* s = in + 4 * (mirrored ? n - 1 - i : i);
        uint8_t* d = out + SLOT * i;
        if (cmyk) {
            const unsigned k = 255u - (s[3] ^ flip);
            d[0] = InkLeft(s[2] ^ flip, k);
            d[1] = InkLeft(s[1] ^ flip, k);
            d[2] = InkLeft(s[0] ^ flip, k);
        } else {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    }
}

bool Put(JpegJob* job, int x, int y, const uint8_t* slots, int n) {
    if (PutWorkSlots(job->width, job->height, x, y, slots, n, SLOT)) return true;
    job->write_failed = true;
    return false;
}

// The strip's source rows first..first+n-1 become a run of n pixels in each output row.
bool TurnStrip(JpegJob* job, int first, int n) {
    const int src_w = static_cast<int>(job->cinfo.output_width);
    const int src_h = static_cast<int>(job->cinfo.output_height);
    const int o = job->orientation;
    const bool x_rises = o == 5 || o == 8;  // x = sy; for 6 and 7, x = src_h - 1 - sy
    const int x0 = x_rises ? first : src_h - first - n;
    for (int sx = 0; sx < src_w; ++sx) {
        const int y = (o == 5 || o == 6) ? sx : src_w - 1 - sx;
        for (int k = 0; k < n; ++k) {
            const int r = x_rises ? k : n - 1 - k;
            std::memcpy(job->run + SLOT * k, job->strip + (static_cast<size_t>(r) * src_w + sx) * SLOT, SLOT);
        }
        if (!Put(job, x0, y, job->run, n)) return false;
    }
    return true;
}

int DecodeSteps(JpegJob* job) {
    if (setjmp(job->jump)) {
        // A row the decoder did not finish reads black, as one it never reached.
        if (job->in_place) std::memset(job->in_place, 0, static_cast<size_t>(SLOT) * static_cast<size_t>(job->width));
        // A picture whose coefficients do not fit the bound is refused, not shown black.
        const int code = job->err.msg_code;
        jpeg_destroy_decompress(&job->cinfo);
        if (job->write_failed) return -2;
        if (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE) return -1;
        return job->decoded_any ? 0 : -3;
    }
    const int expect_w = job->width, expect_h = job->height;
    StartReading(job);
    // The sizes were checked on the probe's reading; a file changed since is refused.
    if (job->width != expect_w || job->height != expect_h || job->width > static_cast<int>(MAX_SIDE) ||
        job->height > static_cast<int>(MAX_SIDE))
        ERREXIT(&job->cinfo, JERR_IMAGE_TOO_BIG);
    jpeg_decompress_struct& c = job->cinfo;
    const J_COLOR_SPACE space = c.jpeg_color_space;
    if (space != JCS_GRAYSCALE && space != JCS_YCbCr && space != JCS_RGB && space != JCS_CMYK && space != JCS_YCCK)
        ERREXIT(&c, JERR_CONVERSION_NOTIMPL);  // no colours to show: refused
    const int o = job->orientation;
    const bool cmyk = space == JCS_CMYK || space == JCS_YCCK;
    // An upright row (as stored, or only upside down) is decoded straight into the work file's
    // slots; the others come as BGRX to be turned, mirrored or inked.
    const bool straight = !cmyk && (o == 1 || o == 4);
    c.out_color_space = cmyk ? JCS_CMYK : straight ? JCS_EXT_BGR : JCS_EXT_BGRX;
    job->decoded_any = true;  // from here on a failure leaves a short picture, not a refusal
    jpeg_start_decompress(&c);
    if (c.output_components != (straight ? SLOT : 4)) ERREXIT(&c, JERR_CONVERSION_NOTIMPL);

    const int src_w = static_cast<int>(c.output_width), src_h = static_cast<int>(c.output_height);
    const bool upside_down = o == 3 || o == 4;
    int strip_filled = 0, strip_first = 0;
    while (static_cast<int>(c.output_scanline) < src_h) {
        const int sy = static_cast<int>(c.output_scanline);
        if (o < 5) {
            // Rows nobody reads are passed over by the library: a whole stretch of them is
            // not even transformed, a single one not turned into colours.
            int run = 0;
            while (sy + run < src_h && !WorkSlotsWanted(src_h, upside_down ? src_h - 1 - (sy + run) : sy + run)) ++run;
            if (run > 0) {
                if (jpeg_skip_scanlines(&c, static_cast<JDIMENSION>(run)) != static_cast<JDIMENSION>(run))
                    ERREXIT(&c, JERR_INPUT_EOF);
                continue;
            }
        }
        if (straight) {
            // Into the row's own place where it has one, else through the strip.
            const int y = upside_down ? src_h - 1 - sy : sy;
            uint8_t* place = WorkSlotsInPlace(src_h, y);
            job->in_place = place;
            JSAMPROW rows[1] = {place ? place : job->strip};
            if (jpeg_read_scanlines(&c, rows, 1) != 1) ERREXIT(&c, JERR_INPUT_EOF);
            job->in_place = nullptr;
            if (place) WorkSlotsDecoded(src_w, src_h, y, place, SLOT);
            else if (!Put(job, 0, y, job->strip, src_w)) ERREXIT(&c, JERR_FILE_WRITE);
            continue;
        }
        JSAMPROW rows[1] = {job->row};
        if (jpeg_read_scanlines(&c, rows, 1) != 1) ERREXIT(&c, JERR_INPUT_EOF);
        if (o < 5) {
            uint8_t* slots = job->strip;
            RowToSlots(job, job->row, slots, src_w, o == 2 || o == 3);
            const int y = upside_down ? src_h - 1 - sy : sy;
            if (!Put(job, 0, y, slots, src_w)) ERREXIT(&c, JERR_FILE_WRITE);
            continue;
        }
        RowToSlots(job, job->row, job->strip + static_cast<size_t>(strip_filled) * src_w * SLOT, src_w, false);
        if (++strip_filled == job->strip_rows || sy + 1 == src_h) {
            if (!TurnStrip(job, strip_first, strip_filled)) ERREXIT(&c, JERR_FILE_WRITE);
            strip_first += strip_filled;
            strip_filled = 0;
        }
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    return 0;
}

}  // namespace

int ExifOrientation(const uint8_t* data, unsigned size) {
    // "Exif\0\0", then a TIFF header, then IFD0: every offset is checked against the block.
    constexpr unsigned TIFF = 6;
    if (size < TIFF + 8 || std::memcmp(data, "Exif\0\0", 6) != 0) return 1;
    const uint8_t* t = data + TIFF;
    const unsigned n = size - TIFF;
    bool big;
    if (t[0] == 'I' && t[1] == 'I') big = false;
    else if (t[0] == 'M' && t[1] == 'M') big = true;
    else return 1;
    if (Get16(t + 2, big) != 42) return 1;
    const uint32_t ifd = Get32(t + 4, big);
    if (ifd > n - 2) return 1;
    const unsigned entries = Get16(t + ifd, big);
    for (unsigned i = 0; i < entries; ++i) {
        const uint64_t at = uint64_t(ifd) + 2 + 12ull * i;
        if (at + 12 > n) return 1;
        const uint8_t* e = t + at;
        if (Get16(e, big) != 0x0112) continue;
        const uint16_t type = Get16(e + 2, big);
        uint32_t value;
        if (type == 3) value = Get16(e + 8, big);        // SHORT, stored in the entry
        else if (type == 4) value = Get32(e + 8, big);   // LONG
        else return 1;
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}

int ReadJpegSize(int file, uint32_t* width, uint32_t* height) {
    auto* job = static_cast<JpegJob*>(std::calloc(1, sizeof(JpegJob)));
    if (!job) return -1;
    job->file = file;
    job->input = static_cast<uint8_t*>(std::malloc(INPUT_BYTES));
    int result = job->input ? SizeSteps(job) : -1;
    if (result == 0) {
        *width = static_cast<uint32_t>(job->width);
        *height = static_cast<uint32_t>(job->height);
    }
    std::free(job->input);
    std::free(job);
    return result;
}

int JpegRowOrder(int file) {
    auto* job = static_cast<JpegJob*>(std::calloc(1, sizeof(JpegJob)));
    if (!job) return 0;
    job->file = file;
    job->input = static_cast<uint8_t*>(std::malloc(INPUT_BYTES));
    const int o = job->input && SizeSteps(job) == 0 ? job->orientation : 5;
    std::free(job->input);
    std::free(job);
    // Upright and mirrored rows come from the top; upside-down ones from the bottom.
    return o <= 2 ? 1 : o <= 4 ? -1 : 0;
}

int DecodeJpeg(int file, int width, int height) {
    auto* job = static_cast<JpegJob*>(std::calloc(1, sizeof(JpegJob)));
    if (!job) return -1;
    job->file = file;
    job->width = width;
    job->height = height;
    // Source rows are as wide as the picture shown or as tall: room for the wider.
    const int side = width > height ? width : height;
    const size_t row_bytes = 4u * static_cast<size_t>(side);
    int strip_rows = static_cast<int>(STRIP_BYTES / row_bytes);
    job->strip_rows = strip_rows < 1 ? 1 : strip_rows > side ? side : strip_rows;
    job->input = static_cast<uint8_t*>(std::malloc(INPUT_BYTES));
    job->row = static_cast<uint8_t*>(std::calloc(row_bytes, 1));
    // Upright pictures use one row of the strip; turned ones the whole strip and a run.
    job->strip = static_cast<uint8_t*>(std::calloc(row_bytes, static_cast<size_t>(job->strip_rows)));
    job->run = static_cast<uint8_t*>(std::calloc(4u * static_cast<size_t>(job->strip_rows), 1));
    int result = -1;
    if (job->input && job->row && job->strip && job->run) result = DecodeSteps(job);
    std::free(job->input);
    std::free(job->row);
    std::free(job->strip);
    std::free(job->run);
    std::free(job);
    return result;
}
