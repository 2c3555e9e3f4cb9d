#include "control/program_state.h"

#include <cstring>

#include "control/interrupt.h"
#include "control/params.h"
#include "control/settings.h"
#include "control/startup.h"
#include "display/prompt_area.h"
#include "display/video_modes.h"
#include "output/output_guard.h"
#include "palette/palette_adjust.h"
#include "palette/palette_opt.h"
#include "palette/vga_dac.h"
#include "picture/board.h"
#include "picture/capture.h"
#include "picture/picture_formats.h"
#include "picture/pixel_fetch.h"
#include "picture/rle.h"
#include "picture/targa.h"
#include "platform/bios.h"
#include "platform/card_hw.h"
#include "platform/pcx_toolkit.h"
#include "platform/video.h"
#include "render/error_diffusion.h"
#include "render/render_driver.h"
#include "render/view_geometry.h"
#include "ui/browser.h"
#include "ui/crop_spot.h"
#include "ui/output_name.h"

namespace {

template <typename T>
void Zero(T& object) {
    std::memset(&object, 0, sizeof object);
}

}  // namespace

void ResetProgramState() {
    // The virtual PC.
    VideoInit();
    PortLogClear();
    Zero(Card);
    CardPortLogClear();
    BiosRestart();
    PcxReset();

    InitSettings();
    BuildSquareTable();
    ExitStatus = EXIT_OK;
    ForgetParameterFile();
    ClearBatchAbort();

    // The picture.
    if (PictureOpen) ClosePicture();
    SetDecodedRowPlan(nullptr);
    ResetPixelFetch();
    ReleaseRle();
    ResetBoard();
    NoteBoardPictureFile(nullptr);
    PictureInBoard = ON;
    PreviewMode = OFF;
    SelectedPicture = NO_PICTURE;
    Zero(PicturePath);
    Zero(ColorMap);
    PictureTroubleSeen = PictureTroubleNote{};
    FrameRect = {0, 0, 255, 199};
    PalLineSkip = 0;
    StampFraction = 0.2;

    // The view, the screen and the rendering.
    PictureRect = WholeRect = CropRect = SpotRect = ViewRect = SampleRect = Rect{};
    BaseScale = ViewScale = 1.0;
    Zero(Screen);
    Zero(RenderCursor);
    Zero(PromptSave);
    for (int i = 0; i < 256; ++i) PixelValueMap[i] = static_cast<uint16_t>(i);
    ResetErrorDiffusion();

    // The palettes: what a rendering of a mode that sets none leaves in a file is the start's.
    Zero(CurrentPalette);
    Zero(ColorRecords);
    Zero(PaletteMap);
    Zero(HueTable);
    Zero(SaturationTable);
    Zero(ValueTable);
    Zero(ColorHistogram);
    Zero(SelectionTable);
    Zero(PackedHue);
    Zero(PackedSaturation);
    Zero(PackedValue);
    Zero(PackedRecords);
    ColorRecordsVersion = 0;
    HueOffset = SaturationOffset = ValueOffset = 0;
    NegativeOn = OFF;
    Zero(SavedPalette);
    Zero(HsvTable);
    ForgetPaletteSave();

    // The control screen's state.
    Zero(PictureList);
    Zero(OutputName);
    OutputNameValid = OFF;
    ResetOverlayMarkers();
}
