// Crop and spot-meter selection on the card's monitor.
#pragma once
#include <cstdint>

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

void ResetOverlayMarkers();
void DrawFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, FrameMarker* marker);
void EraseFrame(FrameMarker* marker);
void ToggleSpotMeter();
void ToggleCrop();
