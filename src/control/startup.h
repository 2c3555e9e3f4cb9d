// Start-up, the main flow and the one orderly end.
#pragma once

#include "control/batch.h"
#include "display/text_mode.h"  // the text-mode helpers, for the control and ui floors

int ViroMain(int argc, char** argv);             // installs the engine's hooks, then runs as the period program
bool IsBatchCommandLine(int argc, char** argv);  // a picture name, and the last argument no switch
// The period program for a batch command line as one run inside this process, which goes on:
// the state reset as a fresh start finds it, the engine's hooks installed, the start-up steps,
// the batch run and the end of the run (EndRun). Returns how the batch run ended. A host given
// answers the engine in place of the period program's screens.
struct Host;
BatchEnd RunBatchInProcess(int argc, char** argv, const Host* host = nullptr);
// The engine's upward call, the per-row interruption (CheckInterrupt), and the period program's
// answers to its questions (the host): what a program that drives the engine without ViroMain
// installs first.
void InstallEngineHooks();
// What the end of a run returns: 0 for an orderly end; a batch run holds 1 until its output is
// written, so that a run that writes nothing is not reported as a success.
constexpr int EXIT_OK = 0, EXIT_NO_OUTPUT = 1;
extern int ExitStatus;
// The orderly end of a run: the markers erased, VIRO.PRM written (not in a batch run), the
// board idled, text mode, no keys waiting, the picture closed and its work file deleted, the
// front end stopped and the console's line ended. Returns the exit status.
int EndRun();
// EndRun, then the end of the process with its status: the front doors' end (EXIT, a closed
// window, a signal, a start that quits).
[[noreturn]] void Shutdown();
void ShowLogo();
[[noreturn]] void AssertionFailed(const char* expression, const char* file, int line);
#define VIRO_ASSERT(e) ((e) ? (void)0 : AssertionFailed(#e, __FILE__, __LINE__))
