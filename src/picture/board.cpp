#include "picture/board.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "picture/picture_formats.h"
#include "picture/targa.h"
#include "platform/card_hw.h"
#include "platform/dos.h"
#include "platform/little_endian.h"

namespace {
constexpr CaptureBoard BOARD_AT_START = {0x3A8, 0xA000, 0xCF, 0xF3, 0x46, 0, 0, 0, 1};
constexpr char EXTENSION_AT_START[8] = ".ICB", LABEL_AT_START[16] = "      ICB";
}  // namespace

CaptureBoard Board = BOARD_AT_START;
char BoardExtension[8] = ".ICB";
char BoardLabel[16] = "      ICB";

namespace {

constexpr int BANK_LOW_ROWS = 3;   // frame rows 0-127
constexpr int BANK_HIGH_ROWS = 2;  // frame rows 128-255
constexpr int STAGING_BYTES = 32768;

uint8_t Staging[STAGING_BYTES];       // the loader's chunk buffer; keeps old bytes on a short read
uint16_t BoardColorTable[256];        // the colour-mapped loader's table

void WriteControl() { CardOut(static_cast<uint16_t>(Board.base_port + CARD_CONTROL_PORT), Board.control); }

void SelectBank(int bank) {
    Board.control = static_cast<uint8_t>((Board.control & ~3) | bank);
    WriteControl();
}

int BankOf(int16_t y) { return y < 128 ? BANK_LOW_ROWS : BANK_HIGH_ROWS; }

// Window offsets are 16-bit: rows repeat every 128 and columns past 255 run into the next row,
// so every access stays inside the frame memory.
uint16_t WindowOffset(int32_t y, int32_t x) { return static_cast<uint16_t>((y & 127) * 512 + 2 * x); }

void SetIndexed(int index, int value) {
    const uint16_t v = static_cast<uint16_t>(value);
    CardOut(static_cast<uint16_t>(Board.base_port + CARD_REGISTER_INDEX_PORT), static_cast<uint8_t>(index));
    const uint16_t data_port = (v & 0x100) ? CARD_DATA_HIGH_PORT : CARD_DATA_PORT;
    CardOut(static_cast<uint16_t>(Board.base_port + data_port), static_cast<uint8_t>(v & 0xFF));
}

// A number after an ICBSET letter: blanks, tabs and dashes, then digits, read as a 16-bit int.
bool StartsNumber(char c) { return c == ' ' || c == '\t' || c == '-' || (c >= '0' && c <= '9'); }

int16_t ReadNumber(const char*& s) {
    const char* start = s;
    while (*s == ' ' || *s == '\t' || *s == '-') ++s;
    const char* digits = s;
    while (*s >= '0' && *s <= '9') ++s;
    // The text is read as a decimal integer would be: blanks, then one optional sign,
    // then the digits must follow at once.
    const char* t = start;
    while (*t == ' ' || *t == '\t') ++t;
    bool negative = false;
    if (*t == '-') {
        negative = true;
        ++t;
    }
    if (t != digits) return 0;
    uint16_t v = 0;
    for (; t < s; ++t) v = static_cast<uint16_t>(v * 10 + (*t - '0'));
    return static_cast<int16_t>(negative ? -v : v);
}

void ReadField8(int handle, uint8_t* field) {
    *field = 0;
    DosRead(handle, field, 1);
}
void ReadField16(int handle, uint16_t* field) {
    uint8_t b[2] = {0, 0};
    DosRead(handle, b, 2);
    *field = Get16(b);
}

uint16_t StagedWord(int32_t i) { return Get16(Staging + 2 * i); }

void LoadTrueColor(int file, const TargaHeader& h) {
    const int32_t width = h.width;
    const int32_t rows_per_chunk = 16384 / width;
    const int32_t chunk = rows_per_chunk * width * 2;
    const int32_t rows = h.height < 200 ? h.height : 200;  // rows beyond the frame are not loaded
    SelectBank(BANK_LOW_ROWS);
    int32_t r = 0;
    while (r < rows) {
        DosRead(file, Staging, static_cast<unsigned>(chunk));
        for (int32_t k = 0; k < rows_per_chunk && r < rows; ++k, ++r) {
            if (r == 128) SelectBank(BANK_HIGH_ROWS);
            for (int32_t x = 0; x < width; ++x)
                CardWindowWrite(Board.window_segment, WindowOffset(r, x), StagedWord(k * width + x));
        }
    }
}

void LoadColorMapped(int file, const TargaHeader& h) {
    // Entries that would fall past the 256-entry table are read and dropped.
    const int first = h.color_map_first & 0xFF;
    for (int32_t e = 0; e < h.color_map_length; ++e) {
        uint8_t b[2] = {0, 0};
        DosRead(file, b, 2);
        if (first + e < 256) BoardColorTable[first + e] = Get16(b);
    }
    const int32_t width = h.width;
    const int32_t rows_per_chunk = 16384 / width;
    const int32_t chunk = rows_per_chunk * width;
    SelectBank(BANK_LOW_ROWS);
    bool high = false;
    int32_t row = 0;
    while (row < h.height) {
        DosRead(file, Staging, static_cast<unsigned>(chunk));
        for (int32_t k = 0; k < rows_per_chunk && row < h.height; ++k, ++row) {
            const int32_t y = h.y_origin + row;
            if (!high && y >= 128) {
                SelectBank(BANK_HIGH_ROWS);
                high = true;
            }
            for (int32_t x = 0; x < width; ++x) {
                uint16_t value = BoardColorTable[Staging[k * width + x]];
                CardWindowWrite(Board.window_segment, WindowOffset(y, h.x_origin + x), value);
            }
        }
    }
}

}  // namespace

