/*
 * Checks that String turns null text into empty text, keeps a copy unchanged when its source is
 * reassigned, and compares exactly, with null unequal to non-empty text.
 */
#include <gtest/gtest.h>
#include "tarn/String.h"

TEST(String, NullTextIsEmptyAndCopiesAreIndependent) {
    String none(nullptr);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_STREQ(none.GetText(), "");

    String original("platform.cfg");
    String copy(original);
    original = String("other");
    EXPECT_STREQ(copy.GetText(), "platform.cfg");
    EXPECT_EQ(copy.GetLength(), 12);
    EXPECT_TRUE(copy == "platform.cfg");
    EXPECT_FALSE(copy == "Platform.cfg");
    EXPECT_FALSE(copy == static_cast<const char*>(nullptr));
    EXPECT_TRUE(copy == String("platform.cfg"));
}
