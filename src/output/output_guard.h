// The one check all writers share: an output file must never replace the picture it shows.
#pragma once

// True (and the console says so) when file names the open picture file.
bool OutputWouldReplacePicture(const char* file);
