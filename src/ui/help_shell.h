// HELP from VIRO.HLP and SHELL through the system's command interpreter. EXIT is Shutdown.
#pragma once

void RunShell();  // the interpreter, then a freshly drawn control screen in the start-up place
void ShowHelp();  // VIRO.HLP until a key or a click, then the control screen again
