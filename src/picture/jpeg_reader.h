// JPEG pictures through libjpeg: baseline, progressive, grayscale, CMYK and YCCK (Adobe's
// inverted samples included), with the EXIF orientation applied.
#pragma once
#include <cstdint>

// A JPEG is written row by row as a 24-bit Targa's pixel data.
constexpr int JPEG_SLOT_BYTES = 3;

int ReadJpegSize(int file, uint32_t* width, uint32_t* height);  // 0 or -1; sides as shown
int DecodeJpeg(int file, int width, int height);     // 0, -1, -2 (see DecodedFormat)
int JpegRowOrder(int file);  // see DecodedFormat: by the orientation
// The orientation (1 to 8) an APP1 Exif block gives; 1 when it gives none or is malformed.
int ExifOrientation(const uint8_t* data, unsigned size);
