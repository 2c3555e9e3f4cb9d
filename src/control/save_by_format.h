// Writing the screen in the chosen output format: the one switch of GO and the batch run.
#pragma once

// Where the name comes from, which decides what the GIF writer is given and how a failure is told.
enum class SaveNaming {
    // The control screen's output name, extension and all. A failed PCX or GIF is reported
    // on the screen until a key.
    OUTPUT_NAME,
    // The picture's name (the batch run): the PIK and PCX writers make their names from it,
    // the GIF writer is given it cut at its first '.' with ".GIF" (not written when that
    // cannot fit the path buffer). A failed PCX or GIF is reported on its own line.
    PICTURE_NAME,
};

// Settings.output_format's writer, with display modes 1, 2 and 11 saved from video memory as
// PIK (whose writers keep in name only what comes before its cut). Returns the writer's result: 0 when written;
// PIK_NOT_CREATED, after its tone, when the program must end (the caller ends it).
int SaveByFormat(char* name, SaveNaming naming);
// -1 when "virotest.xxx" can be made in the folder dir (written as its name ends, with its
// separator), else 0: the output folder's test of the control screen and the batch run.
int DirectoryWritable(const char* dir);
