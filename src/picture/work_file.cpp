#include "picture/work_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dos.h"

namespace {
constexpr int WORK_NAME_BYTES = 4096;
char work_name[WORK_NAME_BYTES];  // empty while there is no work file

struct WorkRows {
    long row_bytes = 0;
    int rows = 0;
    std::vector<int32_t> slot;    // each row's slot, -1 while it has none
    std::vector<uint8_t> wanted;  // empty: every row
    int32_t used = 0;             // slots given out
    // The first `capacity` slots in memory; the others, when the rows kept outgrow the memory,
    // in the work file `file` (slot capacity + k at row k), the newest gathered in `piece`
    // (slots piece_first onwards) until it is full.
    uint8_t* memory = nullptr;
    int32_t capacity = 0;
    int file = -1;
    uint8_t* piece = nullptr;
    int32_t piece_rows = 0, piece_first = 0, piece_count = 0;
    long position = 0;
    bool partial = false;
    bool failed = false;  // the work file did not take a write: the rows are not whole
};
WorkRows Work;
WorkFileTrouble Trouble;
uint32_t Serial = 0;

void FreeWorkRows() {
    ++Serial;
    std::free(Work.memory);
    std::free(Work.piece);
    const int file = Work.file;
    Work = WorkRows{};
    Work.slot.shrink_to_fit();
    if (file >= 0) DosCloseLater(file);  // the name is gone already: its space is freed off the way
}

long FileOffset(int32_t s) { return static_cast<long>(s - Work.capacity) * Work.row_bytes; }

bool WritePieceAt(const uint8_t* data, long bytes, long offset) {
    if (DosSeek(Work.file, offset, SEEK_SET) != offset) return false;
    while (bytes > 0) {
        const unsigned n = bytes > (1L << 30) ? 1u << 30 : static_cast<unsigned>(bytes);
        if (DosWrite(Work.file, data, n) != static_cast<int>(n)) {
            Trouble.failed = true;
            Trouble.error = DosLastError();
            return false;
        }
        data += n;
        bytes -= n;
    }
    return true;
}

bool FlushPiece() {
    if (Work.piece_count == 0) return !Work.failed;
    if (!WritePieceAt(Work.piece, Work.piece_count * Work.row_bytes, FileOffset(Work.piece_first))) Work.failed = true;
    Work.piece_first += Work.piece_count;
    Work.piece_count = 0;
    return !Work.failed;
}

long KeptRows() {
    if (Work.wanted.empty()) return Work.rows;
    long n = 0;
    for (uint8_t w : Work.wanted) n += w != 0;
    return n;
}

// Room for every row the plan keeps: in memory as far as WORK_MEMORY_BYTES goes, the rest in
// the work file. Fresh pages of a large block are the system's zero pages until written, so
// the rows a damaged file never reaches cost nothing.
bool MakeRoom() {
    const long kept = KeptRows();
    if (Work.file < 0 && kept > Work.capacity) {
        long fit = WORK_MEMORY_BYTES / Work.row_bytes;
        if (fit > kept) fit = kept;
        if (fit > Work.capacity) {
            auto* grown = static_cast<uint8_t*>(
                Work.memory ? std::realloc(Work.memory, static_cast<size_t>(fit * Work.row_bytes))
                            : std::calloc(static_cast<size_t>(fit), static_cast<size_t>(Work.row_bytes)));
            if (grown) {
                if (Work.memory)
                    std::memset(grown + Work.capacity * Work.row_bytes, 0,
                                static_cast<size_t>((fit - Work.capacity) * Work.row_bytes));
                Work.memory = grown;
                Work.capacity = static_cast<int32_t>(fit);
            }
        }
    }
    if (kept <= Work.capacity || Work.file >= 0) return true;
    // A work file the disk has no room for is refused before any of it is written.
    const long long need = static_cast<long long>(kept - Work.capacity) * Work.row_bytes, room = DosFreeSpace("");
    if (room >= 0 && need > room) {
        Trouble.no_room = true;
        Trouble.need = need;
        Trouble.room = room;
        return false;
    }
    Work.piece_rows = static_cast<int32_t>(WORK_PIECE_BYTES / Work.row_bytes);
    if (Work.piece_rows < 1) Work.piece_rows = 1;
    Work.piece = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(Work.piece_rows * Work.row_bytes)));
    Work.file = CreateWorkFile();
    if (Work.file < 0) {
        Trouble.failed = true;
        Trouble.error = DosLastError();
    }
    Work.piece_first = Work.used > Work.capacity ? Work.used : Work.capacity;
    Work.piece_count = 0;
    return Work.piece && Work.file >= 0;
}

// Where a slot's bytes are when they are in memory (or in the piece), else null.
uint8_t* SlotInMemory(int32_t s) {
    if (s < Work.capacity) return Work.memory + s * Work.row_bytes;
    if (s >= Work.piece_first && s < Work.piece_first + Work.piece_count)
        return Work.piece + (s - Work.piece_first) * Work.row_bytes;
    return nullptr;
}

