// The one rule that names every output file, by format and naming, and SaveByFormat's report
// of a name that gives no file.
#include <gtest/gtest.h>

#include <string>

#include "control/save_by_format.h"
#include "control/settings.h"
#include "output/output_fixture.h"

namespace {

constexpr SaveNaming OUT = SaveNaming::OUTPUT_NAME;
constexpr SaveNaming PIC = SaveNaming::PICTURE_NAME;

struct NameCase {
    int format;
    SaveNaming naming;
    std::string name;
    std::string path;  // empty: no file
};

}  // namespace

TEST(OutputPath, EveryFormatAndNaming) {
    const std::string x49(49, 'x'), x66(66, 'x'), x67(67, 'x'), x68(68, 'x'), x78(78, 'x'), x80(80, 'x'), x84(84, 'x');
    const NameCase cases[] = {
        // PIK: the file name alone, in the current directory, under either naming.
        {FORMAT_PIK, OUT, "C:\\PICS\\SUNSET.PIK", "SUNSET.pik"},
        {FORMAT_PIK, PIC, "C:\\PICS\\SUNSET.PIK", "SUNSET.pik"},
        {FORMAT_PIK, OUT, "C:SUNSET.TGA", "SUNSET.pik"},
        {FORMAT_PIK, PIC, "pics/sub.dir/face.icb", "face.pik"},
        {FORMAT_PIK, OUT, "C:\\X:Y\\PIC.ONE.TWO", "PIC.pik"},
        {FORMAT_PIK, PIC, "PLAIN", "PLAIN.pik"},
        {FORMAT_PIK, OUT, "dir\\", ".pik"},
        {FORMAT_PIK, PIC, "", ".pik"},
        {FORMAT_PIK, PIC, x66 + "yyyy", x49 + ".pik"},
        {FORMAT_PIK, OUT, "d.d/" + x66 + ".TGA", x49 + ".pik"},
        // PCX: beside the picture, cut at the file name's first dot, the name's first 80 characters.
        {FORMAT_PCX, OUT, "C:\\OUT\\SUNSET.PCX", "C:\\OUT\\SUNSET.pcx"},
        {FORMAT_PCX, PIC, "C:\\OUT\\SUNSET.PCX", "C:\\OUT\\SUNSET.pcx"},
        {FORMAT_PCX, PIC, "a.b/PIC.X.TGA", "a.b/PIC.pcx"},
        {FORMAT_PCX, OUT, "./PIC.TGA", "./PIC.pcx"},
        {FORMAT_PCX, PIC, "NOEXT", "NOEXT.pcx"},
        {FORMAT_PCX, OUT, "a.b/", "a.b/.pcx"},
        {FORMAT_PCX, PIC, x80 + "yyyy.TGA", x80 + ".pcx"},
        {FORMAT_PCX, PIC, x78 + "ab.TGA", x78 + "ab.pcx"},  // the dot lies beyond the cut
        // GIF: the output name as it stands; the picture's name cut at its first dot, ".GIF".
        {FORMAT_GIF, OUT, "OUT/SUNSET.GIF", "OUT/SUNSET.GIF"},
        {FORMAT_GIF, OUT, "SUNSET.TGA", "SUNSET.TGA"},
        {FORMAT_GIF, OUT, "a.b/NAME", "a.b/NAME"},
        {FORMAT_GIF, OUT, x84, x84},
        {FORMAT_GIF, OUT, x84 + "y", ""},
        {FORMAT_GIF, PIC, "pics/SUNSET.TGA", "pics/SUNSET.GIF"},
        {FORMAT_GIF, PIC, "a.b/PIC.X.TGA", "a.b/PIC.GIF"},
        {FORMAT_GIF, PIC, "NOEXT", "NOEXT.GIF"},
        {FORMAT_GIF, PIC, x67 + ".TGA", x67 + ".GIF"},  // 71 characters: a picture path's most
        {FORMAT_GIF, PIC, x68, ""},
        {FORMAT_GIF, PIC, x68 + ".TGA", ""},
        // PNG (viro-convert's): as GIF, with ".png".
        {FORMAT_PNG, OUT, "OUT/SHOT.png", "OUT/SHOT.png"},
        {FORMAT_PNG, PIC, "picture.in", "picture.png"},
        {FORMAT_PNG, PIC, "a.b/PIC.X.TGA", "a.b/PIC.png"},
        {FORMAT_PNG, PIC, "NOEXT", "NOEXT.png"},
        {FORMAT_PNG, PIC, x68 + ".TGA", ""},
        // No such format.
        {FORMAT_PNG + 1, OUT, "PIC.TGA", ""},
        {-1, PIC, "PIC.TGA", ""},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format) + (c.naming == OUT ? " output name " : " picture name ") +
                     c.name);
        char path[OUTPUT_PATH_BYTES];
        const int r = OutputPath(c.format, c.naming, c.name.c_str(), path);
        if (c.path.empty()) {
            EXPECT_EQ(r, -1);
            continue;
        }
        ASSERT_EQ(r, 0);
        EXPECT_EQ(std::string(path), c.path);
    }
}

// The batch run's GIF of a picture name too long for a path: nothing written, and the run says so.
TEST(SaveByFormat, AGifNameTooLongIsAFailureOnItsOwnLine) {
    InTempDir dir;
    PaintScreen(5, 0, [](int x, int y) { return static_cast<uint8_t>(x ^ y); });
    Settings.output_format = FORMAT_GIF;
    std::string name(68, 'x');
    testing::internal::CaptureStdout();
    EXPECT_NE(SaveByFormat(name.data(), SaveNaming::PICTURE_NAME), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "problem saving GIF file\n");
    EXPECT_TRUE(FolderNames(dir.path).empty());
    name = std::string(67, 'x') + ".TGA";
    testing::internal::CaptureStdout();
    EXPECT_EQ(SaveByFormat(name.data(), SaveNaming::PICTURE_NAME), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(FolderNames(dir.path), std::vector<std::string>{std::string(67, 'x') + ".GIF"});
}
