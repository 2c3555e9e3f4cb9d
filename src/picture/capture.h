// Capture start-up, frame set-up (TSTAMP), and GRAB's card sequence.
#pragma once
#include <cstdint>

extern int16_t FrameLines;     // 200
extern int16_t PalLineSkip;    // -1 with PAL video, else 0
extern double StampFraction;   // 0.2 unless TSTAMP says otherwise

int StartCapture();  // 1
int SetUpFrame();    // 0
// GRAB's card sequence around its wait for the trigger (the GRAB button is ui/grab): live
// video, the board holding no picture file from then on; then trigger and freeze, and the
// frozen frame, 256 x 200 whatever PAL's start-up said, becomes the whole picture.
void StartGrabVideo();
void FreezeGrabbedFrame();