void BoardDefaults() {
    FrameRect = {0, 0, 255, 199};
    CopyText(BoardExtension, ".ICB", sizeof BoardExtension);
    CopyText(BoardLabel, "      ICB", sizeof BoardLabel);
}

void ReadIcbVariable(const char* text) {
    if (!text) return;
    const char* s = text;
    for (int group = 0; group < 3; ++group) {
        int v = 0;
        for (int bit = 3; bit >= 0; --bit) {
            while (*s == ' ' || *s == '\t') ++s;
            if (*s == '\0') return;  // ends inside a group: the rest keep their defaults
            if (*s != 'I' && *s != 'i') v |= 1 << bit;
            ++s;
        }
        if (group == 1) Board.base_port = static_cast<uint16_t>(0x208 + 0x20 * v);
        if (group == 2) Board.window_segment = static_cast<uint16_t>(v * 0x1000);
    }
}

void ReadIcbsetVariable(const char* text) {
    if (!text) return;
    const char* s = text;
    while (*s) {
        char letter = *s++;
        if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
        bool has_number = StartsNumber(*s);
        switch (letter) {
        case 'C':
        case 'H':
        case 'S': {
            if (!has_number) break;
            int n = ReadNumber(s);
            if (n < 0 || n > 100) break;
            if (letter == 'C') Board.cv = static_cast<uint8_t>((Board.cv & 0x80) | (n * 127 / 100));
            if (letter == 'H') Board.hs = static_cast<uint8_t>((Board.hs & 0xE0) | (n * 31 / 100));
            if (letter == 'S') Board.hs = static_cast<uint8_t>((Board.hs & 0x1F) | (n * 7 / 100) << 5);
            break;
        }
        case 'V': Board.cv |= 0x80; break;
        case 'G': Board.control_bit7 = 1; break;
        case 'I': Board.mode = has_number ? static_cast<uint16_t>(ReadNumber(s)) : 0; break;
        case 'N': Board.mode = has_number ? static_cast<uint16_t>(ReadNumber(s)) : 2; break;
        case 'X': if (has_number) Board.x_offset = ReadNumber(s); break;
        case 'Y': if (has_number) Board.y_offset = ReadNumber(s); break;
        default: break;  // not a letter of the set: skipped
        }
    }
}

int InitBoard() {
    Board.base_port = 0x3A8;
    Board.window_segment = 0xA000;
    ReadIcbVariable(std::getenv("ICB"));
    Board.x_offset = 0;
    Board.y_offset = 0;
    Board.mode = 0;
    Board.control_bit7 = 1;
    Board.cv = 0x46;
    Board.hs = 0xF3;
    ReadIcbsetVariable(std::getenv("ICBSET"));

    Board.control = static_cast<uint8_t>(Board.control_bit7 * 128 + 0x4F);
    WriteControl();

    const int X = Board.x_offset, Y = Board.y_offset;
    const int registers[][2] = {
        {20, Board.mode & 3},
        {18, 0},       {19, 3},
        {2, 40 - Y},   {3, 240 - Y},
        {0, X + 88},   {1, X + 344},
        {16, X + 88},  {17, X + 344},
        {4, 0},        {5, 1},        {6, 240 - Y},  {7, 241 - Y},
        {8, 0},        {9, 2},        {10, 4},       {11, 260},
        {12, 352},     {13, 354},     {14, 4},       {15, 260},
    };
    for (const auto& r : registers) SetIndexed(r[0], r[1]);

    // The period code set the bit fields between the two writes; both carry the final byte.
    CardOut(static_cast<uint16_t>(Board.base_port + CARD_HS_PORT), Board.hs);
    CardOut(static_cast<uint16_t>(Board.base_port + CARD_HS_PORT), Board.hs);
    CardOut(static_cast<uint16_t>(Board.base_port + CARD_CV_PORT), Board.cv);
    CardOut(static_cast<uint16_t>(Board.base_port + CARD_CV_PORT), Board.cv);
    return 0;
}

