// Capture start-up, frame set-up (TSTAMP), and GRAB.
#pragma once
#include <cstdint>

extern int16_t FrameLines;     // 200
extern int16_t PalLineSkip;    // -1 with PAL video, else 0
extern double StampFraction;   // 0.2 unless TSTAMP says otherwise

int StartCapture();  // 1
int SetUpFrame();    // 0
void Grab();
