// GIF87a files of the rendered picture.
#pragma once

#include "output/output_picture.h"

// The region with the mode's colour table: 0; non-zero when nothing was written or the file
// is cut short.
int SaveGif(const OutputPicture& picture);
