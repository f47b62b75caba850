#include <gtest/gtest.h>
#include "ArtFiles.h"
#include "tarn/Tarn.h"

namespace {

// This program links the same embedding object as the real one does, so the
// archive must be registered before main, under the loader's designation.
TEST(EmbeddedArchive, IsRegisteredAsTheDataResourceBeforeMain) {
    const void* data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(Tarn::FindResource(nullptr, "IDR_DATA", "DAT", &data, &size));
    const Bytes archive = ReadWhole(std::string(KIVA_ART_DIR) + "/data.zrmf");
    ASSERT_EQ(size, archive.size());
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data) % 16, 0u);
    EXPECT_EQ(std::memcmp(data, archive.data(), size), 0);
}

}  // namespace
