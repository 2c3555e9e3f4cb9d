// What all writers share: an output file must never replace the picture it shows.
#pragma once

// True (and the console says so) when file is the open picture's file, or the file the
// picture in the card's board was loaded from: the same file on the disk, whatever the name.
bool OutputWouldReplacePicture(const char* file);
// The board now holds the picture loaded from this file ("" when it holds none from a file).
void NoteBoardPictureFile(const char* file);
