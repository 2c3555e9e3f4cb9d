// View geometry and brightness.
#include "render/view_geometry.h"

#include <cmath>

#include "control/settings.h"
#include "picture/targa.h"

Rect PictureRect, WholeRect, CropRect, SpotRect, ViewRect, SampleRect;
double BaseScale = 1.0;
double ViewScale = 1.0;

namespace {

// A double truncated toward zero and wrapped to 16 bits, as the 16-bit program stored it.
// Values no integer can hold (infinite, NaN, beyond 64 bits) give the FPU's "integer
// indefinite", 8000h, instead of undefined behaviour.
int16_t TruncToInt16(double v) {
    if (!(v > -9.2e18 && v < 9.2e18)) return INT16_MIN;
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int64_t>(v)));
}

}  // namespace

void InitViewGeometry() {
    PictureRect = WholeRect = CropRect = SpotRect = ViewRect = SampleRect = FrameRect;
}

void PictureRectToFrame() { PictureRect = FrameRect; }
void ResetViewRect() { ViewRect = PictureRect; }
void ResetSampleRect() { SampleRect = ViewRect; }
void SpotFromCrop() { SpotRect = CropRect; }
void ResetCropRect() { CropRect = WholeRect; }

void ComputeWholeRect() {
    if (PictureRect.right < FrameRect.right && PictureRect.bottom < FrameRect.bottom) {
        WholeRect = PictureRect;
        return;
    }
    WholeRect.left = TruncToInt16(PictureRect.left / BaseScale);
    WholeRect.top = TruncToInt16(PictureRect.top / BaseScale);
    WholeRect.right = TruncToInt16(PictureRect.right / BaseScale);
    WholeRect.bottom = TruncToInt16(PictureRect.bottom / BaseScale);
}

void ComputePreviewScale() {
    PreviewMode = ON;
    if (static_cast<double>(PictureRect.right) / FrameRect.right >=
        static_cast<double>(PictureRect.bottom) / FrameRect.bottom)
        BaseScale = static_cast<double>(PictureRect.right - PictureRect.left) / FrameRect.right;
    else
        BaseScale = static_cast<double>(PictureRect.bottom - PictureRect.top) / FrameRect.bottom;
    WholeRect.right = TruncToInt16(PictureRect.right / BaseScale);
    WholeRect.bottom = TruncToInt16(PictureRect.bottom / BaseScale);
    ViewScale = BaseScale;
}

void PrepareView() {
    ViewScale = BaseScale;
    // All four are mapped from the old origin before any is stored.
    int16_t right = MapToPicture(1, CropRect.right);
    if (right > PictureRect.right) right = PictureRect.right;
    int16_t bottom = MapToPicture(0, CropRect.bottom);
    if (bottom > PictureRect.bottom) bottom = PictureRect.bottom;
    int16_t left = MapToPicture(1, CropRect.left);
    int16_t top = MapToPicture(0, CropRect.top);
    ViewRect = {left, top, right, bottom};

    if (FrameRect.right != 0 && FrameRect.bottom != 0) {
        if (Settings.view_size == 1) {
            ViewScale = BaseScale;
        } else {
            double across = static_cast<double>(ViewRect.right - ViewRect.left) / FrameRect.right;
            double down = static_cast<double>(ViewRect.bottom - ViewRect.top) / FrameRect.bottom;
            ViewScale = across > down ? across : down;
        }
    }

    SampleRect.left = TruncToInt16(SpotRect.left * BaseScale);
    SampleRect.top = TruncToInt16(SpotRect.top * BaseScale);
    SampleRect.right = TruncToInt16(SpotRect.right * BaseScale);
    SampleRect.bottom = TruncToInt16(SpotRect.bottom * BaseScale);
}

int16_t MapToPicture(int axis, int16_t v) {
    int16_t origin = axis == 1 ? ViewRect.left : ViewRect.top;
    return static_cast<int16_t>(static_cast<uint16_t>(TruncToInt16(v * ViewScale) + origin));
}

void ApplyBrightness(uint8_t* r, uint8_t* g, uint8_t* b) {
    const int adjust = Settings.bright_adjustment;
    if (adjust == 0) return;  // every sample comes through here
    auto one = [adjust](uint8_t* k) {
        int v = *k + adjust;
        *k = static_cast<uint8_t>(v > 63 ? 63 : v < 0 ? 0 : v);
    };
    one(r);
    one(g);
    one(b);
}