// A new slot for row (zeroed unless it is to be written whole); -1 when the work file could not
// take the piece before it.
int32_t NewSlot(int row, bool whole) {
    const int32_t s = Work.used;
    if (s >= Work.capacity) {
        if (Work.file < 0) return -1;  // not reached: the room is made for every row kept
        if (Work.piece_count == Work.piece_rows && !FlushPiece()) return -1;
        if (!whole) std::memset(Work.piece + Work.piece_count * Work.row_bytes, 0, static_cast<size_t>(Work.row_bytes));
        ++Work.piece_count;
    }
    ++Work.used;
    Work.slot[static_cast<size_t>(row)] = s;
    return s;
}

}  // namespace

// In the current folder, under a temporary name of the run's own, created exclusively: a
// user's viro.bak (or anything else) is never truncated or deleted.
int CreateWorkFile() {
    if (work_name[0]) DosDeleteTemp(work_name);  // the file of an earlier picture, closed by now
    work_name[0] = '\0';
    int work = DosCreateTemp("", work_name, sizeof work_name);
    if (work < 0) work_name[0] = '\0';
    return work;
}

void RemoveWorkFile() {
    if (work_name[0]) DosDeleteTemp(work_name);
    work_name[0] = '\0';
    FreeWorkRows();
}

const char* WorkFileName() { return work_name; }

WorkFileTrouble LastWorkFileTrouble() { return Trouble; }

bool BeginWorkRows(int row_bytes, int rows, const uint8_t* wanted) {
    RemoveWorkFile();
    Trouble = WorkFileTrouble{};
    if (row_bytes <= 0 || rows <= 0) return false;
    ++Serial;
    Work.row_bytes = row_bytes;
    Work.rows = rows;
    Work.slot.assign(static_cast<size_t>(rows), -1);
    if (wanted) {
        Work.wanted.assign(wanted, wanted + rows);
        Work.partial = KeptRows() < rows;
        if (!Work.partial) Work.wanted.clear();
    }
    return MakeRoom();
}

uint32_t WorkRowsSerial() { return Serial; }

bool WorkRowWanted(int row) {
    if (row < 0 || row >= Work.rows) return false;
    return Work.wanted.empty() || Work.wanted[static_cast<size_t>(row)];
}

bool WorkRowsPartial() { return Work.partial; }

bool WantAllWorkRows() {
    Work.wanted.clear();
    Work.partial = false;
    return MakeRoom();
}

bool PutWorkRow(int row, int at, const uint8_t* data, int n) {
    if (Work.failed) return false;
    if (!WorkRowWanted(row)) return true;
    if (at < 0 || n <= 0 || at + static_cast<long>(n) > Work.row_bytes) return true;
    int32_t s = Work.slot[static_cast<size_t>(row)];
    if (s < 0 && (s = NewSlot(row, at == 0 && n == Work.row_bytes)) < 0) return false;
    if (uint8_t* m = SlotInMemory(s)) {
        std::memcpy(m + at, data, static_cast<size_t>(n));
        return true;
    }
    if (!WritePieceAt(data, n, FileOffset(s) + at)) Work.failed = true;
    return !Work.failed;
}

uint8_t* WorkRowInPlace(int row) {
    if (!WorkRowWanted(row) || Work.slot[static_cast<size_t>(row)] >= 0) return nullptr;
    const int32_t s = NewSlot(row, true);
    return s < 0 ? nullptr : SlotInMemory(s);
}

void GetWorkRow(int row, int at, uint8_t* data, int n) {
    if (n <= 0) return;
    std::memset(data, 0, static_cast<size_t>(n));
    if (row < 0 || row >= Work.rows || at < 0 || at + static_cast<long>(n) > Work.row_bytes) return;
    const int32_t s = Work.slot[static_cast<size_t>(row)];
    if (s < 0) return;
    if (const uint8_t* m = SlotInMemory(s)) {
        std::memcpy(data, m + at, static_cast<size_t>(n));
        return;
    }
    const long offset = FileOffset(s) + at;
    if (DosSeek(Work.file, offset, SEEK_SET) == offset) DosRead(Work.file, data, static_cast<unsigned>(n));
}

bool SettleWorkRows() { return Work.file < 0 ? !Work.failed : FlushPiece(); }

int ReadWorkRows(void* buffer, unsigned count) {
    auto* out = static_cast<uint8_t*>(buffer);
    const long size = WorkRowsSize();
    unsigned done = 0;
    while (done < count && Work.position < size) {
        const int row = static_cast<int>(Work.position / Work.row_bytes);
        const int at = static_cast<int>(Work.position % Work.row_bytes);
        long n = Work.row_bytes - at;
        if (n > static_cast<long>(count - done)) n = count - done;
        GetWorkRow(row, at, out + done, static_cast<int>(n));
        done += static_cast<unsigned>(n);
        Work.position += n;
    }
    return static_cast<int>(done);
}

long SeekWorkRows(long offset, int whence) {
    const long to = whence == SEEK_CUR ? Work.position + offset : whence == SEEK_END ? WorkRowsSize() + offset : offset;
    if (to < 0) return -1;
    Work.position = to;
    return to;
}

long WorkRowsSize() { return Work.row_bytes * Work.rows; }
