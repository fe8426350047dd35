// refderef.h: counted blocks and reference counting. The allocator is
// blocks.cpp; the walks, copyfun, the counted strings and sharecells are
// references.cpp.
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
// The walkers apply the rules to whole descriptors, cells and code. Taking a
// reference is always deep (it walks nested values); releasing one whose data
// block is still shared is shallow (two count changes whatever the size, and a
// third for the name of a scalar's cell, which every copy references), and
// only the last release of a nested or octonion-carrying value visits its
// cells. Scalars are walked like the cells of an array at both ends, so that
// the last release of an enclosed or octonion scalar frees what its cell owns.
// A walk can stand for several holders at once (`times`), with the counts
// that as many walks would leave; the walk of a block's cells gathers the
// nested values they share, so that a million copies of one nested value
// (a reshaped constant) cost one walk of it, not a million.
// A cell owns the name in its `name_pointer` only when its subdetail carries
// NAMED (a HANDLE cell always owns its file name, and its substructure block,
// which the last release frees after closing the stream).
//
// Code: releasing a code block or a program area releases what its cells own:
// constants (deeply only at their last reference, so that a constant pushed
// and still on the stack survives the program), nested definitions, and the
// source text of instruction (OPERATOR) cells, the block of a numbered
// local's number, and the counts that a name, address or label cell holds on
// its name, its value cell and the table it was bound under (releasetable);
// a body's FUNCTIONEND cell holds its table too, and its header copy the
// continuation that YIELD hung on it.
// Taking a reference on a FUNCTION raises its shape and code block by two
// (referencefun and the plain step); releasing the last copy lowers them once.
//
// Who may jump: every allocation that fails raises error 27, and a walk that
// meets a cell of unknown kind raises error 991, both through exceptionjump
// (a thrown ErrorJump). The cells visited before keep their new counts.
//
// Large blocks (results of a million cells are 40 MB) are recycled: a freed
// block of LARGEBLOCK bytes or more waits in a small free list by size class
// and is handed out again, which spares a fresh mapping and its page faults.
// A caller that writes every payload byte takes getblockraw, which does not
// clear a recycled block, and places a fresh one of 2 MB or more on huge pages
// (its first touch is then a few faults instead of thousands).
#ifndef QUENTH_STORAGE_REFDEREF_H
#define QUENTH_STORAGE_REFDEREF_H

#include <cassert>
#include <cstddef>
#include <cstdint>

#include "core/structures.h"
#include "report/exception.h"

// Allocation of counted blocks.
void* getblock(size_t bytes);                   // count 1, zero-filled
void* getblockraw(size_t bytes);                // count 1, payload NOT zeroed
void* resizeblock(void* block, size_t bytes);   // keeps the count and the leading bytes;
                                                // the bytes added are not zero-filled
void freeblock(void* block);                    // frees regardless of the count
void trimblocks();                              // frees the recycled large blocks

// Blocks of this many bytes (header included) or more are recycled.
constexpr size_t LARGEBLOCK = size_t(256) << 10;

// Debug builds (NDEBUG not defined) count the blocks made and not yet freed;
// a test compares the count before and after a walk. Release builds: -1.
long liveblocks();

#ifdef QUENTH_FAULT_INJECTION
// Storage-fault injection, in test builds only (the CMake option
// QUENTH_FAULTS): failallocation(n) makes the n-th request for counted
// storage from now on (getblock, getblockraw, resizeblock) fail with error
// 27, as exhausted storage does; 0 disarms it. allocationsmade counts the
// requests since start-up. refusecompilation(true) makes the next request
// that a compilation makes fail so, whatever its number, and false disarms
// it; unlike failallocation it may be called from a signal handler (the
// fuzzing harness refuses storage to a compilation that outruns its run
// limit).
void failallocation(long n);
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
inline void reference(const void* block, int32_t times) {
    if (block) {
        assert(blocklive(block) && "reference to a block that is not live");
        int32_t& count = blockcount(block);
        if (count > INT32_MAX - times) keepforgood(block);
        else if (count >= 0) count += times;
    }
}

// Takes a reference on a block (may be none).
inline void reference(const void* block) { reference(block, 1); }

// Releases `times` references of the holder's at once: a positive count is
// lowered by as many; at 0 the block is freed and the holder's field cleared.
template <typename T>
inline void release(T*& field, int32_t times) {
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
inline void release(T*& field) {
    release(field, 1);
}

// The next block of several that one result is made of: make() requests
// it, and if storage is refused, the blocks `made` before it go back before
// the jump goes on (null ones are skipped).
template <typename Make, typename... Made>
auto afterblocks(Make&& make, Made*&... made) {
    try {
        return make();
    } catch (const ErrorJump&) {
        (release(made), ...);
        throw;
    }
}

// Marks a block permanent.
inline void makepermanent(void* block) { blockcount(block) = -1; }

// The walkers. pp: a descriptor (a stack slot, a value slot, a nested-value
// block's descriptor or a code cell), which itself is not counted.
void referencepoint(pointer* pp, int32_t times = 1);    // the references a new copy needs (times copies)
void dereferencepoint(pointer* pp, int32_t times = 1);  // drops one copy's references (pp may be null)
void referencefun(pointer* pp, int32_t times = 1);      // shape block and data block + 1
void referencedata(pointer* pp);                // referencedataelems over its data block
void referencedataelems(data* cell, uint32_t n, int32_t times = 1);  // as `times` new holders
void dereferencedata(pointer* pp);              // dereferencedataelems over its data block
void dereferencedataelems(data* cell, uint32_t n);
void dereferencefun(pointer* fp);               // a FUNCTION, or the first cell of a program area
void releasecodecell(pointer* cell);            // what one cell of code or of a program area owns
void releasevaluecell(data*& field);            // one hold on a name's value cell, its value at the last
void releasecell(data* cell);                   // what one element cell owns, by its block's last holder
void releaseshare(const pointer& holder);       // holder's references on its data block, not its shape
void ownscalarcell(pointer* top);               // a shared named scalar's cell in a block of its own

// Whether the reference and release walks visit the cells of pp's data block
// for each of its holders: nested values, octonion blocks and handles (whose
// cell owns its stream, name and substructure) are flagged on the descriptor,
// and a permanent block's cells are never visited (what they hold is held for
// good).
inline bool walksintocells(const pointer* pp) {
    return (pp->type_details & (STRUCTURED | HASOCTONION | HASFILE)) && pp->data_pointer &&
           blockcount(pp->data_pointer) >= 0;
}

data* copyfun(pointer* fp);                     // a new code block, references taken
char* stringdup(const char* s);
char* stringcat(const char* a, const char* b);

// Copies n whole cells from `from` to `to`; each copy takes its own references
// on the blocks it points to (a nested value, a function's blocks, the
// components of an octonion, the name of a named cell), so that the copies
// and the originals may be released independently. Handles are copied as they
// stand: their stream is not counted, so callers keep them out.
void sharecells(data* to, const data* from, uint32_t n);
// The references that n cells just copied whole from a block that stays need.
void sharereferences(data* cells, uint32_t n);

#endif
