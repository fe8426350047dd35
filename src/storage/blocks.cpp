// blocks.cpp: the allocator of counted blocks: its entries, the slabs of
// small blocks (and the sanitizer builds' lists of them), the storage-fault
// injection of test builds and the storage of the C++ library. The large
// blocks are largeblocks.cpp.
#include "storage/references.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "report/exception.h"
#include "storage/allocator.h"

#if defined(QUENTH_ADDRESS_SANITIZER)
// Under the address sanitizer a request it cannot serve returns null, as it
// does without it, so that exhausted storage is error 27 in both builds.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

/* The allocator of counted blocks.
 *
 * A request is served by its size, header included: up to SMALLBYTES by a
 * block of its small class (below), from LARGEBLOCK on by a large block of
 * its class (largeblocks.cpp: recycled, on huge pages, or cut from the medium
 * region), and in between by malloc. A freed block goes back the way it
 * came: a block of a slab to its slab (the map of slabs knows each slab and
 * its class), a block of the medium region to its class's list there; any
 * other block by its usable size, which the allocator reports, since the
 * header has no room for a size: to the sanitizer builds' small lists,
 * among the recycled large blocks, or back to malloc. */
namespace {

#ifndef NDEBUG
long live;                              // blocks made and not yet freed
#endif

/* Small blocks.
 *
 * Small blocks (a scalar's element cell, a short name, the cells and shape of
 * a short vector) are made and dropped by the hundred in every program, and a
 * vector of short vectors makes three of them per element. They come in
 * the classes of SMALLCLASSBYTES (blocks.h), each block the size of its
 * class, and a freed block serves the next request of its class, which costs
 * far less than the allocator's own bins.
 *
 * Each class carves its blocks from slabs of its own: SLAB bytes of address
 * space mapped apart from everything else and aligned to their size, a
 * header (`slab`) and then the blocks. The header counts the slab's live
 * blocks and lists its free ones; the class lists its slabs that have a free
 * block (`openslabs`) and takes the next block from the first. A slab whose
 * blocks are all free again stays for the next blocks of its class, as long
 * as the empty slabs hold no more than EMPTYKEPT bytes in all: beyond that
 * those past half of it go back to the system whole, and all of them once
 * storage runs out. So the storage of the small blocks a program has dropped
 * does not lie scattered among live ones, where a larger request could
 * never have it. A map by address (`slabmap`, a byte for each slab's place)
 * tells a block of a slab from any other, and its class; a block whose slab
 * could not be mapped comes from malloc. A free block's link to the next
 * lies behind its header, which keeps what a debug build writes into a
 * freed block's header, so that a second release of it is caught.
 *
 * The sanitizer builds give every small block a malloc of its own instead:
 * the leak checker knows only malloc's blocks, and the blocks it scans for
 * pointers. A freed one waits on a list of its class, up to a bound in all,
 * poisoned for the address sanitizer, so that a use after free through the
 * list, a second release included, is reported as one. */
constexpr int SMALLCLASSES = int(sizeof SMALLCLASSBYTES / sizeof SMALLCLASSBYTES[0]);
constexpr size_t SMALLBYTES = SMALLCLASSBYTES[SMALLCLASSES - 1];  // the size of the largest class
constexpr size_t SMALLSTEP = 8;                 // every class size is a multiple of it

// The class of each request size (header included) by SMALLSTEP: the least
// that holds it.
constexpr auto SMALLCLASSOF = [] {
    struct table {
        uint8_t of[SMALLBYTES / SMALLSTEP];
    } classes{};
    int k = 0;
    for (size_t step = 0; step < SMALLBYTES / SMALLSTEP; ++step) {
        while (SMALLCLASSBYTES[k] < (step + 1) * SMALLSTEP) ++k;
        classes.of[step] = static_cast<uint8_t>(k);
    }
    return classes;
}();
static_assert(SMALLBYTES % SMALLSTEP == 0 && SMALLCLASSBYTES[0] >= HEADER + sizeof(char*));

// The class of a request of total bytes (header included, at most SMALLBYTES).
inline int smallclass(size_t total) { return SMALLCLASSOF.of[(total - 1) / SMALLSTEP]; }
inline size_t classbytes(int k) { return SMALLCLASSBYTES[k]; }

inline char* nextfree(const char* base) {
    char* next;
    std::memcpy(&next, base + HEADER, sizeof next);
    return next;
}
inline void setnextfree(char* base, char* next) { std::memcpy(base + HEADER, &next, sizeof next); }

constexpr size_t SLAB = size_t(64) << 10;
constexpr int SLABSHIFT = 16;
static_assert(SLAB == size_t(1) << SLABSHIFT);
constexpr size_t SLABHEAD = 64;                 // the header's room: blocks start this far in
constexpr size_t EMPTYKEPT = size_t(64) << 20;  // bytes of empty slabs kept at most

// A slab is open (on its class's list) exactly while `free` is not null.
struct slab {
    char* free;         // the first free block, or null when every block is live
    char* fresh;        // the first block never listed: blocks are listed a page at a time
    slab* next;         // the class's open slabs
    slab* prev;
    uint32_t live;      // blocks handed out and not given back
};
static_assert(sizeof(slab) <= SLABHEAD);

slab* openslabs[SMALLCLASSES];
// The slabs that have lost their last live block since the last count: so
// many may be empty now (some may have live blocks again), and once there
// could be more than the bound, they are counted (sweepslabs).
size_t emptied;
constexpr size_t EMPTYSLABS = EMPTYKEPT / SLAB;

// The map of slabs: for each SLAB of address space below 2^ADDRESSBITS, its
// class + 1 when a slab lies there, else 0; a leaf of the map covers
// 2^LEAFSHIFT slabs and is made with the first slab in its range.
constexpr int ADDRESSBITS = 48;
constexpr int LEAFSHIFT = 16;
uint8_t* slabmap[size_t(1) << (ADDRESSBITS - SLABSHIFT - LEAFSHIFT)];

inline uint8_t* slabentry(const void* base, bool make) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(base);
    if (address >> ADDRESSBITS) return nullptr;
    uint8_t*& leaf = slabmap[address >> (SLABSHIFT + LEAFSHIFT)];
    if (!leaf) {
        if (!make) return nullptr;
        void* made = mmap(nullptr, size_t(1) << LEAFSHIFT, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (made == MAP_FAILED) return nullptr;
        leaf = static_cast<uint8_t*>(made);
    }
    return leaf + ((address >> SLABSHIFT) & ((size_t(1) << LEAFSHIFT) - 1));
}

// The class + 1 of a block of a slab; 0 for any other block.
inline int slabclass(const void* base) {
    const uint8_t* entry = slabentry(base, false);
    return entry ? *entry : 0;
}

// SLAB bytes of fresh storage aligned to SLAB, or null. Tried first just
// below the last slab mapped, where the kernel puts the next mapping when it
// has the room, so that the slabs lie side by side as one mapping; otherwise
// twice the room is mapped and cut to the aligned part.
char* mapslab() {
    static char* below;
    constexpr int access = PROT_READ | PROT_WRITE, kind = MAP_PRIVATE | MAP_ANONYMOUS;
    if (below) {
        void* made = mmap(below, SLAB, access, kind, -1, 0);
        if (made == below) {
            below -= SLAB;
            return static_cast<char*>(made);
        }
        if (made != MAP_FAILED) munmap(made, SLAB);
    }
    void* made = mmap(nullptr, 2 * SLAB, access, kind, -1, 0);
    if (made == MAP_FAILED) return nullptr;
    char* start = static_cast<char*>(made);
    char* aligned = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + SLAB - 1) & ~(SLAB - 1));
    if (aligned > start) munmap(start, size_t(aligned - start));
    if (aligned + SLAB < start + 2 * SLAB) munmap(aligned + SLAB, size_t(start + 2 * SLAB - (aligned + SLAB)));
    below = aligned - SLAB;
    return aligned;
}

