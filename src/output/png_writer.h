// PNG files of the rendered picture: the region the GIF and PCX writers take, in the colours
// the adapter shows, as an indexed PNG of the mode's colour count.
#pragma once

#include "output/output_picture.h"
#include "platform/aspect.h"  // the as-displayed size and the pixel aspect

// PNG_PLAIN: one PNG pixel per screen pixel, with a pHYs chunk giving the mode's pixel aspect
// (a viewer that honours it shows the screen at 4:3). PNG_AS_DISPLAYED: the region scaled to
// the window's 4:3 rendering with sharp pixels, for viewers that ignore pHYs; through the
// current monitor on the desk, when it is not sharp, an RGB picture of what it shows.
enum : int { PNG_PLAIN = 0, PNG_AS_DISPLAYED = 1 };

// Writes the picture's file exactly as named (no extension rule). 0 written; -1 nothing
// written (nothing drawn, the name is the open picture, the file cannot be made or the disk is
// full).
int SavePng(const OutputPicture& picture, int form);
