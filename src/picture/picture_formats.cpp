#include "picture/picture_formats.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "picture/jpeg_reader.h"
#include "picture/pixel_fetch.h"
#include "picture/png_reader.h"
#include "picture/rle.h"
#include "picture/targa.h"
#include "picture/work_file.h"
#include "platform/dos.h"

namespace {

constexpr uint8_t PNG_SIGNATURE[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint8_t JPEG_SIGNATURE[] = {0xFF, 0xD8, 0xFF};

// A new format is one more row here and a reader beside png_reader and jpeg_reader.
constexpr DecodedFormat DECODED_FORMATS[] = {
    {"PNG", PNG_SIGNATURE, sizeof PNG_SIGNATURE, ReadPngSize, DecodePng, PNG_SLOT_BYTES, PngRowOrder},
    {"JPEG", JPEG_SIGNATURE, sizeof JPEG_SIGNATURE, ReadJpegSize, DecodeJpeg, JPEG_SLOT_BYTES, JpegRowOrder},
};
constexpr int LONGEST_SIGNATURE = 8;

RowPlan Plan = nullptr;
// While the plan has left rows out: the format and the picture's file, to decode them after all.
const DecodedFormat* Planned = nullptr;
int PlannedFile = -1;
// While the picture is first decoded: the plan's count, and its rows (file order) still to be
// given it (1) or given (2).
const RowCount* Counting = nullptr;
std::vector<uint8_t> CountedRows;
int CountedLeft = 0;

// The rows the plan counts, and not keeps, when the decoder gives them in an order; else they
// are kept as any other row.
void BeginCounting(const RowCount* count, int order, std::vector<uint8_t>& wanted) {
    CountedRows.assign(wanted.size(), 0);
    CountedLeft = 0;
    for (size_t y = 0; y < wanted.size(); ++y) {
        if (wanted[y] & ROW_COUNTED) {
            if (count && order != 0) {
                CountedRows[y] = 1;
                ++CountedLeft;
            } else {
                wanted[y] |= ROW_KEPT;
            }
        }
        wanted[y] &= ROW_KEPT;
    }
    Counting = count && order != 0 ? count : nullptr;
    if (Counting) Counting->begin(order < 0);  // from the bottom row shown: file order
}

void EndCounting(bool decoded) {
    const RowCount* count = Counting;
    Counting = nullptr;
    CountedRows.clear();
    CountedRows.shrink_to_fit();
    if (count) count->end(decoded && CountedLeft == 0);
}

// What a failed decode tells beyond the period's one refusal; true when the work file failed.
bool NoteDecodeFailure(int result) {
    PictureTroubleNote& why = PictureTroubleSeen;
    const WorkFileTrouble work = LastWorkFileTrouble();
    if (result == -2 && (work.no_room || work.failed)) {
        why.what = work.no_room ? PictureTrouble::WORK_FILE_SPACE : PictureTrouble::WORK_FILE_WRITE;
        why.error = work.error;
        why.need = work.need;
        why.room = work.room;
        return true;
    }
    if (result == -1 || result == -2) why.what = PictureTrouble::NO_MEMORY;
    return false;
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
    PictureTroubleSeen.width = width;  // the header below holds at most 65535 of each
    PictureTroubleSeen.height = height;
    header->image_type = TARGA_TRUE_COLOR;
    header->pixel_depth = 24;
    header->width = static_cast<uint16_t>(width > 65535 ? 65535 : width);
    header->height = static_cast<uint16_t>(height > 65535 ? 65535 : height);
    return 0;
}

void SetDecodedRowPlan(RowPlan plan) { Plan = plan; }

int OpenDecodedPicture(const DecodedFormat* format) {
    Picture& p = ThePicture;
    EndDecodedPicture();
    const int width = p.header.width, height = p.header.height;
    p.max_x = static_cast<int16_t>(width - 1);
    p.max_y = static_cast<int16_t>(height - 1);
    // The work rows' form: a 24-bit Targa's pixel data, or the run-length path's 4-byte
    // slots. The pair has room for 4-byte slots either way, as a Targa's has.
    const int slot = format->slot_bytes == 3 ? 3 : 4;
    p.header.pixel_depth = static_cast<uint8_t>(8 * slot);
    p.bytes_per_pixel = static_cast<int16_t>(slot);
    SizeRowPair(8 * width);
    Source.pair_pixels = 2 * width;
    Source.pair_bytes = 2 * width * p.bytes_per_pixel;
    Source.first_row = 0;
    Source.last_row = 1;
    Source.data_start = 0;

    std::vector<uint8_t> wanted;
    if (Plan) {
        wanted.assign(static_cast<size_t>(height), 0);
        const RowCount* count = Plan(height, wanted.data());
        BeginCounting(count, count ? format->row_order(p.file) : 0, wanted);
    }
    int result = BeginWorkRows(width * slot, height, Plan ? wanted.data() : nullptr) ? 0 : -2;
    if (result == 0) result = format->decode(p.file, width, height);
    if (result == 0 && !SettleWorkRows()) result = -2;
    EndCounting(result == 0);
    if (result != 0) {
        const bool work_file = NoteDecodeFailure(result);
        DosClose(p.file);
        p.file = -1;
        RemoveWorkFile();
        if (work_file) ShowWorkFileError();  // the period's words, as the run-length path has them
        return -2;
    }
    // While some rows are left out the picture's file stays open, to decode them after all.
    if (WorkRowsPartial()) {
        Planned = format;
        PlannedFile = p.file;
    } else {
        DosClose(p.file);
    }
    DecodedRowsPartial = WorkRowsPartial();
    p.file = WORK_ROWS_HANDLE;
    SeekWorkRows(0, SEEK_SET);
    ReadNextPair();
    Source.first_row = 0;
    Source.last_row = 1;
    return 0;
}

void NeedDecodedRow(int y) {
    if (WorkRowWanted(y) || !Planned) return;
    const Picture& p = ThePicture;
    // Every row now; those kept already are written again as they were. A failure leaves the
    // rows not reached black, as a damaged file does.
    if (WantAllWorkRows()) {
        Planned->decode(PlannedFile, p.header.width, p.header.height);
        SettleWorkRows();
    }
    EndDecodedPicture();
}

void EndDecodedPicture() {
    if (PlannedFile >= 0) DosClose(PlannedFile);
    PlannedFile = -1;
    Planned = nullptr;
    DecodedRowsPartial = false;
}

// Row 0 of the work rows is the bottom row, as a Targa with its origin at the bottom holds it.
bool PutWorkSlots(int width, int height, int x, int y, const uint8_t* slots, int n, int slot_bytes) {
    if (Counting && x == 0 && n == width) WorkSlotsDecoded(width, height, y, slots, slot_bytes);
    return PutWorkRow(height - 1 - y, x * slot_bytes, slots, n * slot_bytes);
}

void GetWorkSlots(int width, int height, int x, int y, uint8_t* slots, int n, int slot_bytes) {
    GetWorkRow(height - 1 - y, x * slot_bytes, slots, n * slot_bytes);
}

uint8_t* WorkSlotsInPlace(int height, int y) { return WorkRowInPlace(height - 1 - y); }

void WorkSlotsDecoded(int width, int height, int y, const uint8_t* slots, int slot_bytes) {
    const int row = height - 1 - y;
    if (!Counting || row < 0 || row >= static_cast<int>(CountedRows.size())) return;
    uint8_t& state = CountedRows[static_cast<size_t>(row)];
    if (state != 1) return;
    state = 2;
    --CountedLeft;
    Counting->row(row, slots, width, slot_bytes);
}

bool WorkSlotsWanted(int height, int y) {
    const int row = height - 1 - y;
    if (WorkRowWanted(row)) return true;
    return Counting && row >= 0 && row < static_cast<int>(CountedRows.size()) &&
           CountedRows[static_cast<size_t>(row)] != 0;
}