void openslab(int k, slab* s) {
    s->prev = nullptr;
    s->next = openslabs[k];
    if (s->next) s->next->prev = s;
    openslabs[k] = s;
}

void closeslab(int k, slab* s) {
    if (s->prev) s->prev->next = s->next;
    else openslabs[k] = s->next;
    if (s->next) s->next->prev = s->prev;
}

// Lists the slab's fresh blocks that start within its next page, when its
// list is empty: the pages of a slab are touched as its blocks are first
// needed. A slab with no fresh block left is full, and leaves its class's list.
[[gnu::noinline]] void listfresh(int k, slab* s) {
    const size_t bytes = classbytes(k);
    char* const end = reinterpret_cast<char*>(s) + SLAB;
    char* block = s->fresh;
    if (block + bytes > end) {
        closeslab(k, s);
        return;
    }
    char* const page = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(block) | (PAGE - 1)) + 1);
    s->free = block;
    for (; block + bytes < page && block + 2 * bytes <= end; block += bytes) setnextfree(block, block + bytes);
    setnextfree(block, nullptr);
    s->fresh = block + bytes;
}

// A new slab of class k, open and empty; null when no storage can be mapped
// for it.
[[gnu::noinline, gnu::cold]] slab* newslab(int k) {
    char* memory = mapslab();
    if (!memory) return nullptr;
    uint8_t* entry = slabentry(memory, true);
    if (!entry) {
        munmap(memory, SLAB);
        return nullptr;
    }
    *entry = static_cast<uint8_t>(k + 1);
    slab* s = reinterpret_cast<slab*>(memory);
    s->fresh = memory + SLABHEAD;
    s->live = 0;
    openslab(k, s);
    listfresh(k, s);
    return s;
}

