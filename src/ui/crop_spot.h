// Crop and spot-meter selection on the card's monitor: cross-hair and rubber band drawn by
// inverting frame pixels, so drawing a marker twice removes it.
#pragma once
#include <cstdint>

#include "render/view_geometry.h"

struct CrossHairMarker {
    int16_t x, y;
    int16_t y_from, y_to;
    int16_t x_to;
    int16_t x_from;  // -1 when not drawn
};
struct FrameMarker {
    int16_t top, bottom;
    int16_t right;
    int16_t left;    // -1 when not drawn
};
extern CrossHairMarker CropCrossHair, SpotCrossHair;
extern FrameMarker CropFrame, SpotFrame;

enum SelectionTool { SPOT_TOOL = 0, CROP_TOOL = 1 };

void ResetOverlayMarkers();  // all four markers not drawn
void DrawCrossHair(int16_t x, int16_t y, CrossHairMarker* marker);
void EraseCrossHair(CrossHairMarker* marker);
void MoveCrossHair(int16_t x, int16_t y, CrossHairMarker* marker);
void DrawFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, FrameMarker* marker);
void EraseFrame(FrameMarker* marker);
void ReplaceFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, FrameMarker* marker);
void ClampToWhole(int16_t* x, int16_t* y);
void SelectArea(int tool);   // fills CropRect or SpotRect
void ToggleSpotMeter();
void ToggleCrop();
// A new picture or a grabbed frame: neither frame drawn, crop and spot meter off and their
// buttons showing it.
void SwitchOffCropAndSpot();
// The frames of those that are on (Settings.crop, Settings.spot_meter): off the monitor
// before a rendering or the end, back after it, and drawn afresh when the picture changed.
void EraseOverlayFrames();   // spot, then crop
void DrawOverlayFrames();    // crop, then spot
void RedrawOverlayFrames();  // each erased and drawn again at its rectangle: spot, then crop
