// The one reader of the period's decimal numbers, as both front doors take a brightness.
#include <gtest/gtest.h>

#include <cstring>

#include "control/period_number.h"

namespace {

struct NumberCase {
    const char* text;
    bool exponent;
    size_t length;  // characters that form the number; 0: none
    double value;
};

TEST(PeriodNumber, ReadsSignDigitsPointAndTheExponentOnlyWhenAsked) {
    const NumberCase cases[] = {
        {"1.5", false, 3, 1.5},   {"-.5", false, 3, -0.5},  {"+2.", false, 3, 2.0},  {"2e1", false, 1, 2.0},
        {"2e1", true, 3, 20.0},   {"2e", true, 1, 2.0},     {"2e+", true, 1, 2.0},   {"1.5x", true, 3, 1.5},
        {"", true, 0, 0.0},       {"+", true, 0, 0.0},      {"-.", true, 0, 0.0},    {"inf", true, 0, 0.0},
        {"nan", true, 0, 0.0},    {"0x3", true, 1, 0.0},    {" 1", true, 0, 0.0},    {"-0.25", false, 5, -0.25},
    };
    for (const NumberCase& c : cases) {
        double v = -99;
        const char* end = ReadPeriodNumber(c.text, c.exponent, &v);
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.length) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
}

TEST(PeriodNumber, LeadingFormsSkipWhiteSpaceAndClampLongIntegers) {
    EXPECT_DOUBLE_EQ(LeadingNumber("  -2.5e-1rest"), -0.25);
    EXPECT_DOUBLE_EQ(LeadingNumber("x1"), 0.0);
    EXPECT_EQ(LeadingInteger(" +42abc"), 42);
    EXPECT_EQ(LeadingInteger("-7"), -7);
    EXPECT_EQ(LeadingInteger("x"), 0);
    EXPECT_LE(LeadingInteger("99999999999999999999999"), 10000000);  // no overflow
}

}  // namespace
