// GIF87a files of the rendered picture.
#pragma once

int SaveGif(const char* name);  // 0, or non-zero on failure
