/*
 * Checks the resource table: entries are found by name and type together, and adding the same pair
 * again replaces the old entry. One entry is added during static construction and looked up by the
 * first test.
 */
#include <gtest/gtest.h>
#include "tarn/Tarn.h"

namespace {

const unsigned char embedded[] = {'Z', 'R', 'M', 'F'};
// As the Linux program registers its archive: from a static initialiser.
const bool registered = (Tarn::AddResource("IDR_EARLY", "DAT", embedded, sizeof embedded), true);

}  // namespace

TEST(ResourceTable, FindsWhatWasAddedEvenBeforeMain) {
    ASSERT_TRUE(registered);
    const void* data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(Tarn::FindResource(nullptr, "IDR_EARLY", "DAT", &data, &size));
    // Comparing addresses, not contents, shows that the table hands back the caller's own memory.
    EXPECT_EQ(data, embedded);
    EXPECT_EQ(size, sizeof embedded);
    // Resource names ignore case, as Windows has them.
    EXPECT_TRUE(Tarn::FindResource(nullptr, "idr_early", "dat", &data, &size));
    EXPECT_FALSE(Tarn::FindResource(nullptr, "IDR_EARLY", "WAV", &data, &size));
    EXPECT_FALSE(Tarn::FindResource(nullptr, "IDR_NONE", "DAT", &data, &size));
}

TEST(ResourceTable, AddingAgainReplaces) {
    // Static, so the pointers left in the table stay valid after this test returns.
    static const char first[] = "one";
    static const char second[] = "second";
    Tarn::AddResource("IDR_TWICE", "DAT", first, sizeof first);
    Tarn::AddResource("IDR_TWICE", "DAT", second, sizeof second);
    const void* data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(Tarn::FindResource(nullptr, "IDR_TWICE", "DAT", &data, &size));
    EXPECT_EQ(data, second);
    // Sizes include the terminator: 7 here, against 4 for the replaced "one".
    EXPECT_EQ(size, sizeof second);
}