void releaseslab(int k, slab* s) {
    closeslab(k, s);
    *slabentry(s, false) = 0;
    munmap(s, SLAB);
}

// Gives back the empty slabs beyond the first `keep`, and counts those kept.
void sweepslabs(size_t keep) {
    size_t kept = 0;
    for (int k = 0; k < SMALLCLASSES; ++k) {
        for (slab* s = openslabs[k]; s;) {
            slab* next = s->next;
            if (s->live == 0) {
                if (kept < keep) ++kept;
                else releaseslab(k, s);
            }
            s = next;
        }
    }
    emptied = kept;
}

// The next free block of an open slab of class k.
[[gnu::always_inline]] inline char* takeblock(int k, slab* s) {
    char* base = s->free;
    s->free = nextfree(base);
    ++s->live;
    if (!s->free) [[unlikely]] listfresh(k, s);
    return base;
}

// A block of class k when the class has no open slab: from a new slab, or
// from malloc when none can be had (null when neither can). Out of line, so
// that the path taken nearly always saves no registers.
[[gnu::noinline, gnu::cold]] char* unslabbedblock(int k) {
    if (slab* s = newslab(k)) return takeblock(k, s);
    return static_cast<char*>(std::malloc(classbytes(k)));
}

// A block of class k, or null.
[[gnu::always_inline]] inline char* smallblock(int k) {
    slab* s = openslabs[k];
    if (!s) [[unlikely]] return unslabbedblock(k);
    return takeblock(k, s);
}

// A slab has lost its last live block. Once the slabs so emptied since the
// last count could hold more than the bound, the empty ones are counted and
// those beyond half the bound go back, so that a count is made only after
// as many more slabs have emptied as the bound's other half holds.
[[gnu::noinline]] void slabemptied() {
    if (++emptied > EMPTYSLABS) sweepslabs(EMPTYSLABS / 2);
}

inline void giveslabblock(char* base, int k) {
    slab* s = reinterpret_cast<slab*>(reinterpret_cast<uintptr_t>(base) & ~(SLAB - 1));
    if (!s->free) openslab(k, s);  // it was full
    setnextfree(base, s->free);
    s->free = base;
    if (--s->live == 0) slabemptied();
}

// The sanitizer builds' lists of freed small blocks, each block a malloc of
// its class size, poisoned whole while it is listed. A freed block is listed
// by its usable size (listblock), which under the sanitizer is the size
// asked, without slack: only the blocks made for a small class ask for
// SMALLBYTES or less (every other request asks for more), each for the size
// of its class, so only they come back to the lists, each to its own class's.
// (An allocator with slack would send them back to malloc instead.) The
// lists are arrays of their own: the leak checker reads no pointer from
// poisoned storage, and a link inside a block would hide the blocks after
// it.
struct smalllist {
    char** blocks;
    size_t count, room;
};
constexpr size_t SMALLKEPT = size_t(64) << 20;  // bytes on the lists at most
smalllist listed[SMALLCLASSES];
size_t smallkept;

inline char* listedblock(int k) {
    smalllist& list = listed[k];
    if (list.count == 0) return static_cast<char*>(std::malloc(classbytes(k)));
    char* base = list.blocks[--list.count];
    QUENTH_UNPOISON(base, classbytes(k));
    smallkept -= classbytes(k);
    return base;
}

// Keeps a freed malloc of a small class's size on its list; false when the
// lists are full, or cannot grow.
inline bool listblock(char* base, size_t usable) {
    if (!SANITIZED || usable > SMALLBYTES || classbytes(smallclass(usable)) != usable || smallkept >= SMALLKEPT)
        return false;
    smalllist& list = listed[smallclass(usable)];
    if (list.count == list.room) {
        const size_t room = list.room ? 2 * list.room : 256;
        void* grown = std::realloc(list.blocks, room * sizeof(char*));
        if (!grown) return false;
        list.blocks = static_cast<char**>(grown);
        list.room = room;
    }
    list.blocks[list.count++] = base;
    smallkept += usable;
    QUENTH_POISON(base, usable);
    return true;
}