uint16_t ReadFramePixel(int16_t x, int16_t y) {
    SelectBank(BankOf(y));
    return CardWindowRead(Board.window_segment, WindowOffset(y, x));
}

void WriteFramePixel(int16_t x, int16_t y, uint16_t value) {
    SelectBank(BankOf(y));
    CardWindowWrite(Board.window_segment, WindowOffset(y, x), value);
}

void InvertFramePixel(int16_t x, int16_t y) {
    SelectBank(BankOf(y));
    uint16_t offset = WindowOffset(y, x);
    CardWindowWrite(Board.window_segment, offset, static_cast<uint16_t>(~CardWindowRead(Board.window_segment, offset)));
}

void FillFrame(uint16_t value) {
    for (int bank : {BANK_LOW_ROWS, BANK_HIGH_ROWS}) {
        SelectBank(bank);
        for (uint32_t offset = 0; offset < 65536; offset += 2)
            CardWindowWrite(Board.window_segment, static_cast<uint16_t>(offset), value);
    }
}

void LiveVideo() {
    Board.control = static_cast<uint8_t>((Board.control & ~0x0C) | 0x08);
    WriteControl();
}

void TriggerGrab() {
    CardOut(static_cast<uint16_t>(Board.base_port + CARD_TRIGGER_PORT), 0);
    // The card's settling time is a busy loop of 4000 passes; volatile keeps it.
    volatile int pass = 0;
    while (pass < 4000) pass = pass + 1;
}

void Freeze() {
    Board.control = static_cast<uint8_t>(Board.control | 0x0C);
    WriteControl();
}

void ShutDownBoard() {
    Board.control = static_cast<uint8_t>(Board.control & ~0x33);
    WriteControl();
}

int LoadBoardFile(const char* name) {
    std::string path = name ? name : "";
    const bool dotless = path.find('.') == std::string::npos;
    int file = DosOpen((dotless ? path + ".icb" : path).c_str(), DOS_READ);
    if (file < 0) file = DosOpen((dotless ? path + ".vda" : path).c_str(), DOS_READ);
    if (file < 0) return -1;
    // A PNG or JPEG is a 24-bit true-colour picture, which the card takes no more than such a Targa.
    if (SniffPicture(file)) {
        DosClose(file);
        return -2;
    }

    TargaHeader h;
    DosSeek(file, 0, SEEK_SET);
    ReadField8(file, &h.id_length);
    ReadField8(file, &h.color_map_type);
    ReadField8(file, &h.image_type);
    ReadField16(file, &h.color_map_first);
    h.color_map_first &= 0xFF;
    ReadField16(file, &h.color_map_length);
    ReadField8(file, &h.color_map_entry_bits);
    ReadField16(file, &h.x_origin);
    ReadField16(file, &h.y_origin);
    ReadField16(file, &h.width);
    ReadField16(file, &h.height);
    ReadField8(file, &h.pixel_depth);
    ReadField8(file, &h.descriptor);
    DosSeek(file, TARGA_HEADER_BYTES + h.id_length, SEEK_SET);

    const bool true_color = h.color_map_type == 0 && h.image_type == TARGA_TRUE_COLOR && h.descriptor <= 1 &&
                            (h.pixel_depth == 16 || h.pixel_depth == 15);
    const bool mapped =
        h.color_map_type == 1 && h.image_type == TARGA_MAPPED && h.descriptor == 0 && h.pixel_depth == 8;
    // A width of 0, or one that leaves no whole row in a chunk, cannot be staged.
    if ((!true_color && !mapped) || h.width == 0 || h.width > 16384) {
        DosClose(file);
        return -2;
    }
    if (true_color || h.color_map_length == 0) {
        LoadTrueColor(file, h);  // a colour-mapped header with no map is loaded as true colour
    } else {
        LoadColorMapped(file, h);
    }
    DosClose(file);
    return 0;
}

void ResetBoard() {
    Board = BOARD_AT_START;
    std::memcpy(BoardExtension, EXTENSION_AT_START, sizeof BoardExtension);
    std::memcpy(BoardLabel, LABEL_AT_START, sizeof BoardLabel);
    std::memset(Staging, 0, sizeof Staging);  // a short read keeps what was there
    std::memset(BoardColorTable, 0, sizeof BoardColorTable);
}
