// The program's state as a fresh start finds it, for every harness that runs the engine more
// than once in a process (test fixtures, benchmarks, fuzz targets).
#pragma once

// The virtual PC as it starts (the adapter, the card, the keyboard with Insert off and no keys,
// the clock, the port logs, the PCX toolkit), the settings at their start values, the square
// table built, and the picture (closed, its work file gone), its reader's buffers, the view,
// the screen record, the palettes and their tables, the colour cache, the error rows, the
// capture, the board, the browser, the output name and the overlay markers as they are before
// the start-up sequence. The installed hooks (BatchWriter, the end, the interruption and the
// host) stay.
void ResetProgramState();