void releaselisted() {
    for (int k = 0; k < SMALLCLASSES; ++k) {
        smalllist& list = listed[k];
        while (list.count > 0) {
            char* base = list.blocks[--list.count];
            QUENTH_UNPOISON(base, classbytes(k));
            std::free(base);
        }
        std::free(list.blocks);
        list = {};
    }
    smallkept = 0;
}

#ifdef QUENTH_FAULT_INJECTION
long allocations;                       // requests for counted storage so far
long failingallocation;                 // the request that is to fail, or 0
bool failingonward;                     // and every request after it
volatile std::sig_atomic_t refusing;    // the compiler's next request is to fail (refusecompilation)
#endif

// Whether this request for counted storage is refused as if storage were
// exhausted: only in a build with fault injection, and only when a test or
// the fuzzing harness has armed it. Every request counts, also one that fails.
inline bool injectedfailure() {
#ifdef QUENTH_FAULT_INJECTION
    const long made = ++allocations;
    const bool counted = made == failingallocation || (failingonward && failingallocation && made > failingallocation);
    if (!refusing || !compiling()) return counted;
    refusing = 0;
    return true;
#else
    return false;
#endif
}

// When storage runs out, the blocks kept for reuse go back to the system,
// so that a request of another size, or of the C++ library, may still be
// served. False when none were kept.
bool givebackkept() {
    bool any = recycledkept() || smallkept > 0 || emptied > 0;
    trimblocks();
    return any;
}

// The storage of a block of bytes payload, header included, or null.
[[gnu::always_inline]] inline char* allocatebase(size_t bytes, bool zero) {
    size_t total = bytes + HEADER;
    char* base;
    if (total >= LARGEBLOCK) {
        base = largebase(total, zero);
    } else if (total <= SMALLBYTES) {
        const int k = smallclass(total);
        base = SANITIZED ? listedblock(k) : smallblock(k);
        if (base && zero) std::memset(base + HEADER, 0, bytes);
    } else {
        base = static_cast<char*>(zero ? std::calloc(1, total) : std::malloc(total));
    }
    return base;
}

// A second try once the kept blocks are given back: out of the way of the
// path that is served at once.
[[gnu::noinline, gnu::cold]] char* allocateagain(size_t bytes, bool zero) {
    return givebackkept() ? allocatebase(bytes, zero) : nullptr;
}

// Allocates a block of bytes payload; zero: clear the payload.
void* makeblock(size_t bytes, bool zero) {
    if (injectedfailure() || bytes > SIZE_MAX / 2) exceptionjump(27);
    char* base = allocatebase(bytes, zero);
    if (!base) [[unlikely]] base = allocateagain(bytes, zero);
    if (!base) exceptionjump(27);
    reinterpret_cast<int32_t*>(base)[0] = 1;
    reinterpret_cast<int32_t*>(base)[1] = 0;
#ifndef NDEBUG
    ++live;
#endif
    return base + HEADER;
}

// Gives the storage of a block back: to its slab, the region, the small
// lists, the recycled blocks or the system. Out of line, so that freeblock, which every
// last release calls, is a jump to it and saves no registers of its own.
[[gnu::noinline]] void givebase(char* base) {
    if (const int k = slabclass(base)) [[likely]] {
        giveslabblock(base, k - 1);
        return;
    }
    if (giveregion(base)) return;
    size_t usable = malloc_usable_size(base);
    if (listblock(base, usable)) return;
    if (usable >= LARGEBLOCK && keeprecycled(base, usable)) return;
    std::free(base);
}

size_t keptsofar;                       // blocks kept for good, listed or not

}  // namespace

void keepforgood(const void* block) {
    // The list of the blocks kept, never destroyed, so that they stay
    // reachable to the very end of the process.
    static std::vector<const void*>* const kept = new std::vector<const void*>;
    blockcount(block) = -1;
    ++keptsofar;
    try {
        kept->push_back(block);
    } catch (const std::bad_alloc&) {
        // unlisted, the block is still never freed under its holders
    }
}

size_t keptblocks() { return keptsofar; }

void* getblock(size_t bytes) { return makeblock(bytes, true); }

void* getblockraw(size_t bytes) { return makeblock(bytes, false); }

