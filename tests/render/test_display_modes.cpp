/*
 * Compares the full list of modes each predicate accepts with the expected one, and spot-checks
 * that the named mode constants index the matching entries of DisplayModes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "render/render_driver.h"

namespace {

std::vector<int> ModesWhere(bool (*predicate)(int)) {
    std::vector<int> modes;
    // Both -1 and DISPLAY_MODES lie just outside the table, so a predicate that accepts either
    // adds an index and its comparison fails. Modes are collected in rising order, so the expected
    // lists must be in that order too.
    for (int m = -1; m <= DISPLAY_MODES; ++m)
        if (predicate(m)) modes.push_back(m);
    return modes;
}

// Each predicate picks the modes the adapters give it, and no index outside 0..10.
TEST(DisplayModeTest, PredicatesPickTheModesOfTheirAdapters) {
    struct Case { const char* name; bool (*predicate)(int); std::vector<int> modes; };
    const Case cases[] = {
        {"CGA", IsCgaMode, {0, 1}},
        {"EGA", IsEgaMode, {2, 3, 4}},
        {"VGA and super-VGA", IsVgaMode, {5, 6, 7, 8, 9}},
        {"256 colours", IsVga256Mode, {5, 7, 8, 9}},
        {"16 colours", IsSixteenColourMode, {2, 3, 4, 6}},
        {"super-VGA", IsSuperVgaMode, {7, 8, 9}},
        {"Hercules", IsHerculesMode, {10}},
        {"PIK of video memory", IsSavedFromVideoMemory, {0, 1, 10}},
    };
    for (const Case& c : cases) EXPECT_EQ(ModesWhere(c.predicate), c.modes) << c.name;
}

TEST(DisplayModeTest, NamesAreTheIndicesOfTheTable) {
    // The label text is compared, including its surrounding spaces, not the pointer.
    EXPECT_STREQ(DisplayModes[CGA_640X200_BW].label, " 640x200-BW ");
    EXPECT_STREQ(DisplayModes[VGA_320X200X256].label, " 320x200x256 ");
    EXPECT_EQ(DisplayModes[EGA_640X350].height, 350);
    EXPECT_EQ(DisplayModes[VGA_640X480X16].colors, 16);
    EXPECT_EQ(DisplayModes[SVGA_800X600].width, 800);
    EXPECT_STREQ(DisplayModes[HERCULES_720X348].adapter, "Hercules");
}

}  // namespace
