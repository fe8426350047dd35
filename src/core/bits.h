// bits.h: the tests and counts of the bits of a word that the kind flags and
// the tables need, inline and branch-free.
//
// The build targets every x86-64 processor, and the population-count
// instruction is not among those all of them have: std::popcount there is a
// call of the library's __popcountdi2. The count below is the instruction
// where the compiler may assume it (a build for a processor that has it),
// and otherwise the sum of the bits in ever wider fields, a dozen
// instructions inline; either way a binary runs on every processor it was
// built for.
#ifndef QUENTH_CORE_BITS_H
#define QUENTH_CORE_BITS_H

#include <cstdint>

// Whether more than one bit of x is set.
constexpr bool severalbits(uint32_t x) { return (x & (x - 1)) != 0; }

// The number of bits set in x.
constexpr int bitcount(uint32_t x) {
#if defined(__POPCNT__)
    return __builtin_popcount(x);
#else
    x = x - ((x >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0Fu;
    return static_cast<int>((x * 0x01010101u) >> 24);
#endif
}

#endif
