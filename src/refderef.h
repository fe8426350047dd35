// refderef.h: counted blocks and reference counting.
//
// A counted block of n payload bytes is one zero-filled allocation of n + 8
// bytes; the first 32-bit word is the reference count, the second stays 0, and
// the holder keeps the address just behind the two words. A new block has the
// count 1; a negative count marks a permanent block, never raised, lowered or
// freed. Taking a reference is deep (it walks nested values); releasing one
// whose data block is still shared is shallow. Every allocation that fails
// raises error 27 through exceptionjump.
#ifndef QUENTH_REFDEREF_H
#define QUENTH_REFDEREF_H

#include <cstddef>
#include <cstdint>

#include "structures.h"

// Allocation of counted blocks.
void* getblock(size_t bytes);                   // count 1, zero-filled
void* resizeblock(void* block, size_t bytes);   // keeps the count; new bytes zeroed
void freeblock(void* block);                    // frees regardless of the count

inline int32_t& blockcount(const void* block) {
    return *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(const_cast<void*>(block)) - 8);
}

// Takes a reference on a block (may be none): count + 1 unless permanent.
inline void reference(const void* block) {
    if (block && blockcount(block) >= 0) ++blockcount(block);
}

// Releases the holder's reference: a positive count is lowered by one; at 0 the
// block is freed and the holder's field cleared.
template <typename T>
inline void release(T*& field) {
    if (field && blockcount(field) > 0 && --blockcount(field) == 0) {
        freeblock(const_cast<void*>(static_cast<const void*>(field)));
        field = nullptr;
    }
}

// Marks a block permanent.
inline void makepermanent(void* block) { blockcount(block) = -1; }

void referencepoint(pointer* pp);
void dereferencepoint(pointer* pp);
void referencefun(pointer* pp);
void referencedata(pointer* pp);
void referencedataelems(data* cell, uint32_t n);
void dereferencedata(pointer* pp);
void dereferencedataelems(data* cell, uint32_t n);
void dereferencefun(pointer* fp);
data* copyfun(pointer* fp);
char* stringdup(const char* s);
char* stringcat(const char* a, const char* b);

#endif
