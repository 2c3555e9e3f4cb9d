// The PC keyboard read from the terminal a headless run was started from: raw mode (no line
// editing, no echo; Ctrl+C still interrupts), restored at every end of the program.
#pragma once

bool TerminalKeysStart();  // true when standard input is a terminal and is now read as keys
void TerminalKeysStop();   // the terminal as it was
void TerminalKeysPump();   // keys typed so far into the BIOS queue
bool TerminalKeysActive();
void TerminalRestore();    // safe inside a signal handler
