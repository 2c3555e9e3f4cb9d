// PCX files of the rendered picture, through the PCX toolkit.
#pragma once

#include "output/output_picture.h"

// The region in the toolkit's current display type, and its palette as the toolkit keeps it.
int SavePcx(const OutputPicture& picture);  // 0 written; non-zero when nothing (or a cut-short file) was written
