// Picture formats beside Targa, chosen by the file's first bytes and decoded into the work
// file as rows of slots, the picture's bottom row first: 3-byte blue, green, red slots, the
// pixel data of a 24-bit Targa of the same pixels, or 4-byte ones with a fourth byte of 0,
// the layout the run-length path leaves (for a reader that builds its rows up in place).
#pragma once
#include <cstdint>

struct DecodedFormat {
    const char* name;
    const uint8_t* signature;
    int signature_bytes;
    // The picture's width and height as shown (after any orientation): 0, or -1 when unreadable.
    int (*read_size)(int file, uint32_t* width, uint32_t* height);
    // Decodes the file into the work rows (the rows they want): 0 (rows a damaged file does
    // not reach are left unwritten and read black), -1 when its buffers cannot be had, -2 when
    // the work file could not be written, -3 when the file holds nothing it can show.
    int (*decode)(int file, int width, int height);
    int slot_bytes;  // 3 or 4
    // The order in which decode gives a whole row once each: 1 from the top row as shown, -1
    // from the bottom, 0 neither (turned or interlaced pictures).
    int (*row_order)(int file);
};

// The format whose signature opens the file, or nullptr (a Targa file, or too short to tell).
// The file is left at its start.
const DecodedFormat* SniffPicture(int file);

// Reads the size of a picture of that format into header as a 24-bit true-colour Targa's
// (sides beyond 65535 given as 65535): 0, or -1 when the file cannot be read as one.
struct TargaHeader;
int ReadDecodedHeader(const DecodedFormat* format, int file, TargaHeader* header);
// The file reader's open of ThePicture, whose file is of that format: decodes it into the
// work file and leaves the reader on it. 0, or -2 (the file is closed).
int OpenDecodedPicture(const DecodedFormat* format);

// The rows a batch rendering will read, asked of the renderer when a picture is decoded
// (height rows, row 0 the first in file order; wanted is zeroed, one byte a row): ROW_KEPT for
// a row read later, ROW_COUNTED for one whose pixels a count takes as it is decoded; the plan
// gives that count, or null. Without a plan every row is kept; a row the plan left out that is
// asked for after all has the picture decoded again, whole.
constexpr uint8_t ROW_KEPT = 1, ROW_COUNTED = 2;
// Each row marked ROW_COUNTED, whole, once, in file order or in its reverse (begin says which),
// while the picture is decoded; then whether every one was given. A decoder that cannot give
// them so keeps them instead, and the count is not begun.
struct RowCount {
    void (*begin)(bool file_order);
    void (*row)(int y, const uint8_t* slots, int width, int slot_bytes);
    void (*end)(bool whole);
};
using RowPlan = const RowCount* (*)(int height, uint8_t* wanted);
void SetDecodedRowPlan(RowPlan plan);
// The pixel fetch's check before it reads row y of a decoded picture: a row left out is
// decoded after all. Only called while some rows are left out.
void NeedDecodedRow(int y);
void EndDecodedPicture();  // the file kept for that closed (ClosePicture)

// Work-row writing shared by the decoders: n slots of slot_bytes of row y (0 is the top row
// as shown), from column x. False when the write failed; rows nobody reads are dropped.
bool PutWorkSlots(int width, int height, int x, int y, const uint8_t* slots, int n, int slot_bytes);
// Where row y (0 the top row) can be written whole in place, or null (see WorkRowInPlace).
uint8_t* WorkSlotsInPlace(int height, int y);
// Row y (0 the top row) decoded whole into slots by other means than PutWorkSlots (in place).
void WorkSlotsDecoded(int width, int height, int y, const uint8_t* slots, int slot_bytes);
// Reads them back (an interlaced picture is built up in place); missing bytes read 0.
void GetWorkSlots(int width, int height, int x, int y, uint8_t* slots, int n, int slot_bytes);
// Whether anything reads or counts row y (0 the top row as shown): a decoder may skip the others.
bool WorkSlotsWanted(int height, int y);
