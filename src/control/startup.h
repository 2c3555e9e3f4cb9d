// Start-up, the main flow and the one orderly end.
#pragma once

int ViroMain(int argc, char** argv);
[[noreturn]] void Shutdown();
void RestoreTextMode();
void ClearTextScreen();
void SetTextMode2();
void CursorNormal();
void CursorHidden();
int DriveReady(int drive);   // non-zero: not ready
int BiosVideoMode();
void ShowLogo();
[[noreturn]] void AssertionFailed(const char* expression, const char* file, int line);
#define VIRO_ASSERT(e) ((e) ? (void)0 : AssertionFailed(#e, __FILE__, __LINE__))
