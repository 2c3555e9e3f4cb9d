// Writing the screen in the chosen output format: the one switch of GO and the batch run, the
// picture the writers are given, and the one rule that names every output file.
#pragma once
#include <cstdint>

#include "control/settings.h"
#include "output/output_picture.h"

// Where the name comes from, which decides how the output is named and how a failure is told.
enum class SaveNaming {
    // The control screen's output name, extension and all. A failed PCX or GIF is reported
    // on the screen until a key.
    OUTPUT_NAME,
    // The picture's name (the batch run), which is never the output. A failed PCX or GIF is
    // reported on its own line.
    PICTURE_NAME,
};

// The converter's PNG, named as the period's formats are; never a value of Settings.output_format.
constexpr int16_t FORMAT_PNG = FORMAT_GIF + 1;
constexpr int PIK_BASE_MAX = 49;  // characters of a PIK's base name kept
// The longest output path and its terminator: a PCX keeps 80 characters of its name, then ".pcx".
constexpr int OUTPUT_PATH_BYTES = PATHLENGTH + 1 + 13 + 4;

// The file the writer of format creates for name, into path: 0, or -1 when there is none (a
// name too long for the path, or no such format). Under either naming:
// - PIK: in the current directory: the file name alone, cut before its first '.' and to 49
//   characters, then ".pik" (the period's dump ignores the folder);
// - PCX: beside the picture: the name's first 80 characters cut at the file name's first '.',
//   then ".pcx";
// - GIF, PNG: the output name as it stands; a picture's name cut at its file name's first '.',
//   then ".GIF" or ".png", none when that does not fit a picture path's 71 characters.
int OutputPath(int format, SaveNaming naming, const char* name, char path[OUTPUT_PATH_BYTES]);
// Where a name's file name starts: after its last '\', '/' or ':'.
const char* FileNamePart(const char* name);
// Where the extension of name's file name begins: its first '.' after the last '\', '/' or
// ':'; the end of the name when it has none. A dot in a directory is not an extension.
const char* FileNameDot(const char* name);
inline char* FileNameDot(char* name) { return const_cast<char*>(FileNameDot(static_cast<const char*>(name))); }

// The picture the rendering left on the screen, to be written to file: the region from the
// render cursor down to the screen's last row, the mode and chipset, and the colours of the
// palette, its registers and the DAC.
OutputPicture RenderedPicture(const char* file);

// Settings.output_format's writer, with display modes 1, 2 and 11 saved from video memory as
// PIK. A PIK cuts name to what comes before its base name's cut (the period program's output
// name loses its extension until it is fixed again). Returns the writer's result: 0 when
// written; PIK_NOT_CREATED, after its tone, when the program must end (the caller ends it).
int SaveByFormat(char* name, SaveNaming naming);
// -1 when "virotest.xxx" can be made in the folder dir (written as its name ends, with its
// separator), else 0: the output folder's test of the control screen and the batch run.
int DirectoryWritable(const char* dir);
