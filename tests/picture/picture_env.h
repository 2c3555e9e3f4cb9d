// A clean picture-input state for each test: fresh settings, the card off, a picture selected,
// and a temporary current directory (the work file "viro.bak" lands there).
#pragma once
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "control/program_state.h"
#include "control/settings.h"
#include "picture/board.h"
#include "picture/pixel_fetch.h"
#include "picture/targa.h"
#include "platform/bios.h"
#include "platform/card_hw.h"
#include "platform/dos.h"
#include "platform/keycodes.h"
#include "render/view_geometry.h"
#include "support/run_viro.h"
#include "support/targa_fixture.h"
#include "ui/browser.h"

class PictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        old_dir_ = cwd;
        ASSERT_EQ(chdir(dir_.path.c_str()), 0);
        ResetProgramState();
        Settings.card_enabled = OFF;  // pictures from files, the first one selected
        PictureInBoard = OFF;
        SelectedPicture = 0;
    }
    void TearDown() override {
        ClosePicture();
        KbdFlush();
        unsetenv("ICB");
        unsetenv("ICBSET");
        unsetenv("TSTAMP");
        ASSERT_EQ(chdir(old_dir_.c_str()), 0);
    }
    std::string Write(const std::string& name, const TargaLayout& layout, const RgbImage& image) {
        EXPECT_TRUE(WriteTarga(dir_.File(name), layout, image));
        return name;
    }
    void WriteBytes(const std::string& name, const std::string& bytes) { WriteFileBytes(dir_.File(name), bytes); }
    bool Exists(const std::string& name) { return access(dir_.File(name).c_str(), F_OK) == 0; }
    // A work file (a temporary of the run's own) is in the folder.
    bool WorkFileThere() {
        for (const std::string& n : FolderNames(dir_.path))
            if (n.rfind(".viro-", 0) == 0) return true;
        return false;
    }

    TempDir dir_;
    std::string old_dir_;
};

inline TargaLayout Layout(uint8_t type, uint8_t depth, uint8_t map_bits = 24) {
    TargaLayout s;
    s.image_type = type;
    s.pixel_depth = depth;
    s.map_bits = map_bits;
    return s;
}

// The colours FetchPixel should give for a picture written by the fixture with this layout.
inline uint16_t ExpectedFetch(const TargaLayout& layout, const RgbImage& shown, int x, int y) {
    const uint8_t* c = shown.At(x, y);
    if (layout.image_type == 3 || layout.image_type == 11) {
        uint16_t g = GrayOf(c[0], c[1], c[2]) >> 3;
        return static_cast<uint16_t>(g << 10 | g << 5 | g);
    }
    uint16_t v = Rgb15Of(c[0], c[1], c[2]);
    bool sixteen = (layout.image_type == 1 || layout.image_type == 9) ? layout.map_bits <= 16 : layout.pixel_depth <= 16;
    if (sixteen && layout.attribute_bit) v |= 0x8000;
    return v;
}
