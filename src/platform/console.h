// Console output: standard output, and the BIOS teletype on the emulated screen.
#pragma once

void ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ConsoleWrite(const char* text);
void ConsoleFlush();  // what ConsoleWrite gathered for a pipe or file, written now
// A run that ends in a process that goes on ends its console line as the process's end would:
// a newline after text that did not end in one, and all of it written.
void ConsoleEndRun();
