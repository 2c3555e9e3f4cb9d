// What the fuzz targets share: a folder of their own (the work file and the outputs land in
// the current folder) and the program's state as a batch run of the file reader finds it.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "control/program_state.h"
#include "control/settings.h"
#include "picture/targa.h"

// Once per process: into /tmp/NAME_PID.
inline void EnterOwnFolder(const char* name) {
    static bool ready = false;
    if (ready) return;
    std::string dir = std::string("/tmp/") + name + "_" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    if (chdir(dir.c_str()) != 0) std::abort();
    ready = true;
}

// For each input: a fresh state, the file reader without the card, as a batch run has it.
inline void ResetForFileReader() {
    ResetProgramState();
    Settings.card_enabled = OFF;
    Settings.batch_run = ON;
    PictureInBoard = OFF;
    SelectedPicture = 0;
}
