// SIGINT, SIGTERM and SIGHUP: noted when they arrive and acted on at the program's next poll,
// wait or file write, so that the program ends the orderly way (its own clean-up, its files
// whole). A second signal before that ends the process at once, its temporaries removed and
// the terminal restored.
#pragma once

void SignalsInstall();
// What a noted signal calls: the program's orderly end. nullptr while the program is already
// ending, so that a signal then changes nothing.
void SetSignalEnd(void (*end)());
void SignalsCheck();  // calls the end when a signal has been noted
bool SignalNoted();
