#include <gtest/gtest.h>

#include <vector>

#include "control/settings.h"
#include "display/pixel_access.h"
#include "display/video_modes.h"
#include "platform/video.h"

namespace {

struct PixelAccessTest : ::testing::Test {
    void SetUp() override {
        VideoInit();
        InitSettings();
    }
    void SetMode(int mode, int chipset = 0) {
        Settings.display_mode = static_cast<int16_t>(mode);
        Settings.expanded_vga = static_cast<int16_t>(chipset);
        ASSERT_EQ(SetDisplayMode(), 1);
        PortLogClear();
    }
    static std::vector<PortWrite> Ports() {
        std::vector<PortWrite> v;
        for (size_t i = 0; i < PortLogSize(); ++i) v.push_back(PortLogAt(i));
        return v;
    }
};

void ExpectPorts(const std::vector<PortWrite>& got, const std::vector<PortWrite>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].port, want[i].port) << "write " << i;
        EXPECT_EQ(got[i].value, want[i].value) << "write " << i;
    }
}

TEST_F(PixelAccessTest, AddressArithmeticOfTheWorkedExamples) {
    Screen.row_bytes = 640;
    EXPECT_EQ(BankedAddress(639, 102), 65919u);  // mode 8: bank 1, offset 383
    EXPECT_EQ(BankedAddress(639, 102) >> 16, 1u);
    EXPECT_EQ(BankedAddress(639, 102) & 0xFFFF, 383u);
    Screen.row_bytes = 800;
    EXPECT_EQ(BankedAddress(799, 599), 479999u);  // mode 9: bank 7, offset 21247
    EXPECT_EQ(BankedAddress(799, 599) >> 16, 7u);
    EXPECT_EQ(BankedAddress(799, 599) & 0xFFFF, 21247u);
    EXPECT_EQ(HerculesOffset(9, 6), 16475);
    EXPECT_EQ(HerculesBit(9), 6);
    EXPECT_EQ(PlanarOffset(13, 2), 161);
    EXPECT_EQ(PlanarMask(13), 0x04);
}

TEST_F(PixelAccessTest, PlanarWriteProgramsTheGraphicsControllerAndRestoresIt) {
    SetMode(3);
    WritePixel(13, 2, 0x1B);
    ExpectPorts(Ports(), {{0x3CE, 5}, {0x3CF, 2}, {0x3CE, 8}, {0x3CF, 0x04},
                          {0x3CE, 5}, {0x3CF, 0}, {0x3CE, 8}, {0x3CF, 0xFF}});
    EXPECT_EQ(ReadPixel(13, 2), 0x0B);
    PortLogClear();
    ReadPixel(13, 2);  // the BIOS read touches no register
    EXPECT_EQ(PortLogSize(), 0u);
}

struct BankCase {
    int chipset, mode, x, y;
    std::vector<PortWrite> ports;
};

TEST_F(PixelAccessTest, BankedAccessSelectsTheBankOfEveryPixel) {
    const BankCase cases[] = {
        // Tseng: segment register, same for read and write.
        {1, 8, 639, 102, {{0x3CD, 0x41}}},
        {1, 9, 799, 599, {{0x3CD, 0x47}}},
        // Paradise: 10h per bank up to 3, then 40h.
        {2, 8, 639, 102, {{0x3CE, 0x09}, {0x3CF, 0x10}}},
        {2, 9, 0, 250, {{0x3CE, 0x09}, {0x3CF, 0x30}}},
        {2, 9, 799, 599, {{0x3CE, 0x09}, {0x3CF, 0x40}}},
    };
    for (const BankCase& c : cases) {
        SetMode(c.mode, c.chipset);
        WritePixel(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), 200);
        SCOPED_TRACE(testing::Message() << "chipset " << c.chipset << " mode " << c.mode);
        ExpectPorts(Ports(), c.ports);
        PortLogClear();
        EXPECT_EQ(ReadPixel(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y)), 200);
        ExpectPorts(Ports(), c.ports);
    }
}

TEST_F(PixelAccessTest, Video7BankSpreadsItsBitsOverThreeRegisters) {
    SetMode(9, 0);
    PortOut(0x3C2, 0xE3);  // misc output with the page bit set
    PortOut(0x3C4, 0xF6);
    PortOut(0x3C5, 0xA3);  // high nibble kept, low nibble replaced
    PortLogClear();
    SelectBank(5);         // bits 0 and 2
    ExpectPorts(Ports(), {{0x3C4, 0xF9}, {0x3C5, 0x01}, {0x3C2, 0xC3}, {0x3C4, 0xF6}, {0x3C5, 0xA5}});
    PortLogClear();
    SelectBank(2);
    ExpectPorts(Ports(), {{0x3C4, 0xF9}, {0x3C5, 0x00}, {0x3C2, 0xE3}, {0x3C4, 0xF6}, {0x3C5, 0xA0}});
}

TEST_F(PixelAccessTest, UnknownChipsetUsesTheBiosWithoutBankSwitching) {
    Settings.display_mode = 7;
    Settings.expanded_vga = 5;
    VideoSetMode(0x13);
    Screen = {639, 399, 640};
    PortLogClear();
    WritePixel(10, 10, 77);
    EXPECT_EQ(PortLogSize(), 0u);
    EXPECT_EQ(ReadPixel(10, 10), 77);
}

TEST_F(PixelAccessTest, ValuesAreKeptModuloTheModesColoursAndOutsideWritesDropped) {
    struct Case { int mode; uint16_t value, stored; };
    const Case cases[] = {{0, 6, 2}, {1, 3, 1}, {2, 17, 1}, {3, 0x1F, 15}, {4, 0x12, 2},
                          {5, 200, 200}, {6, 0xF3, 3}, {7, 200, 200}, {9, 0x1FF, 0xFF}, {10, 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SetMode(c.mode, 1);
        WritePixel(Screen.max_x, Screen.max_y, c.value);
        EXPECT_EQ(ReadPixel(Screen.max_x, Screen.max_y), c.stored);
        WritePixel(0, static_cast<int16_t>(Screen.max_y + 1), 1);  // the row below the screen
        WritePixel(static_cast<int16_t>(Screen.max_x + 1), 0, 1);
        WritePixel(-1, 0, 1);
        EXPECT_EQ(ReadPixel(0, static_cast<int16_t>(Screen.max_y + 1)), 0);
        EXPECT_EQ(ReadPixel(-1, 0), 0);
        EXPECT_EQ(ReadPixel(0, 0), 0);
        EXPECT_EQ(ReadPixel(0, Screen.max_y), 0);  // no wrap onto the row's start
    }
}

}  // namespace
