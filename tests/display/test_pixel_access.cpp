#include <gtest/gtest.h>

#include <vector>

#include "control/program_state.h"
#include "control/settings.h"
#include "display/pixel_access.h"
#include "display/video_modes.h"
#include "platform/video.h"

namespace {

struct PixelAccessTest : ::testing::Test {
    void SetUp() override {
        ResetProgramState();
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

// Without the port record the pixel paths may leave out a register sequence that changes
// nothing; the registers after every access must still be those of the full sequence, also
// when something else moved them in between.
TEST_F(PixelAccessTest, RegistersAfterEachAccessAreTheSameWithAndWithoutThePortRecord) {
    struct Case { int mode, chipset; };
    const Case cases[] = {{3, 0}, {4, 0}, {7, 0}, {8, 1}, {8, 2}, {9, 0}, {9, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.chipset);
        struct Snapshot {
            uint8_t seq_index, gc_index, misc_output, seq_f6, seq_f9, gc5, gc8, gc9;
            uint16_t pixel;
            bool operator==(const Snapshot&) const = default;
        };
        std::vector<Snapshot> runs[2];
        std::vector<uint8_t> rasters[2];
        SetMode(c.mode, c.chipset);
        const PortFile start = ::Ports;
        for (int logged = 0; logged <= 1; ++logged) {
            SetMode(c.mode, c.chipset);
            ::Ports = start;
            PortLogEnable(logged != 0);
            uint32_t seed = 99;
            for (int i = 0; i < 3000; ++i) {
                seed = seed * 1103515245u + 12345u;
                const int16_t x = static_cast<int16_t>((seed >> 8) % (Screen.max_x + 1));
                const int16_t y = static_cast<int16_t>((seed >> 20) % (Screen.max_y + 1));
                if (i % 97 == 0) {  // another service moves the registers the paths use
                    PortOut(0x3C4, 0xF6);
                    PortOut(0x3C5, static_cast<uint8_t>(seed));
                    PortOut(0x3C4, static_cast<uint8_t>(i % 2 ? 0xF6 : 0x02));
                    PortOut(0x3C2, static_cast<uint8_t>(seed >> 3));
                    PortOut(0x3CE, static_cast<uint8_t>(i % 3 == 0 ? 5 : i % 3 == 1 ? 9 : 8));
                    PortOut(0x3CF, static_cast<uint8_t>(seed >> 5));
                }
                if (i % 89 == 1) {  // or only moves the index registers
                    PortOut(0x3C4, 0x02);
                    PortOut(0x3CE, static_cast<uint8_t>(i % 2 ? 5 : 8));
                }
                if (i % 3 == 2)
                    WritePixel(x, y, static_cast<uint16_t>(seed >> 13));
                if (i % 5 == 4) {  // a cell's block, often across a bank boundary
                    const uint16_t values[8] = {1, 2, 3, 4, 5, 6, 7, static_cast<uint16_t>(seed)};
                    const int bytes = Screen.row_bytes > 0 ? Screen.row_bytes : 640;
                    const int edge = (1 + (i / 5) % 7) * 65536 + (i / 35) % 5 - 2;
                    const bool near_edge = i % 2 == 0 && edge / bytes < Screen.max_y;
                    WritePixelBlock(near_edge ? static_cast<int16_t>(edge % bytes) : x,
                                    near_edge ? static_cast<int16_t>(edge / bytes - (i / 10) % 2) : y, 4, 2, values);
                    runs[logged].push_back({::Ports.seq_index, ::Ports.gc_index, ::Ports.misc_output, ::Ports.seq[0xF6],
                                            ::Ports.seq[0xF9], ::Ports.gc[5], ::Ports.gc[8], ::Ports.gc[9], 0});
                }
                const uint16_t pixel = ReadPixel(x, y);
                runs[logged].push_back({::Ports.seq_index, ::Ports.gc_index, ::Ports.misc_output, ::Ports.seq[0xF6],
                                        ::Ports.seq[0xF9], ::Ports.gc[5], ::Ports.gc[8], ::Ports.gc[9], pixel});
            }
            rasters[logged].assign(Video.raster, Video.raster + Video.width * Video.height);
        }
        PortLogEnable(true);
        ASSERT_EQ(runs[0].size(), runs[1].size());
        for (size_t i = 0; i < runs[0].size(); ++i) ASSERT_TRUE(runs[0][i] == runs[1][i]) << "access " << i;
        EXPECT_TRUE(rasters[0] == rasters[1]);
    }
}

}  // namespace
