// A rendering test bench: the virtual PC reset, the settings at their start values, and a
// picture opened from a Targa file written in a fresh directory.
#pragma once
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <unistd.h>

#include "control/program_state.h"
#include "control/settings.h"
#include "display/pixel_access.h"
#include "display/video_modes.h"
#include "picture/capture.h"
#include "picture/targa.h"
#include "platform/bios.h"
#include "platform/video.h"
#include "render/render_driver.h"
#include "render/view_geometry.h"
#include "support/run_viro.h"
#include "support/targa_fixture.h"
#include "ui/browser.h"

struct RenderFixture : ::testing::Test {
    TempDir dir;
    std::string old_dir;

    void SetUp() override {
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        old_dir = cwd;
        ASSERT_EQ(chdir(dir.path.c_str()), 0);  // the work file lands there
        ResetProgramState();
        Settings.card_enabled = OFF;  // pictures from files, the first one selected
        PictureInBoard = OFF;
        SelectedPicture = 0;
    }
    void TearDown() override {
        ClosePicture();
        KbdFlush();
        ASSERT_EQ(chdir(old_dir.c_str()), 0);
    }

    // Opens the picture as a 24-bit Targa file.
    void Open(const RgbImage& image) {
        std::string path = dir.File("pic.tga");
        ASSERT_TRUE(WriteTarga(path, TargaLayout{}, image));
        ASSERT_EQ(OpenPicture(path.c_str()), 0);
    }

    static RgbImage Picture(int w, int h, const std::function<void(int, int, uint8_t*)>& colour) {
        RgbImage im;
        im.width = w;
        im.height = h;
        im.rgb.resize(static_cast<size_t>(w) * h * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) colour(x, y, &im.rgb[3 * (static_cast<size_t>(y) * w + x)]);
        return im;
    }
    static RgbImage Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
        return Picture(w, h, [=](int, int, uint8_t* p) { p[0] = r; p[1] = g; p[2] = b; });
    }

    // Screen rows on which any pixel is not 0, from the bottom up.
    static std::vector<int> DrawnRows() {
        std::vector<int> rows;
        for (int y = Screen.max_y; y >= 0; --y)
            for (int x = 0; x <= Screen.max_x; ++x)
                if (ReadPixel(static_cast<int16_t>(x), static_cast<int16_t>(y))) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    }
    // Pixels of a screen row that are not 0.
    static int LitInRow(int y) {
        int n = 0;
        for (int x = 0; x <= Screen.max_x; ++x) n += ReadPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)) != 0;
        return n;
    }
};
