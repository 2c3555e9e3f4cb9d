// The command line: option tokens and the batch run.
#pragma once
#include "render/view_geometry.h"

// How a batch run ends; the front door ends the program after it (BatchExitStatus).
enum class BatchEnd {
    WRITTEN,             // the output is written
    NOT_WRITTEN,         // rendered, but the writer failed or the colour table asked for was not saved
    OPTION_QUIT,         // an option's "quitting", or y to the quit question
    PICTURE_NOT_OPENED,  // "Can't locate and open picture.......quitting"
    ABORTED,             // A to "Abort or Save? (A/S)"
    PIK_NOT_CREATED,     // the PIK file could not be made (after its tone and wait)
    NOT_STARTED,         // the front end could not start (its message on standard error)
};
BatchEnd RunBatch(int argc, char** argv);  // render argv[1] with the options and write the output
int BatchExitStatus(BatchEnd end);         // EXIT_OK for a written output, else EXIT_NO_OUTPUT
const char* BatchEndName(BatchEnd end);    // "WRITTEN", "PICTURE_NOT_OPENED" ... as named above
// Applies tokens 2 .. n-1; false when one of them ends the run ("quitting", y to the quit
// question), with the later tokens not applied.
bool ParseOptions(int n, char** tokens);
void NormaliseRects();                 // OrderRect on the six view rectangles
void OrderRect(Rect* rect);            // left <= right and top <= bottom

// The polls of the quit question for an unrecognised token before the answer n is taken.
constexpr long QUIT_QUESTION_POLLS = 50000;

// A writer that takes the place of the output format's in a batch run (the converter's PNG);
// it gets the picture's name as the format writers do. Null: the output format's writer.
extern int (*BatchWriter)(const char* picture_name);
