#include "picture/work_file.h"

#include "platform/dos.h"

namespace {
constexpr int WORK_NAME_BYTES = 4096;
char work_name[WORK_NAME_BYTES];  // empty while there is no work file
}  // namespace

// In the current folder, under a temporary name of the run's own, created exclusively: a
// user's viro.bak (or anything else) is never truncated or deleted.
int CreateWorkFile() {
    RemoveWorkFile();
    int work = DosCreateTemp("", work_name, sizeof work_name);
    if (work < 0) work_name[0] = '\0';
    return work;
}

void RemoveWorkFile() {
    if (!work_name[0]) return;
    DosDeleteTemp(work_name);
    work_name[0] = '\0';
}

const char* WorkFileName() { return work_name; }
