// What all writers share: an output file must never replace the picture it shows, and the
// names of outputs are made from the picture's file name.
#pragma once

// True (and the console says so) when file is the open picture's file, or the file the
// picture in the card's board was loaded from: the same file on the disk, whatever the name.
bool OutputWouldReplacePicture(const char* file);
// The board now holds the picture loaded from this file ("" when it holds none from a file).
void NoteBoardPictureFile(const char* file);

// Where the extension of name's file name begins: its first '.' after the last '\', '/' or
// ':'; the end of the name when it has none. A dot in a directory is not an extension.
const char* FileNameDot(const char* name);
inline char* FileNameDot(char* name) { return const_cast<char*>(FileNameDot(static_cast<const char*>(name))); }
