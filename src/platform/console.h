// Console output: standard output, and the BIOS teletype on the emulated screen.
#pragma once

void ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ConsoleWrite(const char* text);
void ConsoleFlush();  // what ConsoleWrite gathered for a pipe or file, written now
