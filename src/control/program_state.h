// The program's state as a fresh start finds it, for every harness that runs the engine more
// than once in a process (test fixtures, benchmarks, fuzz targets).
#pragma once

// The virtual PC's adapter and keyboard reset (Insert off, no keys, the port logs empty), the
// settings at their start values, the square table built, and the picture, view, palette map,
// colour records and cache, error rows, capture, browser, output-name and overlay state as they are before the start-up sequence.
// The installed hooks (OptionsQuit, BatchWriter, the end and interruption handlers) stay.
void ResetProgramState();
