/*
 * Sets a display mode and paints its pixels, changes the directory and picture name that the
 * writers work with, and reads saved files back through outside programs. A test paints first,
 * because the writers take their picture from the screen and from the global settings and cursor
 * set here. Decode runs a command line tool and turns its output into a Decoded, whose colours can
 * be held against ShownColor or a file's own palette. The two guard objects change process-wide
 * state and end that change when they go out of scope.
 */
#include "output/output_fixture.h"

#include <strings.h>
#include <unistd.h>

#include <cstring>

#include "control/save_by_format.h"
#include "control/settings.h"
#include "display/pixel_access.h"
#include "display/video_modes.h"
#include "output/pcx_writer.h"
#include "picture/targa.h"
#include "platform/pcx_toolkit.h"
#include "platform/video.h"
#include "render/render_driver.h"

void PaintScreen(int mode, int chipset, const std::function<uint8_t(int, int)>& pattern) {
    Settings.display_mode = static_cast<int16_t>(mode);
    Settings.expanded_vga = static_cast<int16_t>(chipset);
    SetDisplayMode();
    int type = PcxDisplayType(mode, chipset);  // as the render driver selects it
    // A negative type means there is no toolkit display type for this mode and chipset, so the
    // toolkit is not called.
    if (type >= 0) PcxSetDisplay(type);
    for (int y = 0; y <= Screen.max_y; ++y)
        for (int x = 0; x <= Screen.max_x; ++x)
            WritePixel(static_cast<int16_t>(x), static_cast<int16_t>(y), pattern(x, y));
    RenderCursor.x = static_cast<int16_t>(Screen.max_x + 1);
    RenderCursor.row = -1;
}

int SavePcxAs(const char* name) {
    char file[OUTPUT_PATH_BYTES];
    if (OutputPath(FORMAT_PCX, SaveNaming::OUTPUT_NAME, name, file) != 0) return -1;
    return SavePcx(RenderedPicture(file));
}

InTempDir::InTempDir() {
    char buf[4096];
    if (getcwd(buf, sizeof buf)) old = buf;
    // If the change fails, old is emptied so that the destructor makes no move back.
    if (chdir(path.c_str()) != 0) old.clear();
}

InTempDir::~InTempDir() {
    // This body runs before the TempDir base is destroyed, so the process has left the directory
    // by then.
    if (!old.empty() && chdir(old.c_str()) != 0) {
    }
}

PictureFileNamed::PictureFileNamed(const char* name) : in_board(PictureInBoard) {
    CopyText(PicturePath, name, sizeof PicturePath);
    PictureInBoard = 0;
}

PictureFileNamed::~PictureFileNamed() {
    // The name is emptied, not put back to an earlier one; only the board flag gets its old value
    // again.
    PicturePath[0] = '\0';
    PictureInBoard = in_board;
}

const char* DecoderName(Decoder d) {
    switch (d) {
        case Decoder::ImageMagick: return "ImageMagick";
        case Decoder::Netpbm: return "netpbm";
        case Decoder::Pil: return "PIL";
    }
    return "?";
}

namespace {

// A binary PPM (P6, maxval 255).
bool ParsePpm(const std::string& s, Decoded* out) {
    int w = 0, h = 0, maxval = 0, used = 0;
    if (std::sscanf(s.c_str(), "P6 %d %d %d%n", &w, &h, &maxval, &used) != 3 || maxval != 255) return false;
    // One whitespace byte separates maxval from the binary pixels, hence the 1 on top of the
    // characters scanned.
    size_t at = static_cast<size_t>(used) + 1;
    if (w <= 0 || h <= 0 || s.size() < at + static_cast<size_t>(w) * h * 3) return false;
    out->width = w;
    out->height = h;
    out->rgb.assign(s.begin() + static_cast<long>(at), s.begin() + static_cast<long>(at) + 3L * w * h);
    return true;
}

constexpr const char* PIL_SCRIPT =
    "import sys\n"
    "from PIL import Image\n"
    "im = Image.open(sys.argv[1]); im.load()\n"
    "o = sys.stdout.buffer\n"
    "o.write(b'%d %d %s\\n' % (im.size[0], im.size[1], im.mode.encode()))\n"
    "if im.mode == 'P': o.write(im.tobytes())\n"
    "o.write(im.convert('RGB').tobytes())\n";

}  // namespace

bool Decode(Decoder d, const std::string& path, Decoded* out) {
    *out = Decoded{};
    std::string s;
    switch (d) {
        case Decoder::ImageMagick: {
            std::string size;
            // Raw rgb output carries no header, so the size has to be asked for separately and the
            // byte count checked against it.
            if (RunCommand("/usr/bin/identify -format '%w %h' '" + path + "' 2>/dev/null", &size) != 0) return false;
            if (std::sscanf(size.c_str(), "%d %d", &out->width, &out->height) != 2) return false;
            if (RunCommand("/usr/bin/convert '" + path + "' -depth 8 rgb:- 2>/dev/null", &s) != 0) return false;
            if (s.size() != static_cast<size_t>(out->width) * out->height * 3) return false;
            out->rgb.assign(s.begin(), s.end());
            return true;
        }
        case Decoder::Netpbm: {
            bool gif = path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, ".gif") == 0;
            // pamdepth brings maxval to the 255 ParsePpm insists on, and ppmtoppm turns bitmap or
            // grey output into a PPM.
            std::string cmd = std::string(gif ? "/usr/bin/giftopnm" : "/usr/bin/pcxtoppm") + " '" + path +
                              "' 2>/dev/null | /usr/bin/pamdepth 255 2>/dev/null | /usr/bin/ppmtoppm 2>/dev/null";
            if (RunCommand(cmd, &s) != 0) return false;
            return ParsePpm(s, out);
        }
        case Decoder::Pil: {
            std::string script = std::string(PIL_SCRIPT);
            std::string cmd = "/usr/bin/python3 -c \"$(cat <<'PYEOF'\n" + script + "PYEOF\n)\" '" + path + "' 2>/dev/null";
            if (RunCommand(cmd, &s) != 0) return false;
            char mode[8] = {};
            int used = 0;
            if (std::sscanf(s.c_str(), "%d %d %7s%n", &out->width, &out->height, mode, &used) != 3) return false;
            // For a 320 x 200 picture in mode P the header takes 10 bytes with its newline, so
            // indexes start at 10, colours at 64010, and the output is 256010 bytes long.
            size_t at = static_cast<size_t>(used) + 1, n = static_cast<size_t>(out->width) * out->height;
            if (std::strcmp(mode, "P") == 0) {
                if (s.size() < at + n) return false;
                out->index.assign(s.begin() + static_cast<long>(at), s.begin() + static_cast<long>(at + n));
                at += n;
            }
            if (s.size() != at + 3 * n) return false;
            out->rgb.assign(s.begin() + static_cast<long>(at), s.end());
            return true;
        }
    }
    return false;
}

void ShownColor(int x, int y, uint8_t rgb[3]) { VideoColorOf(VideoGetPixel(x, y), rgb); }
