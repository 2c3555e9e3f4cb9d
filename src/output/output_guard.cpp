// A Targa named PIC.GIF converted to GIF, or PIC.PIK to PIK, would otherwise be overwritten
// by its own output: the names are compared as the file system resolves them.
#include "output/output_guard.h"

#include <cctype>
#include <string>

#include "picture/targa.h"
#include "platform/console.h"
#include "platform/toolkit.h"
#include "ui/text_services.h"

namespace {

std::string Resolved(const char* name) {
    char full[1024];
    if (FullPath(name, full, sizeof full) == 0) return DosHostPath(full);
    return DosHostPath(name);
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

bool OutputWouldReplacePicture(const char* file) {
    if (PictureInBoard || !file || !*file || !PicturePath[0]) return false;  // the card's frame has no file
    // The reader opens the name with ".TGA" appended when it has no dot anywhere.
    std::string opened = PicturePath;
    if (opened.find('.') == std::string::npos) opened += ".TGA";
    std::string out = Resolved(file), picture = Resolved(opened.c_str());
    if (out.empty() || picture.empty() || !SameIgnoringCase(out, picture)) return false;
    ConsolePrintf("\nOutput would replace the picture.......not written\n");
    Beep();
    Delay(50);
    return true;
}
