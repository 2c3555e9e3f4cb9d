// The command line: option tokens and the batch run.
#pragma once
#include "render/view_geometry.h"

void RunBatch(int argc, char** argv);
void ParseOptions(int n, char** tokens);
void NormaliseRects();
void OrderRect(Rect* rect);
