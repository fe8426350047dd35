// blocks_test.cpp: counted blocks and the allocator: counts, marks, the
// small blocks of every class and their slabs, the large blocks recycled,
// the medium region, exhausted storage.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/blocks.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZEDBUILD = true;
#else
constexpr bool SANITIZEDBUILD = false;
#endif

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
    constexpr size_t count = 2000000;  // 96 MB of the smallest class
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

TEST(CountedBlocks, AMadeBlockHasCountOneAndIsZeroFilled) {
    unsigned char* block = static_cast<unsigned char*>(getblock(100));
    EXPECT_EQ(blockcount(block), 1);
    EXPECT_EQ(blockmark(block), 0);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(block[i], 0) << i;
    releaseblock(block);
    EXPECT_EQ(block, nullptr);

    void* raw = getblockraw(100);
    EXPECT_EQ(blockcount(raw), 1);
    EXPECT_EQ(blockmark(raw), 0);
    releaseblock(raw);
}

TEST(CountedBlocks, ReferenceAndRelease) {
    long before = liveblocks();
    void* block = getblock(16);
    void* holder = block;
    holdblock(block);
    EXPECT_EQ(blockcount(block), 2);
    releaseblock(holder);  // still shared: the field keeps pointing at it
    EXPECT_EQ(holder, block);
    EXPECT_EQ(blockcount(block), 1);
    releaseblock(holder);  // the last reference: freed, and the field reads as empty
    EXPECT_EQ(holder, nullptr);
    if (liveblocks() >= 0) {  // a debug build
        EXPECT_EQ(liveblocks(), before);
    }
    void* none = nullptr;
    holdblock(none);
    releaseblock(none);
    EXPECT_EQ(none, nullptr);
}

TEST(CountedBlocks, APermanentBlockIsNeverRaisedLoweredOrFreed) {
    void* block = getblock(8);
    makepermanent(block);
    void* holder = block;
    for (int i = 0; i < 10; ++i) holdblock(block);
    for (int i = 0; i < 20; ++i) releaseblock(holder);
    EXPECT_EQ(holder, block);
    EXPECT_EQ(blockcount(block), -1);
    freeblock(block);
}

TEST(CountedBlocks, ACountThatWouldPassTheLargestKeepsTheBlockForGood) {
    void* one = getblock(8);
    holdblock(one, INT32_MAX - 2);
    holdblock(one);
    EXPECT_EQ(blockcount(one), INT32_MAX);
    holdblock(one);  // one at a time
    EXPECT_EQ(blockcount(one), -1);
    void* many = getblock(8);
    holdblock(many, INT32_MAX);  // many at once
    EXPECT_EQ(blockcount(many), -1);
    for (void* block : {one, many}) {
        void* holder = block;
        releaseblock(holder);
        EXPECT_EQ(holder, block) << "a block kept for good is never freed under its holders";
    }
}

TEST(CountedBlocks, TheSystemVariableCountOf999999999SurvivesReleases) {
    void* block = getblock(8);
    blockcount(block) = 999999999;
    void* holder = block;
    for (int i = 0; i < 5; ++i) releaseblock(holder);
    EXPECT_EQ(blockcount(block), 999999994);
    freeblock(block);
}

TEST(CountedBlocks, ALargeBlockIsRecycledAndStillZeroFilledByGetblock) {
    const size_t bytes = 1000000 * sizeof(data);  // a result of a million cells
    char* block = static_cast<char*>(getblock(bytes));
    char* first = block;
    std::memset(block, 0x5A, bytes);
    releaseblock(block);
    char* again = static_cast<char*>(getblock(bytes - 1000));  // same size class
    EXPECT_EQ(again, first);
    EXPECT_EQ(blockcount(again), 1);
    EXPECT_EQ(blockmark(again), 0);
    for (size_t i = 0; i < bytes - 1000; i += 4093) ASSERT_EQ(again[i], 0) << i;
    ASSERT_EQ(again[bytes - 1001], 0);
    releaseblock(again);
    char* raw = static_cast<char*>(getblockraw(bytes));
    EXPECT_EQ(raw, first);  // handed out again, and not cleared
    EXPECT_EQ(blockcount(raw), 1);
    releaseblock(raw);
    trimblocks();
}

TEST(CountedBlocks, AFreshUnclearedLargeBlockIsRecycledAndResizable) {
    // Blocks from getblockraw of a million cells and more are placed for huge
    // pages: they must be handed out again like any large block, cleared when
    // asked, and grow like any block.
    for (size_t bytes : {size_t(3) << 20, 1000000 * sizeof(data), size_t(100) << 20}) {
        char* block = static_cast<char*>(getblockraw(bytes));
        char* first = block;
        std::memset(block, 0x5A, bytes);
        releaseblock(block);
        char* again = static_cast<char*>(getblock(bytes));
        EXPECT_EQ(again, first) << bytes;
        for (size_t i = 0; i < bytes; i += 4093) ASSERT_EQ(again[i], 0) << bytes << " " << i;
        ASSERT_EQ(again[bytes - 1], 0) << bytes;
        std::memset(again, 0x33, bytes);
        again = static_cast<char*>(resizeblock(again, bytes + (size_t(8) << 20)));
        EXPECT_EQ(blockcount(again), 1);
        EXPECT_EQ(again[0], 0x33);
        EXPECT_EQ(again[bytes - 1], 0x33) << bytes;
        releaseblock(again);
    }
    trimblocks();
}

