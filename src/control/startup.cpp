#include "control/startup.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "control/batch.h"
#include "control/interrupt.h"
#include "control/params.h"
#include "control/period_host.h"
#include "control/program_state.h"
#include "control/settings.h"
#include "control/usage.h"
#include "display/host.h"
#include "display/program_hooks.h"
#include "display/text_services.h"
#include "picture/board.h"
#include "picture/capture.h"
#include "picture/targa.h"
#include "platform/bios.h"
#include "platform/card_hw.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/frontend.h"
#include "platform/graphics.h"
#include "platform/mouse.h"
#include "platform/pcx_toolkit.h"
#include "platform/signals.h"
#include "platform/terminal.h"
#include "platform/toolkit.h"
#include "platform/video.h"
#include "ui/browser.h"
#include "ui/control_screen.h"
#include "ui/crop_spot.h"
#include "ui/input_loop.h"

int ExitStatus = EXIT_OK;

namespace {

void TakeStartDirectory() {
    char dir[PATHLENGTH + 1];
    if (GetCurrentDir(0, dir, PATHLENGTH) != 0) dir[0] = '\0';
    size_t n = std::strlen(dir);
    if (n == 0 || (dir[n - 1] != '/' && dir[n - 1] != '\\')) {
        dir[n] = '/';
        dir[n + 1] = '\0';
    }
    CopyText(Settings.start_dir, dir, sizeof Settings.start_dir);
    CopyText(Settings.picture_dir, Settings.start_dir, sizeof Settings.picture_dir);
    CopyText(Settings.output_dir, Settings.start_dir, sizeof Settings.output_dir);
}

void TakeSwitches(int argc, char** argv) {
    if (argc < 2 || argv[1][0] != '/') return;
    // Only the second and third characters of the first argument are looked at.
    size_t n = std::strlen(argv[1]);
    for (size_t i = 1; i <= 2 && i < n; ++i) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(argv[1][i])));
        if (c == 'F') {
            Settings.card_enabled = OFF;
            PictureInBoard = OFF;
        } else if (c == 'P') {
            Settings.pal = ON;
        }
    }
}

void CardWarningScreen() {
    ClearTextScreen();
    WriteText(12, 20, 0, "Possible Problem with Digitizing Card Setup", 15, 1);
    WriteText(13, 20, 0, "To Run VIRO without a card use......VIRO/F", 15, 1);
    WriteText(20, 20, 0, "WARNING: VIRO MAY NOT FUNCTION CORRECTLY", 4, 7);
    WriteText(23, 20, 0, "Any Key To Run VIRO Without Confirming Card", 15, 1);
    if (KeysCanCome()) GetKey();
    ClearTextScreen();
}

void SetUpMouse() {
    int16_t ax = MOUSE_RESET, bx = 0, cx = 0, dx = 0;
    MouseCall(&ax, &bx, &cx, &dx);
    if (ax != MOUSE_PRESENT) return;
    Settings.has_mouse = ON;
    SetMousePosition(24, 24);
    ax = MOUSE_SET_TEXT_CURSOR, bx = 0, cx = 0x0000, dx = 0x7F18;
    MouseCall(&ax, &bx, &cx, &dx);
    SetMouseLimits();
    HideMouse();
}

void QuitFromWindow() { Shutdown(); }

}  // namespace

void InstallEngineHooks() {
    SetInterruptHandler(CheckInterrupt);
    InstallPeriodHost();
}

namespace {

// The start-up sequence up to the batch decision; false when the front end cannot start (its
// message on standard error).
bool StartUp(int argc, char** argv, bool batch) {
    InitSettings();
    SignalsInstall();
    if (batch) ExitStatus = EXIT_NO_OUTPUT;  // also for an end (a signal) before the batch starts
    if (!FrontendStart(batch)) return false;
    SetQuitHandler(QuitFromWindow);
    // SIGINT, SIGTERM and SIGHUP end the run as closing the window does; in a batch run that
    // is the end the A answer gives, with no output written.
    SetSignalEnd(QuitFromWindow);
    DosRemoveStaleTemps();  // what a killed run left in this folder
    PortLogEnable(false);

    CursorHidden();
    PcxInstallPaletteHook(PcxPaletteBuffer);
    ShowLogo();
    RestoreTextMode();
    ResetOverlayMarkers();
    BoardDefaults();
    SetUpFrame();
    BuildSquareTable();
    TakeStartDirectory();
    TakeSwitches(argc, argv);
    CardSetPalInput(Settings.pal);
    return true;
}

BatchEnd BatchProgram(int argc, char** argv) {
    if (!StartUp(argc, argv, true)) return BatchEnd::NOT_STARTED;
    BatchEnd end = RunBatch(argc, argv);
    ExitStatus = BatchExitStatus(end);
    EndRun();
    return end;
}

}  // namespace

bool IsBatchCommandLine(int argc, char** argv) { return argc >= 2 && argv[argc - 1][0] != '/'; }

int ViroMain(int argc, char** argv) {
    InstallEngineHooks();
    if (ShowUsageOrVersion(argc, argv)) return EXIT_OK;
    if (IsBatchCommandLine(argc, argv)) std::exit(BatchExitStatus(BatchProgram(argc, argv)));
    if (!StartUp(argc, argv, false)) return 1;
    if (StartCapture() == -1) CardWarningScreen();
    if (ReadParameterFile() == PARAMETERS_QUIT) Shutdown();
    PaintControlScreen();
    ClearBrowserNames();
    EditPath(0);
    SetUpMouse();
    ControlLoop();
}

BatchEnd RunBatchInProcess(int argc, char** argv, const Host* host) {
    ResetProgramState();
    InstallEngineHooks();
    if (host) SetHost(*host);
    return BatchProgram(argc, argv);
}

int EndRun() {
    SetSignalEnd(nullptr);  // ending already: a signal now changes nothing
    SetQuitHandler(nullptr);
    EraseOverlayFrames();
    if (!Settings.batch_run && ParameterFileTaken()) WriteParameterFile();
    if (PictureInBoard) ShutDownBoard();
    HideMouse();
    ClearTextScreen();
    SetTextMode2();
    FlushKeys();
    if (!PictureInBoard) ClosePicture();
    PcxRemovePaletteHook();
    std::fflush(stdout);
    FrontendStop();
    ConsoleEndRun();
    return ExitStatus;
}

void Shutdown() { std::exit(EndRun()); }

void AssertionFailed(const char* expression, const char* file, int line) {
    std::fflush(stdout);
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expression, file, line);
    DosRemoveTemps();
    TerminalRestore();
    std::abort();
}
