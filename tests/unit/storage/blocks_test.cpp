// blocks_test.cpp: the allocator of small blocks: empty slabs go back to the
// system, and the sanitizer builds poison the blocks their lists keep.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/blocks.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)

// A freed small block waits on its class's list, poisoned: reading it is a
// use after free that the sanitizer reports, where without the poison the
// read would go unseen (the block is still the allocator's).
TEST(SmallBlocksDeathTest, AUseAfterFreeThroughAListIsReported) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            char* block = static_cast<char*>(getblock(40));
            char* freed = block;
            releaseblock(block);
            std::printf("%d\n", static_cast<volatile char*>(freed)[20]);
        },
        "use-after-poison");
}

#else

// The address space of the process, in kilobytes.
long addressspace() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7));
    return -1;
}

// Small blocks dropped by the million leave no storage behind among live
// ones: their slabs, once empty, go back beyond a bound of 64 MB of those
// kept, and every empty one when the kept blocks are trimmed.
TEST(SmallBlocks, EmptySlabsGoBackToTheSystem) {
    trimblocks();
    const long before = addressspace();
    ASSERT_GT(before, 0);
    constexpr size_t count = 1500000;  // 96 MB of the smallest class
    std::vector<void*> blocks(count);
    for (void*& block : blocks) block = getblockraw(40);
    const long peak = addressspace();
    EXPECT_GT(peak - before, 90000);
    for (void*& block : blocks) releaseblock(block);
    std::vector<void*>().swap(blocks);
    EXPECT_LT(addressspace(), before + 66000) << "KiB";
    trimblocks();
    EXPECT_LT(addressspace(), before + 4096) << "KiB";
}

#endif

}  // namespace