TEST(CountedBlocks, MediumBlocksAreRecycledClearedWhenAskedAndResizable) {
    // Results of ten thousand cells and so: below a huge page, above the
    // small blocks.
    for (size_t bytes : {size_t(300000), size_t(10000) * sizeof(data), size_t(1700000)}) {
        char* block = static_cast<char*>(getblockraw(bytes));
        char* first = block;
        std::memset(block, 0x5A, bytes);
        releaseblock(block);
        char* raw = static_cast<char*>(getblockraw(bytes - 100));  // the same class
        EXPECT_EQ(raw, first) << bytes;
        EXPECT_EQ(blockcount(raw), 1);
        EXPECT_EQ(blockmark(raw), 0);
        releaseblock(raw);
        char* cleared = static_cast<char*>(getblock(bytes));
        EXPECT_EQ(cleared, first) << bytes;
        for (size_t i = 0; i < bytes; i += 997) ASSERT_EQ(cleared[i], 0) << bytes << " " << i;
        ASSERT_EQ(cleared[bytes - 1], 0);
        std::memset(cleared, 0x33, bytes);
        holdblock(cleared);
        char* grown = static_cast<char*>(resizeblock(cleared, 3 * bytes));
        EXPECT_EQ(blockcount(grown), 2);
        EXPECT_EQ(grown[0], 0x33);
        EXPECT_EQ(grown[bytes - 1], 0x33);
        std::memset(grown + bytes, 0x44, 2 * bytes);
        char* shrunk = static_cast<char*>(resizeblock(grown, bytes / 2));
        EXPECT_EQ(shrunk[bytes / 2 - 1], 0x33);
        freeblock(shrunk);
    }
    trimblocks();
}

TEST(CountedBlocks, ManyMediumBlocksLiveAtOnceStayApart) {
    // More than the medium region holds (256 MB): the later ones come from
    // malloc, and every block keeps its own bytes through reuse.
    const size_t bytes = size_t(1700000);
    constexpr int count = 170;
    char* blocks[count];
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < count; ++i) {
            blocks[i] = static_cast<char*>(getblockraw(bytes));
            std::memcpy(blocks[i], &i, sizeof i);
            std::memcpy(blocks[i] + bytes - sizeof i, &i, sizeof i);
        }
        for (int i = 0; i < count; ++i) {
            int head, tail;
            std::memcpy(&head, blocks[i], sizeof head);
            std::memcpy(&tail, blocks[i] + bytes - sizeof tail, sizeof tail);
            ASSERT_EQ(head, i);
            ASSERT_EQ(tail, i);
            EXPECT_EQ(blockcount(blocks[i]), 1);
        }
        for (int i = 0; i < count; ++i) releaseblock(blocks[i]);
    }
    trimblocks();
}

// Small blocks of every class, made, resized within their class, from one
// class to another and beyond the classes, keep every byte they had and
// their counts, and lose the plain mark; a block of a slab resized within its
// class stays where it is (the sanitizer builds move every small block). A
// freed one serves the next request of its class, not a larger one.
TEST(CountedBlocks, SmallBlocksOfEachClassKeepTheirBytesAndAreReused) {
    const size_t sizes[] = {8, 40, 41, 56, 57, 64, 65, 80, 81, 120, 184, 200, 248, 249, 400};
    // A block's class by its payload: the least class that holds it with its
    // header, -1 beyond them.
    auto smallclass = [](size_t bytes) {
        for (size_t k = 0; k < std::size(SMALLCLASSBYTES); ++k)
            if (bytes + 8 <= SMALLCLASSBYTES[k]) return int(k);
        return -1;
    };
    for (size_t bytes : sizes) {
        char* block = static_cast<char*>(getblockraw(bytes));
        char fill = 'a';
        std::memset(block, fill, bytes);
        holdblock(block);
        for (size_t grown : {bytes + 1, bytes + 70, size_t(130), size_t(20), size_t(300), size_t(290), size_t(9)}) {
            const size_t kept = std::min(bytes, grown);
            char* const before = block;
            const bool sameclass = smallclass(grown) >= 0 && smallclass(grown) == smallclass(bytes);
            markplain(block);
            block = static_cast<char*>(resizeblock(block, grown));
            if (sameclass && !SANITIZEDBUILD) {
                EXPECT_EQ(block, before) << bytes << " to " << grown;
            }
            bytes = grown;
            EXPECT_EQ(blockcount(block), 2) << bytes;
            EXPECT_EQ(blockmark(block), 0) << bytes;
            for (size_t i = 0; i < kept; ++i) ASSERT_EQ(block[i], fill) << bytes << " " << i;
            fill = fill == 'z' ? 'a' : char(fill + 1);
            std::memset(block, fill, bytes);
        }
        releaseblock(block);
        releaseblock(block);
        EXPECT_EQ(block, nullptr);
    }
    for (size_t bytes : {size_t(40), size_t(100), size_t(150), size_t(240)}) {
        void* block = getblockraw(bytes);
        void* freed = block;
        freeblock(block);
        void* larger = getblockraw(bytes + 64);
        void* again = getblockraw(bytes);
        EXPECT_NE(larger, freed) << bytes;
        EXPECT_EQ(again, freed) << bytes;
        freeblock(again);
        freeblock(larger);
    }
}

