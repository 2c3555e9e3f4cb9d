// The virtual PC's services as the engine calls them: the mouse driver, the BIOS keyboard
// queue, the text screen's read-back and the graphics raster under mode sets and scrolling.
#include <gtest/gtest.h>

#include <vector>

#include "platform/bios.h"
#include "platform/keycodes.h"
#include "platform/mouse.h"
#include "platform/toolkit.h"
#include "platform/video.h"

namespace {

struct Regs { int16_t ax, bx, cx, dx; };
Regs Call(int16_t f, int16_t bx = 0, int16_t cx = 0, int16_t dx = 0) {
    Regs r{f, bx, cx, dx};
    MouseInt33(r.ax, r.bx, r.cx, r.dx);
    return r;
}

TEST(MouseDriver, FunctionsZeroToElevenOnThe640By200Space) {
    MouseInstall(true);
    EXPECT_EQ(Call(0).ax, -1);
    Call(7, 0, 600, 8);  // limits in either order
    Call(8, 0, 0, 192);
    Call(4, 0, 700, 300);
    Regs p = Call(3);
    EXPECT_EQ(p.cx, 600);
    EXPECT_EQ(p.dx, 192);
    MouseHwButton(true);
    MouseHwButton(false);
    MouseHwButton(true);
    Regs press = Call(5, 0);
    EXPECT_EQ(press.ax, 1);  // held now
    EXPECT_EQ(press.bx, 2);
    EXPECT_EQ(Call(5, 0).bx, 0);  // counted since the last query
    MouseHwButton(false);
    EXPECT_EQ(Call(6, 0).bx, 2);
    EXPECT_EQ(Call(6, 0).bx, 0);
    MouseHwMickeys(5, -3);
    MouseHwMickeys(2, 1);
    Regs m = Call(11);
    EXPECT_EQ(m.cx, 7);
    EXPECT_EQ(m.dx, -2);
    EXPECT_EQ(Call(11).cx, 0);
    Call(10, 0, 0x0000, 0x7F18);
    Call(1);
    MouseView v = MouseState();
    EXPECT_TRUE(v.visible);
    EXPECT_EQ(v.cursor_mask, 0x7F18);
    Call(2);
    Call(2);
    Call(1);
    EXPECT_FALSE(MouseState().visible);  // hides nest
    MouseInstall(false);
    EXPECT_EQ(Call(0).ax, 0);  // no driver: the reset reports absence
}

TEST(MouseDriver, TheWheelIsReportedOnlyOnceAskedForAndUntilTheNextReset) {
    MouseInstall(true);
    Call(0);
    MouseHwWheel(3);
    MouseHwButton(true);
    EXPECT_EQ(Call(3).bx, 1) << "the buttons alone, as the period driver answers";
    Regs on = Call(0x11);
    EXPECT_EQ(on.ax, 0x574D);
    EXPECT_EQ(on.cx & 1, 1);
    MouseHwWheel(2);
    MouseHwWheel(-5);
    EXPECT_EQ(Call(3).bx, static_cast<int16_t>(0xFD01)) << "-3 notches in BH, the button in BL";
    EXPECT_EQ(Call(3).bx, 1) << "counted since the last reading";
    MouseHwWheel(1000);
    EXPECT_EQ(Call(3).bx >> 8, 127);
    MouseHwButton(false);
    Call(0);
    MouseHwWheel(2);
    EXPECT_EQ(Call(3).bx, 0) << "a reset turns the report off";
    MouseInstall(false);
}

TEST(BiosKeyboard, FifteenKeysWaitAndInsertToggles) {
    KbdFlush();
    for (int i = 0; i < 16; ++i) KbdPush(KeyWordForChar('a'));
    EXPECT_EQ(KbdQueued(), 15);  // the sixteenth is dropped, as the BIOS does
    KbdFlush();
    EXPECT_EQ(KbdQueued(), 0);
    bool before = KbdInsertOn();
    KbdToggleInsert();
    EXPECT_NE(KbdInsertOn(), before);
    KbdToggleInsert();
    // R and Insert share the key value 0x52, the capital's character and the key's scan code.
    KbdPush(KeyWordForChar('R'));
    KbdPush(KeyWordForName("Ins"));
    EXPECT_EQ(GetKey(), 0x52);
    EXPECT_EQ(GetKey(), 0x52);
}

TEST(TextScreen, ReadScreenNeverReadsOutsideTheScreen) {
    VideoInit();
    WriteText(0, 0, 0, "AB", 15, 1);
    uint8_t cells[8];
    ReadScreen(0, -2, 4, cells);  // two cells left of the screen read blank
    EXPECT_EQ(cells[0], ' ');
    EXPECT_EQ(cells[2], ' ');
    EXPECT_EQ(cells[4], 'A');
    EXPECT_EQ(cells[5], 0x1F);
    ReadScreen(24, 79, 2, cells);  // past the last cell
    EXPECT_EQ(cells[2], ' ');
}

// The BIOS teletype scrolls a graphics screen a text row at a time, and a mode set leaves the
// raster black, whatever was written where: the raster is checked against a plain copy.
TEST(GraphicsRaster, ScrollsAndModeSetsLeaveWhatTheAdapterWould) {
    VideoInit();
    ASSERT_TRUE(VideoSetMode(0x12));  // 640 x 480 x 16, text rows of 16 lines
    const int w = 640, h = 480, cell = 16;
    std::vector<uint8_t> model(static_cast<size_t>(w) * h, 0);
    auto put = [&](int x, int y, uint8_t v) {
        VideoPutPixel(x, y, v);
        model[static_cast<size_t>(y) * w + x] = v;
    };
    put(5, 20, 3);     // the second text row
    put(600, 300, 9);
    put(639, 479, 7);  // the last pixel
    for (int i = 0; i < 30; ++i) TextTeletype('\n');  // from row 0: the 30th scrolls once
    model.erase(model.begin(), model.begin() + static_cast<long>(w) * cell);
    model.resize(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(VideoGetPixel(x, y), model[static_cast<size_t>(y) * w + x]) << x << "," << y;
    TextTeletype('A');  // a glyph on the last row
    ASSERT_TRUE(VideoSetMode(0x10));
    ASSERT_TRUE(VideoSetMode(0x12));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ASSERT_EQ(VideoGetPixel(x, y), 0) << x << "," << y;
    // A smaller mode's set leaves the larger one's written bytes to the larger one's set.
    put(100, 470, 5);
    ASSERT_TRUE(VideoSetMode(0x0D));  // 320 x 200
    ASSERT_TRUE(VideoSetMode(0x12));
    EXPECT_EQ(VideoGetPixel(100, 470), 0);
}

}  // namespace
