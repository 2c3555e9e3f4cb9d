// Temporary weak definitions so that the tree links while subsystems are being built.
// Every subsystem's own strong definition replaces these; this file goes away when all are in.
#include <cstring>

#include "control/batch.h"
#include "control/go_command.h"
#include "control/interrupt.h"
#include "control/params.h"
#include "control/startup.h"
#include "display/pixel_access.h"
#include "display/video_modes.h"
#include "output/gif_writer.h"
#include "output/pcx_writer.h"
#include "output/pik_writer.h"
#include "palette/ega_shuffle.h"
#include "palette/palette_adjust.h"
#include "palette/palette_opt.h"
#include "palette/vga_dac.h"
#include "picture/board.h"
#include "picture/capture.h"
#include "picture/pixel_fetch.h"
#include "picture/preview.h"
#include "picture/rle.h"
#include "picture/targa.h"
#include "platform/card_hw.h"
#include "platform/frontend/png_dump.h"
#include "platform/frontend/window.h"
#include "platform/pcx_toolkit.h"
#include "render/error_diffusion.h"
#include "render/render_driver.h"
#include "render/view_geometry.h"
#include "ui/browser.h"
#include "ui/control_screen.h"
#include "ui/crop_spot.h"
#include "ui/input_loop.h"
#include "ui/output_name.h"

// Gives the program's shared functions and globals weak definitions, so that a reference to one
// links even when no subsystem supplies it. The linker prefers a strong definition of the same
// symbol and takes the weak one only in its absence. Function bodies here do next to nothing: they
// return a fixed result or leave their arguments alone, and many that open, read or write
// something return -1. A signature must match its header exactly, since a C++ function with other
// parameters is a separate overload that no strong definition would replace. A weak definition
// also satisfies the linker, which then won't pull a library member in just for that symbol;
// strong versions must be linked as objects.
#define W __attribute__((weak))

// picture input
W Picture ThePicture;
W uint8_t ColorMap[COLOR_MAP_BYTES];
// Rows 0 to 199 agree with the 200 that FrameLines starts with; change the two together.
W Rect FrameRect = {0, 0, 255, 199};
W int16_t PictureOpen = 0;
W int16_t PreviewMode = 0;
// -1 rather than 0, so the starting value can't be confused with a valid index or a cleared flag.
W int16_t PictureInBoard = -1;
W char PicturePath[PATHLENGTH + 1 + 4];
W int OpenPicture(const char*) { return -1; }
W int ProbePicture(const char*) { return -2; }
W int ReadTargaHeader(const char*, int*, TargaHeader*) { return -1; }
W int CheckTargaHeader(const TargaHeader&) { return -1; }
W int OpenTargaReader() { return -1; }
W int ClosePicture() { return 0; }
W int SetUpRle(int, int) { return -1; }
W void DecodeRle(uint8_t*, int) {}
W void ReleaseRle() {}
W int Decompress() { return -1; }
W PixelSource Source;
W uint16_t FetchPixel(int16_t, int16_t) { return 0; }
W uint32_t FetchFilePixel(int16_t, int16_t) { return 0; }
W void ReadNextPair() {}
W void RereadPairAt(int32_t) {}
W void SizeRowPair(int32_t) {}
W uint8_t* RowPairData() { return nullptr; }
W CaptureBoard Board;
// The text takes 5 of the 8 bytes with its terminator, so a longer extension may have at most 7
// characters.
W char BoardExtension[8] = ".ICB";
W char BoardLabel[16] = "      ICB";
W void BoardDefaults() {}
W int InitBoard() { return 0; }
W uint16_t ReadFramePixel(int16_t, int16_t) { return 0; }
W void WriteFramePixel(int16_t, int16_t, uint16_t) {}
W void InvertFramePixel(int16_t, int16_t) {}
W void FillFrame(uint16_t) {}
W void LiveVideo() {}
W void TriggerGrab() {}
W void Freeze() {}
W void ShutDownBoard() {}
W int LoadBoardFile(const char*) { return -1; }
W void ReadIcbVariable(const char*) {}
W void ReadIcbsetVariable(const char*) {}
W int16_t FrameLines = 200;
W int16_t PalLineSkip = 0;
W double StampFraction = 0.2;
W int StartCapture() { return 1; }
W int SetUpFrame() { return 0; }
W int AskOversize() { return 0; }
W void DrawPreview() {}

