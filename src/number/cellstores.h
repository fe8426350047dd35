// cellstores.h: how the loops that make a fresh result write its cells.
//
// A fresh result block is not cleared (getblockraw): its loop writes each
// cell's head, payload word and name slot, the words a reader may take for
// a value or a pointer, and leaves the rest. A result too large for the
// caches is streamed instead, each cell written whole.
#ifndef QUENTH_NUMBER_CELLSTORES_H
#define QUENTH_NUMBER_CELLSTORES_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "core/structures.h"

// The payload word of a cell: the 8 bytes behind the head, where an INTEGER,
// a character or a REAL is held.
inline void storeword(data& cell, uint64_t word) {
    std::memcpy(reinterpret_cast<char*>(&cell) + 8, &word, sizeof word);
}

// The head of a cell (type, subtype, subdetail) in one store.
[[gnu::always_inline]] inline void storehead(data& cell, uint32_t type, uint16_t subtype, uint16_t subdetail) {
    const uint64_t head = type | uint64_t(subtype) << 32 | uint64_t(subdetail) << 48;
    std::memcpy(&cell, &head, sizeof head);
}

// A finished cell written past the caches. A fresh result larger than the
// caches would otherwise be read in, line by line, only to be overwritten;
// streamed, its lines go straight to memory. The cell is written whole, so
// that every line is filled and none is written in part.
[[gnu::always_inline]] inline void streamcell(data& to, const data& cell) {
    for (size_t at = 0; at < sizeof(data); at += sizeof(long long)) {
        long long word;
        std::memcpy(&word, reinterpret_cast<const char*>(&cell) + at, sizeof word);
#if defined(__x86_64__)
        _mm_stream_si64(reinterpret_cast<long long*>(reinterpret_cast<char*>(&to) + at), word);
#else
        std::memcpy(reinterpret_cast<char*>(&to) + at, &word, sizeof word);
#endif
    }
}

// Orders the streamed cells before what follows them.
inline void streamed() {
#if defined(__x86_64__)
    _mm_sfence();
#endif
}

// Fresh results of this many bytes or more are streamed: below it, the
// result is likely still in the caches when the next operation reads it.
constexpr size_t STREAMBYTES = size_t(16) << 20;

#endif