namespace {

// The block at its new size, moved or not, or null when storage is refused:
// the block is then as it was.
void* resizedblock(void* block, size_t bytes) {
    if (injectedfailure() || bytes > SIZE_MAX / 2) return nullptr;
    char* old = static_cast<char*>(block) - HEADER;
    const size_t total = bytes + HEADER;
    const int k = slabclass(old);
    // A block of a slab that stays within its class stays where it is: it
    // has the room, and its slab, not its size, tells its class when it is
    // freed. (The sanitizer builds have no slabs: there a small block always
    // moves, so that a pointer kept past a resize reads a freed block, which
    // the sanitizer reports.)
    if (k && total <= SMALLBYTES && smallclass(total) == k - 1) {
        markplain(block, false);
        return block;
    }
    const size_t regionbytes = k ? 0 : regionsize(old);
    const bool carved = k != 0 || regionbytes != 0;  // not malloc's
    const size_t held = k ? classbytes(k - 1) : carved ? regionbytes : malloc_usable_size(old);
    // The blocks of slabs and of the region do not grow, a block that grows
    // to a huge page or more would keep realloc's small pages, and a small
    // block must have the size of its class (the sanitizer builds' lists
    // file a freed one by its size): these move to a block of their size's
    // own kind, with the header and the leading bytes. A block that is
    // already that large grows in place, or is remapped, by realloc.
    if (carved || (total >= HUGEPAGE && held < HUGEPAGE) || total <= SMALLBYTES) {
        char* base = allocatebase(bytes, false);
        if (!base) [[unlikely]] base = allocateagain(bytes, false);
        if (!base) return nullptr;
        std::memcpy(base, old, std::min(held, total));
        givebase(old);
        markplain(base + HEADER, false);
        return base + HEADER;
    }
    // A realloc that fails leaves the block as it was: the storage kept for
    // reuse is then given back, and the request is made once more.
    char* base = nullptr;
    for (bool again = false; !base; again = true) {
        if (again && !givebackkept()) return nullptr;
        base = static_cast<char*>(std::realloc(old, total));
    }
    markplain(base + HEADER, false);  // the cells added are not known to be plain
    return base + HEADER;
}

}  // namespace

void* resizeblock(void* block, size_t bytes) {
    void* resized = resizedblock(block, bytes);
    if (!resized) exceptionjump(27);
    return resized;
}

void* shrinkblock(void* block, size_t bytes) {
    void* resized = resizedblock(block, bytes);
    return resized ? resized : block;
}

void freeblock(void* block) {
#ifndef NDEBUG
    assert(blocklive(block) && "freeing a block that is not live");
    --live;
    blockmark(block) = FREEDBLOCK;
#endif
    givebase(static_cast<char*>(block) - HEADER);
}

void trimblocks() {
    trimrecycled();
    sweepslabs(0);
    releaselisted();
}

#ifdef QUENTH_FAULT_INJECTION
void failallocation(long n, bool onward) {
    failingallocation = n > 0 ? allocations + n : 0;
    failingonward = onward;
}

long allocationsmade() { return allocations; }

void refusecompilation(bool refuse) {
    refusing = refuse;
}
#endif

long liveblocks() {
#ifndef NDEBUG
    return live;
#else
    return -1;
#endif
}

/* The storage of the C++ library.
 *
 * The containers the compiler, the collector of rings and the file layer use
 * take their storage through these. A request that cannot be served throws
 * StorageExhausted, which the innermost recovery point reports as 27: the
 * program is abandoned and the interpreter goes on. The forms that must not
 * throw only answer null, as their callers expect. */

namespace {

void* librarystorage(size_t bytes) noexcept {
    if (void* storage = std::malloc(bytes ? bytes : 1)) return storage;
    return givebackkept() ? std::malloc(bytes ? bytes : 1) : nullptr;
}

}  // namespace

void* operator new(size_t bytes) {
    if (void* storage = librarystorage(bytes)) return storage;
    throw StorageExhausted{};
}
void* operator new[](size_t bytes) { return operator new(bytes); }
void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return librarystorage(bytes); }
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept { return librarystorage(bytes); }
void operator delete(void* storage) noexcept { std::free(storage); }
void operator delete[](void* storage) noexcept { std::free(storage); }
void operator delete(void* storage, size_t) noexcept { std::free(storage); }
void operator delete[](void* storage, size_t) noexcept { std::free(storage); }
void operator delete(void* storage, const std::nothrow_t&) noexcept { std::free(storage); }
void operator delete[](void* storage, const std::nothrow_t&) noexcept { std::free(storage); }
