#include "platform/Memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// Each block starts on a 2 MiB boundary (where a huge page can back it) and holds at least what
// was asked, rounded up to whole 2 MiB, every byte of it usable.
TEST(Memory, BigBlocksAreAlignedAndHoldWhatWasAsked)
{
    const std::size_t sizes[] = {1, platform::kBigBlockSize - 1, platform::kBigBlockSize,
                                 platform::kBigBlockSize + 1, 5 * platform::kBigBlockSize / 2};
    for (const std::size_t size : sizes) {
        SCOPED_TRACE(size);
        const platform::BigBlock block = platform::bigBlock(size);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.get()) % platform::kBigBlockSize, 0u);
        const std::size_t whole =
            (size + platform::kBigBlockSize - 1) / platform::kBigBlockSize * platform::kBigBlockSize;
        std::memset(block.get(), 0x5A, whole);
        EXPECT_EQ(block[0], 0x5A);
        EXPECT_EQ(block[whole - 1], 0x5A);
    }
}

} // namespace
