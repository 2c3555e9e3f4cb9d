// The PCX toolkit of the virtual PC: display types, saving a screen window as a ZSoft PCX
// file, reading and writing palettes, and showing a PCX picture.
// Palettes in the toolkit's buffers are 256 entries of red, green, blue, 8 bits each.
#pragma once
#include <cstdint>

// Results of the toolkit's operations.
enum : int {
    PCX_OK = 0,
    PCX_ERR_FILE = -1,     // the file cannot be created or opened
    PCX_ERR_FORMAT = -2,   // not a PCX file this toolkit reads, or no palette of that kind in it
    PCX_ERR_TYPE = -3,     // the display type has no such palette, or the type number is unknown
    PCX_ERR_WINDOW = -4,   // an empty or impossible window
    PCX_ERR_NODISPLAY = -6 // no display type selected yet
};

constexpr int PCX_DISPLAY_TYPES = 22;
constexpr int PCX_HEADER_BYTES = 128;
constexpr int PCX_HEADER_PALETTE = 16;      // offset of the 16-entry colour map in the header
constexpr int PCX_VGA_PALETTE_BYTES = 769;  // 0Ch and 256 entries at the end of the file

// What a display type means for a PCX file: the screen it stands for and the pixel storage.
struct PcxDisplayInfo {
    int16_t width, height;    // screen resolution, written into the header
    uint8_t bits, planes;     // bits per pixel per plane, planes
    int16_t colors;
    const char* name;
};
//  type   width height bits planes colours  name
inline constexpr PcxDisplayInfo PcxDisplays[PCX_DISPLAY_TYPES] = {
    {320, 200, 2, 1, 4,   "CGA 320 x 200, 4 colours"},
    {640, 200, 1, 1, 2,   "CGA 640 x 200, 2 colours"},
    {320, 200, 1, 4, 16,  "EGA 320 x 200, 16 colours"},
    {640, 200, 1, 4, 16,  "EGA 640 x 200, 16 colours"},
    {640, 350, 1, 1, 2,   "EGA 640 x 350, monochrome"},
    {640, 350, 1, 4, 16,  "EGA 640 x 350, 16 colours"},
    {640, 480, 1, 1, 2,   "VGA 640 x 480, 2 colours"},
    {640, 480, 1, 4, 16,  "VGA 640 x 480, 16 colours"},
    {320, 200, 8, 1, 256, "VGA 320 x 200, 256 colours"},
    {720, 348, 1, 1, 2,   "Hercules 720 x 348, 2 colours"},
    {800, 600, 1, 4, 16,  "Tseng 800 x 600, 16 colours"},
    {640, 350, 8, 1, 256, "Tseng 640 x 350, 256 colours"},
    {640, 480, 8, 1, 256, "Tseng 640 x 480, 256 colours"},
    {800, 600, 8, 1, 256, "Tseng 800 x 600, 256 colours"},
    {800, 600, 1, 4, 16,  "Paradise 800 x 600, 16 colours"},
    {640, 350, 8, 1, 256, "Paradise 640 x 350, 256 colours"},
    {640, 400, 8, 1, 256, "Paradise 640 x 400, 256 colours"},
    {640, 480, 8, 1, 256, "Paradise 640 x 480, 256 colours"},
    {800, 600, 1, 4, 16,  "Video7 800 x 600, 16 colours"},
    {640, 400, 8, 1, 256, "Video7 640 x 400, 256 colours"},
    {640, 480, 8, 1, 256, "Video7 640 x 480, 256 colours"},
    {800, 600, 8, 1, 256, "Video7 800 x 600, 256 colours"},
};

int PcxSetDisplay(int type);        // select the toolkit's display type 0..21
int PcxGetDisplay();                // current type, or -6 when none is set
int PcxSaveWindow(const char* file, int left, int top, int right, int bottom, int page);  // 0 or -1
int PcxGetPalette(uint8_t* buffer);                  // the adapter palette into buffer (768 bytes)
int PcxPutFilePalette(const char* file, int type, const uint8_t* buffer);  // colour map of a file
int PcxReadFilePalette(const char* file, uint8_t* buffer);  // a file's palette; 0 or negative
int PcxSetPalette(const uint8_t* buffer);                   // load buffer into the adapter
int PcxShowFile(const char* file, int x, int y);             // display at a position; 0 or negative
void PcxInstallPaletteHook(uint8_t* buffer);  // 768-byte buffer kept up to date with the palette
void PcxRemovePaletteHook();
extern uint8_t PcxPaletteBuffer[768];
void PcxReset();  // no display type, no hook, the hook's buffer zero: as the program starts

// The header fields of a PCX file, as the reader checks them.
struct PcxHeader {
    uint8_t manufacturer, version, encoding, bits;
    int16_t xmin, ymin, xmax, ymax;
    int16_t hres, vres;
    uint8_t palette[48];
    uint8_t planes;
    uint16_t bytes_per_line;
    uint16_t palette_info;
};
int PcxReadHeader(const char* file, PcxHeader* header);  // 0, or -1 / -2
