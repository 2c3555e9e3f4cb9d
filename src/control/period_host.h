// The period program's answers to the engine's questions: its windows, words and keys.
#pragma once

// What a full disk says on the console (viro-convert reads it there as the reason).
constexpr const char DISK_FULL_WORDS[] = "Disk Full...............";

int AskOversize();  // OVERSIZE_PREVIEW also when the question cannot be shown
void AwaitKey();    // a key, when one can come
bool AskOverwriteDac();
void Sound(unsigned ticks);  // the two-tone beep, then the wait
void Say(const char* text);  // on the console
bool ShowDecompressing();    // false when its window cannot be opened
void EndDecompressing();
void WorkFileError();  // in the decompressing window, or one of its own
void DiskFull();
void InstallPeriodHost();