// engine
W Rect PictureRect, WholeRect, CropRect, SpotRect, ViewRect, SampleRect;
// 1.0 is neutral for multiplying and dividing; a zeroed double would turn products to 0 and be
// unusable as a divisor.
W double BaseScale = 1.0;
W double ViewScale = 1.0;
W void InitViewGeometry() {}
W void PictureRectToFrame() {}
W void ResetViewRect() {}
W void ResetSampleRect() {}
W void SpotFromCrop() {}
W void ResetCropRect() {}
W void ComputeWholeRect() {}
W void ComputePreviewScale() {}
W void PrepareView() {}
// Identity mapping: the coordinate comes back unchanged, whichever first argument is given.
W int16_t MapToPicture(int, int16_t v) { return v; }
W void ApplyBrightness(uint8_t*, uint8_t*, uint8_t*) {}
W ScreenRecord Screen;
// OptimizePalette ignores this result, so the -1 does not keep it from uploading its palette.
W int16_t SetDisplayMode() { return -1; }
W void WritePixel(int16_t, int16_t, uint16_t) {}
W uint16_t ReadPixel(int16_t, int16_t) { return 0; }
W void SelectBank(int) {}
// A namespace-scope const is internal by default, and weak needs external linkage, hence extern;
// the initialiser makes this a definition and not a mere declaration.
W extern const DisplayModeInfo DisplayModes[DISPLAY_MODES] = {};
W RenderCursorRecord RenderCursor;
W uint16_t PixelValueMap[256];
W int16_t RenderPicture() { return 0; }
W uint16_t ColorCache[32768];
W void ResetErrorRows() {}
W void AdvanceErrorRows() {}
W void ReduceCell(uint8_t, uint8_t, uint8_t, uint8_t*, int, int, int, int) {}
W uint8_t NearestColor(uint8_t, uint8_t, uint8_t, int) { return 0; }
// palette_opt.cpp defines the symbols from here to UploadPalette strongly, so linking it replaces
// them together and its tables never mix with these empty functions.
W uint8_t CurrentPalette[256][3];
W extern const uint8_t DefaultPalette[256][3] = {};
W ColorRecord ColorRecords[256];
W uint8_t PaletteMap[257];
W KeyEntry HueTable[256], SaturationTable[256], ValueTable[256];
W int OptimizePalette(int) { return 0; }
W int BuildEgaPalette() { return 0; }
W void BuildColorRecords(int) {}
// Writes none of its three outputs, so a caller that reads them must have set them beforehand.
W void RgbToHsv(int8_t, int8_t, int8_t, int16_t*, int16_t*, int16_t*) {}
W uint8_t EgaRegisterValue(int, int, int) { return 0; }
W int UploadPalette(int) { return 0; }
W int SetGrayPalette(int) { return 0; }
W int SetDefaultPalette() { return 0; }
// 0 is also what the full version returns when viro.dac cannot be opened; CurrentPalette stays as
// it was in both cases.
W int LoadSavedPalette() { return 0; }
W void SavePaletteWithPrompt() {}
W int16_t NegativeOn = 0;
W void BeginPaletteAdjustment() {}
W void AdjustPalette(int16_t, int16_t, int16_t) {}
W void RestorePalette() {}
W void NegatePalette() {}
W int16_t PaletteScreenActive = 0;
W void ShowPaletteBox() {}
W void OpenPaletteScreen() {}
W void PaletteScreenClick(int, int) {}
W void ResetPaletteMap() {}
W void ClosePaletteScreen() {}

// output
W void SaveScreenPik(char*) {}
W void SaveVideoMemoryPik(char*) {}
W int SaveGif(const char*) { return -1; }
W void SavePcx(const char*) {}
W uint8_t PcxPaletteBuffer[768];
W int PcxSetDisplay(int) { return 0; }
W int PcxGetDisplay() { return -6; }
W int PcxSaveWindow(const char*, int, int, int, int, int) { return -1; }
W int PcxGetPalette(uint8_t*) { return -1; }
W int PcxPutFilePalette(const char*, int, const uint8_t*) { return -1; }
W int PcxReadFilePalette(const char*, uint8_t*) { return -1; }
W int PcxShowFile(const char*, int, int) { return -1; }
W void PcxInstallPaletteHook(uint8_t*) {}
W void PcxRemovePaletteHook() {}
W void ShowLogo() {}

// control
W void RunBatch(int, char**) {}
W void ParseOptions(int, char**) {}
W void NormaliseRects() {}
W void OrderRect(Rect*) {}
W int WriteParameterFile() { return -1; }
W int ReadParameterFile() { return -1; }
W int16_t CheckInterrupt() { return 0; }
// Pairs with RestorePromptArea: SavePaletteWithPrompt calls one before its question and the other
// after the key. With both empty, nothing puts back what the question covered.
W void SavePromptArea() {}
W void RestorePromptArea() {}
W uint16_t BiosReadPixel(int16_t, int16_t) { return 0; }
W int GoCommand() { return -1; }

// control screen
W void PaintControlScreen() {}
W void ShowCrop() {}
W void ShowSpotMeter() {}
// Unlike the other bodies here it calls something: with no loop to run, control goes straight to
// Shutdown.
W void ControlLoop() { Shutdown(); }
W void DrawKeyboardPointer(int, int) {}
W int16_t SelectedPicture = -1;
W void ClearBrowserNames() {}
W void EditPath(int) {}
W void DrawPathField() {}
W void DrawPictureList() {}
W char OutputName[PATHLENGTH + 1 + 13];
W int16_t OutputNameValid = 0;
W void ShowOutputName() {}
// This 0 and the 1 of DirectoryWritable both give the go-ahead, as the two names ask opposite
// questions.
W int FloppyNotReady(const char*) { return 0; }
W int DirectoryWritable(const char*) { return 1; }
W void TakeOutputDir(const char*) {}
W void StartOutputName() {}

// window front end
W bool WindowAvailable() { return false; }
W bool WindowOpen() { return false; }
W bool WindowPump() { return false; }
W void WindowClose() {}
W void WindowTone(unsigned, unsigned) {}
W bool WriteScreenPng(const char*) { return false; }
W bool WriteCardPng(const char*) { return false; }
W void RenderTextScreen(unsigned char*, bool) {}
