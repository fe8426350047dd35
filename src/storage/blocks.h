// blocks.h: counted blocks: their layout, the allocator (blocks.cpp and
// largeblocks.cpp) and the two rules of reference counting, applied inline
// at every copy and drop of a single block. The walks that apply the rules
// to whole descriptors, cells and code are references.h.
//
// A counted block of n payload bytes is one allocation of n + 8 bytes; the
// first 32-bit word is the reference count, the second is a mark, and the holder
// keeps the address just behind the two words:
//
//   +0 count   int32   1 when made; a negative count marks a permanent block,
//                      never raised, lowered or freed
//   +4 mark    int32   0 while the block lives, or PLAINBLOCK for a data block
//                      whose cells own nothing (debug builds assert one of the two)
//   +8 payload         n bytes, zero-filled by getblock
//
// The two rules, applied inline at every copy and drop of a single block:
// whoever copies a block address into a new place takes a reference; whoever
// drops one releases it, and the release that brings the count to 0 frees the
// block and clears the holder's field.
//
// Who may jump: every allocation that fails raises error 27 through
// exceptionjump (a thrown ErrorJump).
//
// The allocator serves a request by its size class, header included. Small
// blocks (up to 256 bytes: an element cell, a short name, the cells of a
// short vector) come in the classes of SMALLCLASSBYTES; each block has the
// size of its class and is carved from a slab of that class, and a freed
// one serves the next request of its class. Empty slabs beyond a bound go
// back to the system whole. (The sanitizer builds give each small block a
// malloc of its class size instead, and keep freed ones on a list of their
// class, poisoned.) Large blocks (LARGEBLOCK bytes or more; results of a
// million cells are 40 MB) are made at the size of their class, four
// classes to a doubling, and recycled: a freed one waits in a small list of
// its class and is handed out again, which spares a fresh mapping and its
// page faults. A caller that writes every payload byte takes getblockraw,
// which does not clear a recycled block, and places a fresh one of 2 MB or
// more on huge pages (its first touch is then a few faults instead of
// thousands), one below that in a region of huge pages. The blocks in
// between come from malloc at the size asked. (blocks.cpp: the entries and
// the small blocks; largeblocks.cpp: the large blocks.)
#ifndef QUENTH_STORAGE_BLOCKS_H
#define QUENTH_STORAGE_BLOCKS_H

#include <cassert>
#include <cstddef>
#include <cstdint>

#include "core/structures.h"
#include "report/exception.h"

// Allocation of counted blocks.
void* getblock(size_t bytes);                   // count 1, zero-filled
void* getblockraw(size_t bytes);                // count 1, payload NOT zeroed
void* resizeblock(void* block, size_t bytes);   // keeps the count and the leading bytes;
                                                // the bytes added are not zero-filled; a
                                                // small block within its class may stay
void* shrinkblock(void* block, size_t bytes);   // resizeblock to fewer bytes, which no refusal
                                                // fails: a refused one keeps the block as it is
void freeblock(void* block);                    // frees regardless of the count
void trimblocks();                              // frees the recycled large blocks and the empty slabs

// Blocks of this many bytes (header included) or more are recycled.
constexpr size_t LARGEBLOCK = size_t(256) << 10;

// The sizes of the classes of small blocks, header included; a request takes
// the least that holds it. They fit the commonest blocks without slack: an
// element cell or a nested value's descriptor (48), an octonion's
// components (72), the cells of a pair (88), of three (128).
constexpr size_t SMALLCLASSBYTES[] = {48, 64, 72, 88, 128, 192, 256};

// Debug builds (NDEBUG not defined) count the blocks made and not yet freed;
// a test compares the count before and after a walk. Release builds: -1.
long liveblocks();

