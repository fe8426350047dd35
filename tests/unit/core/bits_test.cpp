// bits_test.cpp: the counts and tests of bits, against the library's count.
#include <bit>
#include <cstdint>

#include <gtest/gtest.h>

#include "core/bits.h"

namespace {

TEST(Bits, CountsAndTestsAgreeWithTheLibrary) {
    const uint32_t words[] = {0, 1, 2, 3, 0x80000000u, 0xFFFFFFFFu, 0x55555555u, 0xAAAAAAAAu,
                              0x0F0F0F0Fu, 0x7F00u, 0x00FF00FFu, 0x80000001u, 0x12345678u, 0xFFFFFFFEu};
    for (uint32_t word : words) {
        EXPECT_EQ(bitcount(word), std::popcount(word)) << std::hex << word;
        // Zero and a lone top bit (0x80000000) must both give false; 3 and 0x80000001, with two
        // bits each, give true.
        EXPECT_EQ(severalbits(word), std::popcount(word) > 1) << std::hex << word;
    }
    // Every position alone, then its complement: the shifted 1 is unsigned, so bit 31 gives
    // 0x80000000, and its complement 0x7FFFFFFF counts 31.
    for (int bit = 0; bit < 32; ++bit) {
        EXPECT_EQ(bitcount(uint32_t(1) << bit), 1);
        EXPECT_FALSE(severalbits(uint32_t(1) << bit));
        EXPECT_EQ(bitcount(~(uint32_t(1) << bit)), 31);
    }
}

}  // namespace
