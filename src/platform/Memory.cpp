#include "platform/Memory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace platform {

void BigBlockRelease::operator()(char* block) const { std::free(block); }

BigBlock bigBlock(std::size_t size)
{
    const std::size_t rounded = (size + kBigBlockSize - 1) / kBigBlockSize * kBigBlockSize;
    void* block = std::aligned_alloc(kBigBlockSize, rounded);
    if (!block)
        throw std::bad_alloc();
    // Only advice: refused (no transparent huge pages here), the block is as good.
    (void)::madvise(block, rounded, MADV_HUGEPAGE);
    return BigBlock(static_cast<char*>(block));
}

} // namespace platform