#ifdef QUENTH_FAULT_INJECTION
// Storage-fault injection, in test builds only (the CMake option
// QUENTH_FAULTS): failallocation(n) makes the n-th request for counted
// storage from now on (getblock, getblockraw, resizeblock) fail with error
// 27, as exhausted storage does, and with onward every request after it as
// well; 0 disarms it. allocationsmade counts the
// requests since start-up. refusecompilation(true) makes the next request
// that a compilation makes fail so, whatever its number, and false disarms
// it; unlike failallocation it may be called from a signal handler (the
// fuzzing harness refuses storage to a compilation that outruns its run
// limit).
void failallocation(long n, bool onward = false);
long allocationsmade();
void refusecompilation(bool refuse);
#endif

inline int32_t& blockcount(const void* block) {
    return *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(const_cast<void*>(block)) - 8);
}

// The second header word: 0 while a counted block lives, or PLAINBLOCK (see
// below). A freed block waiting for reuse carries FREEDBLOCK there in debug
// builds, and the allocator's own links once it is given back, so that a
// second release of it is caught.
inline int32_t& blockmark(const void* block) {
    return *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(const_cast<void*>(block)) - 4);
}
constexpr int32_t FREEDBLOCK = 0x0DEADB1C;
constexpr int32_t PLAINBLOCK = 1;

inline bool blocklive(const void* block) { return blockmark(block) == 0 || blockmark(block) == PLAINBLOCK; }

// A data block whose cells own nothing: a maker that writes only numbers and
// characters without names (the engines, INTERVAL, copies of such blocks)
// marks its block PLAINBLOCK, and the last release and the copies that take
// references then skip the walk over its cells. Every block starts unmarked,
// and resizeblock unmarks it; a writer that stores a cell copied from another
// value into a marked block (one reused in place) unmarks it first, or marks
// it again only when what it wrote owns nothing either. The mark may be
// missing, never wrong: an unmarked block is walked as any other.
inline void markplain(void* block, bool plain = true) {
    if (block) blockmark(block) = plain ? PLAINBLOCK : 0;
}

// The kinds of descriptor whose cells own something whatever their mark says.
constexpr uint32_t OWNINGKINDS = STRUCTURED | HASOCTONION | HASFILE | HASFUNCTION;

// Whether no cell of pp's data block owns anything, by its mark and its kinds.
inline bool cellsownnothing(const pointer* pp) {
    return pp->data_pointer && blockmark(pp->data_pointer) == PLAINBLOCK && !(pp->type_details & OWNINGKINDS);
}

// Makes permanent a block whose count would pass the largest int32, and keeps
// it for good: only copies that share it can hold it that often, and a block
// kept is safe where a wrapped count would free it under its holders.
void keepforgood(const void* block);

// How many blocks have been kept for good since start-up: storage that a
// program made and did not give back, by design.
size_t keptblocks();

// Takes `times` references on a block (may be none) at once, as that many
// copies of its holder would: count + times unless permanent.
inline void holdblock(const void* block, int32_t times) {
    if (block) {
        assert(blocklive(block) && "reference to a block that is not live");
        int32_t& count = blockcount(block);
        if (count > INT32_MAX - times) keepforgood(block);
        else if (count >= 0) count += times;
    }
}

// Takes a reference on a block (may be none).
inline void holdblock(const void* block) { holdblock(block, 1); }

// Releases `times` references of the holder's at once: a positive count is
// lowered by as many; at 0 the block is freed and the holder's field cleared.
template <typename T>
inline void releaseblock(T*& field, int32_t times) {
    if (field) {
        assert(blocklive(field) && "release of a block that is not live (released twice?)");
        if (blockcount(field) > 0 && (blockcount(field) -= times) <= 0) {
            freeblock(const_cast<void*>(static_cast<const void*>(field)));
            field = nullptr;
        }
    }
}

// Releases the holder's reference.
template <typename T>
inline void releaseblock(T*& field) {
    releaseblock(field, 1);
}

// The next block of several that one result is made of: make() requests
// it, and if storage is refused, the blocks `made` before it go back before
// the jump goes on (null ones are skipped).
template <typename Make, typename... Made>
auto afterblocks(Make&& make, Made*&... made) {
    try {
        return make();
    } catch (const ErrorJump&) {
        (releaseblock(made), ...);
        throw;
    }
}

// Marks a block permanent.
inline void makepermanent(void* block) { blockcount(block) = -1; }

#endif
