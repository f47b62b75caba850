/*
 * Checks the vector helpers against results worked out by hand, first with separate outputs, then
 * with outputs that share variables with the inputs.
 */
#include <gtest/gtest.h>
#include "render/Vector.h"

namespace {

TEST(VectorTest, HelpersGiveTheirTextbookResults) {
    float l = 0;
    VecLength(3, 4, 0, l);
    EXPECT_FLOAT_EQ(l, 5);

    float x, y, z;
    VecNormalize(0, 0, 2, x, y, z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(z, 1);
    VecCross(1, 0, 0, 0, 1, 0, x, y, z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(z, 1);
    // By components: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6, 1*5 - 2*4 = -3.
    VecCross(1, 2, 3, 4, 5, 6, x, y, z);
    EXPECT_EQ(x, -3);
    EXPECT_EQ(y, 6);
    EXPECT_EQ(z, -3);
    VecSubtract(1, 2, 3, 3, 2, 1, x, y, z);
    EXPECT_EQ(x, -2);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(z, 2);
    VecScale(1, -2, 3, 2, x, y, z);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, -4);
    EXPECT_EQ(z, 6);
}

// The outputs may be the very variables that held the inputs.
TEST(VectorTest, OutputsMayAliasInputs) {
    float x = 1, y = 2, z = 3;
    VecCross(x, y, z, 4, 5, 6, x, y, z);
    EXPECT_EQ(x, -3);
    EXPECT_EQ(y, 6);
    EXPECT_EQ(z, -3);

    float ax = 1, ay = 0, az = 0, bx = 0, by = 1, bz = 0;
    VecCross(ax, ay, az, bx, by, bz, bx, by, bz);
    EXPECT_EQ(bx, 0);
    EXPECT_EQ(by, 0);
    EXPECT_EQ(bz, 1);

    x = 0, y = 3, z = 4;
    // The outputs are in reverse order, so z receives 0/5, y 3/5 and x 4/5.
    VecNormalize(x, y, z, z, y, x);
    EXPECT_FLOAT_EQ(z, 0);
    EXPECT_FLOAT_EQ(y, 0.6f);
    EXPECT_FLOAT_EQ(x, 0.8f);

    x = 1, y = 2, z = 3;
    VecSubtract(x, y, z, z, y, x, z, y, x);
    EXPECT_EQ(z, -2);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(x, 2);

    x = 1, y = -2, z = 3;
    // The first result goes to y while y still holds the second input; a helper that wrote before
    // reading everything would lose the -2.
    VecScale(x, y, z, 2, y, z, x);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(z, -4);
    EXPECT_EQ(x, 6);
}

}  // namespace
