#include "picture/work_file.h"

#include "platform/dos.h"

namespace {
constexpr const char* WORK_FILE_NAME = "viro.bak";
}

int CreateWorkFile() {
    int work = DosOpen(WORK_FILE_NAME, DOS_RDWR | DOS_TRUNC);
    if (work < 0) work = DosOpen(WORK_FILE_NAME, DOS_RDWR | DOS_CREATE | DOS_EXCL);
    return work;
}

void RemoveWorkFile() { DosDelete(WORK_FILE_NAME); }
