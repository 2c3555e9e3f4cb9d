// A Targa named PIC.GIF converted to GIF, or PIC.PIK to PIK, would otherwise be overwritten
// by its own output; so would the picture through a link of another name. The files are
// compared by their identity on the disk, links resolved.
#include "output/output_guard.h"

#include <cstring>

#include "display/host.h"
#include "display/text_services.h"
#include "picture/targa.h"
#include "platform/dos.h"
#include "platform/toolkit.h"

namespace {
DosFileId board_file;  // the file the board's picture was loaded from, as it was then
}  // namespace

void NoteBoardPictureFile(const char* file) { board_file = file && *file ? DosIdentify(file) : DosFileId{}; }

bool OutputWouldReplacePicture(const char* file) {
    if (!file || !*file) return false;
    DosFileId out = DosIdentify(file);
    if (!out.valid) return false;  // a new file replaces nothing
    DosFileId picture = PictureInBoard ? board_file : DosFileId{};
    if (!PictureInBoard && PicturePath[0]) {
        // The reader opens the name with ".TGA" appended when it has no dot anywhere.
        char opened[sizeof PicturePath + 4];
        CopyText(opened, PicturePath, sizeof PicturePath);
        if (!std::strchr(opened, '.')) std::strcat(opened, ".TGA");
        picture = DosIdentify(opened);
    }
    if (!picture.valid || picture.device != out.device || picture.inode != out.inode) return false;
    HostMessage("\nOutput would replace the picture.......not written\n");
    TheHost().sound(50);
    return true;
}
