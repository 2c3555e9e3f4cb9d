// The work file: a decompressed or decoded copy of the open picture, read like an
// uncompressed Targa's pixels. One at a time; removed when the picture is closed and at every
// end of the program. It is a temporary of the run's own, so no file of the user's is touched.
#pragma once
#include <cstdint>

int CreateWorkFile();     // a DOS handle open for reading and writing on an empty work file, or -1
void RemoveWorkFile();    // deletes the work file (and ends the work rows below)
const char* WorkFileName();  // the work file's name while there is one, else ""

// The rows of a decoded picture (PNG, JPEG). They read as one file of `rows` rows of
// `row_bytes`, row 0 first, through the handle WORK_ROWS_HANDLE; a row never written reads as
// zeros. Only the rows the plan wants are kept, each where it is first written: in memory while
// they fit WORK_MEMORY_BYTES, the rest in the work file, written a large piece at a time.
constexpr int WORK_ROWS_HANDLE = 0x7FFF0000;
constexpr long WORK_MEMORY_BYTES = 8L << 20;
constexpr int WORK_PIECE_BYTES = 1 << 20;

// wanted: one byte a row, non-zero for a row to keep; null keeps them all. False when neither
// the memory nor the work file can be had.
bool BeginWorkRows(int row_bytes, int rows, const uint8_t* wanted);
bool WorkRowWanted(int row);
// Changes whenever the work rows are begun or ended: what was drawn from them knows by it
// whether they are still the same picture's.
uint32_t WorkRowsSerial();
bool WorkRowsPartial();  // some rows were left out by the plan
// Keeps every row from now on (a row left out turned out to be needed).
bool WantAllWorkRows();
// n bytes of row `row` from byte `at`: false when the work file could not take them. Rows the
// plan does not want are dropped.
bool PutWorkRow(int row, int at, const uint8_t* data, int n);
// Where a new row wanted whole can be written in place: null when the plan does not want it,
// it is kept already, or the work file could not take the piece before it (PutWorkRow then
// says so). The row must be written whole before anything reads it.
uint8_t* WorkRowInPlace(int row);
void GetWorkRow(int row, int at, uint8_t* data, int n);  // missing bytes read 0
bool SettleWorkRows();  // everything written out: false when the work file could not take it
// Why the work rows last failed: a work file larger than the room left on its disk (refused
// before any of it is written), or one the disk would not take (the system's error number).
struct WorkFileTrouble {
    bool no_room = false, failed = false;
    int error = 0;
    long long need = 0, room = 0;
};
WorkFileTrouble LastWorkFileTrouble();

// The rows as a file, for the pixel fetch.
int ReadWorkRows(void* buffer, unsigned count);
long SeekWorkRows(long offset, int whence);
long WorkRowsSize();