TEST(CountedBlocks, ResizingKeepsTheCountAndTheLeadingBytes) {
    char* block = static_cast<char*>(getblock(10));
    std::strcpy(block, "abcdefghi");
    holdblock(block);
    block = static_cast<char*>(resizeblock(block, 100000));
    EXPECT_EQ(blockcount(block), 2);
    EXPECT_STREQ(block, "abcdefghi");
    freeblock(block);
}

// The mark of a block whose cells own nothing: a live block may carry it
// through references and releases; it never outlives the block, and a block
// that grows loses it.
TEST(CountedBlocks, APlainMarkGoesWithItsBlockAndIsLostWhenItGrows) {
    for (size_t bytes : {size_t(40), size_t(4000), size_t(100000), 1000000 * sizeof(data)}) {
        void* block = getblockraw(bytes);
        markplain(block);
        holdblock(block);
        releaseblock(block);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(blockmark(block), PLAINBLOCK) << bytes;
        block = resizeblock(block, 2 * bytes);
        EXPECT_EQ(blockmark(block), 0) << bytes;
        markplain(block);
        void* first = block;
        releaseblock(block);
        void* again = getblockraw(2 * bytes);
        if (again == first) {
            EXPECT_EQ(blockmark(again), 0) << bytes;  // handed out again, unmarked
        }
        releaseblock(again);
    }
    trimblocks();
}

// A freed block too large for the bound of the recycled blocks (a result of
// twenty million cells) waits for the next request of its size, with the
// pages it has touched, rather than going back to the system each time.
TEST(CountedBlocks, ABlockPastTheRecycledBoundServesTheNextOfItsSize) {
    const size_t bytes = 20000000 * sizeof(data);
    char* block = static_cast<char*>(getblockraw(bytes));
    char* first = block;
    for (size_t at = 0; at < bytes; at += bytes / 8) block[at] = 0x5A;
    releaseblock(block);
    char* again = static_cast<char*>(getblockraw(bytes));
    EXPECT_EQ(again, first);
    EXPECT_EQ(blockcount(again), 1);
    EXPECT_EQ(blockmark(again), 0);
    for (size_t at = 0; at < bytes; at += bytes / 8) ASSERT_EQ(again[at], 0x5A) << at;
    releaseblock(again);
    char* other = static_cast<char*>(getblockraw(bytes / 2));  // another size: the kept block goes first
    releaseblock(other);
    trimblocks();
}

TEST(CountedBlocks, ExhaustedStorageIsError27) {
    A_Problem = 0;
    testing::internal::CaptureStderr();
    EXPECT_THROW(getblock(SIZE_MAX - 4), ErrorJump);
    EXPECT_THROW(getblockraw(size_t(1) << 62), ErrorJump);
    const std::string err = testing::internal::GetCapturedStderr();
    // (The address sanitizer adds a warning line of its own, "==pid==WARNING: ...".)
    std::string reports;
    for (size_t at = 0, end; at < err.size(); at = end + 1) {
        end = err.find('\n', at);
        if (end == std::string::npos) end = err.size();
        if (err.compare(at, 2, "==") != 0) reports += err.substr(at, end - at) + "\n";
    }
    EXPECT_EQ(reports, "\n27 - out of main storage.\n\n27 - out of main storage.\n");
    EXPECT_EQ(A_Problem, 1);
    A_Problem = 0;
}

#ifndef NDEBUG
TEST(CountedBlocksDeathTest, ASecondReleaseIsCaught) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            char* block = static_cast<char*>(getblock(LARGEBLOCK));
            char* copy = block;
            releaseblock(block);
            releaseblock(copy);
        },
        "");
}

TEST(CountedBlocks, DebugBuildsCountLiveBlocks) {
    long before = liveblocks();
    void* a = getblock(1);
    void* b = getblockraw(1);
    EXPECT_EQ(liveblocks(), before + 2);
    releaseblock(a);
    releaseblock(b);
    EXPECT_EQ(liveblocks(), before);
}
#endif
