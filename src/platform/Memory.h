#pragma once

#include <cstddef>
#include <memory>

namespace platform {

// Memory for a store that fills many megabytes in one go and is dropped soon after (the day rows
// of an export), in blocks aligned to 2 MiB that the system is asked to back with huge pages.
// Filled, such a block costs one page fault instead of 512, and on a virtual machine the faults
// are most of what taking memory costs. Where huge pages are not to be had, the block is
// ordinary memory all the same.
constexpr std::size_t kBigBlockSize = 2 * 1024 * 1024;

struct BigBlockRelease {
    void operator()(char* block) const;
};
using BigBlock = std::unique_ptr<char[], BigBlockRelease>;

// A block of at least `size` bytes (the size rounded up to whole 2 MiB). Throws std::bad_alloc
// when there is no memory for it, as new does.
BigBlock bigBlock(std::size_t size);

} // namespace platform
