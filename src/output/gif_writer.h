// GIF87a files of the rendered picture.
#pragma once
int SaveGif(const char* name);  // 0; non-zero when nothing was written or the file is cut short
