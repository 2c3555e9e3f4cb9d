// The command line: option tokens and the batch run.
#pragma once
#include "render/view_geometry.h"

void RunBatch(int argc, char** argv);  // render argv[1] with the options and write the output
void ParseOptions(int n, char** tokens);  // applies tokens 2 .. n-1; may end the program
void NormaliseRects();                 // OrderRect on the six view rectangles
void OrderRect(Rect* rect);            // left <= right and top <= bottom

// The polls of the quit question for an unrecognised token before the answer n is taken.
constexpr long QUIT_QUESTION_POLLS = 50000;

// What "quitting" errors and "y" to the quit question call: Shutdown. ParseOptions returns at
// once if it comes back, so that a harness (the fuzz target) can survive those endings.
extern void (*OptionsQuit)();

// A writer that takes the place of the output format's in a batch run (the converter's PNG);
// it gets the picture's name as the format writers do. Null: the output format's writer.
extern int (*BatchWriter)(const char* picture_name);
