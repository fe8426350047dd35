// allocator.h: what the two files of the allocator share, included by
// nothing else: the size of a block's header, the page sizes, whether the
// address sanitizer is on and its poisoning of the storage kept for reuse,
// and the large blocks (largeblocks.cpp) as the entries of blocks.cpp reach
// them, a call per large block.
#ifndef QUENTH_STORAGE_ALLOCATOR_H
#define QUENTH_STORAGE_ALLOCATOR_H

#include <cstddef>

// The address sanitizer is on: g++ says so by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define QUENTH_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUENTH_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(QUENTH_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#define QUENTH_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define QUENTH_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
inline constexpr bool SANITIZED = true;
#else
#define QUENTH_POISON(address, size) ((void)(address), (void)(size))
#define QUENTH_UNPOISON(address, size) ((void)(address), (void)(size))
inline constexpr bool SANITIZED = false;
#endif

inline constexpr size_t HEADER = 8;                     // the count and the mark
inline constexpr size_t HUGEPAGE = size_t(2) << 20;
inline constexpr size_t PAGE = size_t(4) << 10;         // the smallest page

/* The large blocks: LARGEBLOCK bytes or more, header included. */

// The storage of a large block of `total` bytes, header included, of its
// class: a recycled block, or a fresh one; zero: the payload cleared. Null
// when none can be had.
char* largebase(size_t total, bool zero);

// The class size of a block cut from the medium region, 0 for any other.
size_t regionsize(const void* base);

// Puts a freed block of the medium region on its class's list there; false,
// doing nothing, for a block that is not the region's.
bool giveregion(void* base);

// Keeps a freed large block of `usable` bytes (LARGEBLOCK or more) for reuse;
// false when there is no room.
bool keeprecycled(void* base, size_t usable);

// Whether recycled large blocks wait for reuse; and their release to the
// system, with the spare one's.
bool recycledkept();
void trimrecycled();

#endif
