// How the virtual PC meets a person: the front end (headless or the SDL2 window), the idle
// service, and the headless harness's key script and dumps.
#pragma once
#include <cstdint>

// Chooses the front end from VIRO_DISPLAY (window | none) and whether this is a batch run,
// sets up the keyboard script (VIRO_KEYS: the script, or @FILE; "@N ..." is a script that
// starts with a poll count), VIRO_MOUSE and the fonts. Returns false with a
// message on standard error when the machine cannot start (a missing font).
bool FrontendStart(bool batch_run);
void FrontendStop();

// Every loop that waits for the person calls this on each pass: pumps the front end
// (events in, picture out at most ~60 times a second), sleeps briefly when nothing is
// pending, and advances the key script.
void PlatformIdle();
// Polls inside work: pump the front end only when a few milliseconds have passed.
void PlatformPoll();
// A timed wait of the clock is about to happen (dumpdelay hook).
void PlatformTimedWait();
// Called on every keyboard poll (the harness's @N tokens count them).
void PlatformKeyboardPoll();

// Writes NAME.txt and NAME.attr (text mode), NAME.png and NAME.card.png into VIRO_DUMP.
void WriteDump(const char* name);

// The window front end asked the program to end (the window was closed).
bool QuitRequested();
void RequestQuit();                      // the window front end: the person closed the window
void SetQuitHandler(void (*handler)());  // what ends the program then (the program's EXIT)
bool WindowFrontend();                   // the SDL2 window is showing the machine
// A key can still arrive: a window, a key script or a terminal. Without any, a question takes
// at once the answer that writes nothing and loses nothing.
bool KeysCanCome();
