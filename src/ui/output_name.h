// The output file name: proposal, editing, checks.
#pragma once
#include <cstdint>

#include "control/settings.h"

extern char OutputName[PATHLENGTH + 1 + 13];
extern int16_t OutputNameValid;
void ShowOutputName();
int FloppyNotReady(const char* name);    // non-zero when the name's drive A or B is not ready
int DirectoryWritable(const char* dir);  // non-zero when "virotest.xxx" can be made there
void TakeOutputDir(const char* name);
void StartOutputName();                   // the output name starts from output_dir
