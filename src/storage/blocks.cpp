// blocks.cpp: the allocator of counted blocks: the size classes, the recycling
// of large blocks, the medium region, the slabs of small blocks, and the
// storage-fault injection of test builds.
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
// Under the address sanitizer a request it cannot serve returns null, as it
// does without it, so that exhausted storage is error 27 in both builds.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#else
#define QUENTH_POISON(address, size) ((void)(address), (void)(size))
#define QUENTH_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

/* The allocator of counted blocks.
 *
 * Blocks of up to 256 bytes are carved from slabs of their small class
 * (below). A large block
 * (LARGEBLOCK bytes or more, header included) is allocated at the size of
 * its class, four classes to a doubling, so that a freed one can serve any
 * later request of its class; freed large blocks wait in `recycled`, a few
 * per class and a bounded total, and beyond that go back to the system.
 * The size of a freed block is read back from the allocator
 * (malloc_usable_size), since the header has no room for it.
 *
 * A fresh block of HUGEPAGE bytes or more that is not to be cleared starts on
 * a huge-page boundary and asks the kernel for huge pages: first touches are
 * what a new result costs most, and 40 MB are ten thousand faults in 4 KB
 * pages but twenty in 2 MB pages. (The kernel may refuse; the block is then
 * simply made of small pages.) A block that grows from below a huge page
 * to one or more moves to such a block too. The aligned allocation has up
 * to a huge page more room than its class, which would put it in a larger
 * class when freed, so its last word beyond the class records the class
 * size; a record that does not hold up is ignored, and any class no larger
 * than the room is safe.
 *
 * A fresh medium block (a class below the huge page) that is not to be cleared
 * is cut from the medium region: one reservation of address space on huge
 * pages, made readable and writable a huge page at a time as the cut advances.
 * Ten thousand cells in small pages are a hundred faults at first touch; here
 * they share one fault of a huge page with their neighbours. A block of the
 * region never goes back to the system: freed, it waits in its class's list
 * of the region, without bound, and serves the next request of its class
 * first. Each class size is a whole number of region slots, so each block
 * starts at a slot, whose entry in `mediumslots` gives its size. When the
 * region is used up, or cannot be reserved, medium blocks come from malloc as
 * before. The address sanitizer build has no region: its blocks keep malloc's
 * guard zones. */
namespace {

constexpr size_t HEADER = 8;
constexpr int CLASSES = 4 * 64;         // four per power of two
constexpr int PERCLASS = 4;             // blocks kept per class
constexpr size_t MAXRECYCLED = size_t(512) << 20;   // bytes kept in all
constexpr size_t HUGEPAGE = size_t(2) << 20;
constexpr size_t PAGE = size_t(4) << 10;          // the smallest page

struct sizeclass {
    int count;
    void* blocks[PERCLASS];             // the allocations (header first)
};

sizeclass recycled[CLASSES];
size_t recycledbytes;

// One freed block too large for the bound of the recycled ones waits apart,
// alone: a result of hundreds of megabytes made and dropped in turn is then
// mapped and touched once, not each time. It goes back to the system before
// any request that it cannot serve takes fresh storage, so that it never
// adds to the peak.
void* spare;
size_t sparesize;

#ifndef NDEBUG
long live;                              // blocks made and not yet freed
#endif

#if defined(QUENTH_ADDRESS_SANITIZER)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
constexpr bool MEDIUMREGION = !SANITIZED;

/* Small blocks.
 *
 * Small blocks (a scalar's element cell, a short name, the cells and shape of
 * a short vector) are made and dropped by the hundred in every program, and a
 * vector of short vectors makes three of them per element. They come in
 * classes SMALLBLOCK bytes apart, each block the size of its class, and a
 * freed block serves the next request of its class, which costs far less
 * than the allocator's own bins.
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
constexpr size_t SMALLBLOCK = 64;               // header included: the step of the classes
constexpr int SMALLCLASSES = 4;                 // blocks of 64, 128, 192 and 256 bytes
constexpr size_t SMALLBYTES = SMALLCLASSES * SMALLBLOCK;  // the size of the largest class

// The class of a request of total bytes (header included, at most SMALLBYTES).
inline int smallclass(size_t total) { return static_cast<int>((total - 1) / SMALLBLOCK); }
inline size_t classbytes(int k) { return size_t(k + 1) * SMALLBLOCK; }

inline char* nextfree(const char* base) {
    char* next;
    std::memcpy(&next, base + HEADER, sizeof next);
    return next;
}
inline void setnextfree(char* base, char* next) { std::memcpy(base + HEADER, &next, sizeof next); }

constexpr size_t SLAB = size_t(64) << 10;
constexpr int SLABSHIFT = 16;
static_assert(SLAB == size_t(1) << SLABSHIFT);
constexpr size_t SLABHEAD = SMALLBLOCK;         // the header's room: blocks start a class step in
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
// its class size (which is then its usable size), poisoned whole while it is
// listed. The lists are arrays of their own: the leak checker reads no
// pointer from poisoned storage, and a link inside a block would hide the
// blocks after it.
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
    if (!SANITIZED || usable % SMALLBLOCK != 0 || usable > SMALLBYTES || smallkept >= SMALLKEPT) return false;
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

constexpr size_t REGION = size_t(256) << 20;    // address space reserved
constexpr size_t SLOT = size_t(64) << 10;       // the step of the smallest classes
constexpr uint32_t SLOTS = REGION / SLOT;

char* region;                           // huge-page aligned, or null
bool regiontried;
size_t regioncut;                       // bytes cut from the region
size_t regionopen;                      // bytes made readable and writable
uint8_t mediumslots[SLOTS];             // a block's size in slots, by its first slot
uint32_t mediumnext[SLOTS];             // free-list links: slot + 1, 0 ends a list
uint32_t mediumfree[CLASSES];           // the head of each class's list: slot + 1

int log2floor(size_t n) { return 63 - __builtin_clzll(n); }

// The smallest class size of at least n bytes (n >= LARGEBLOCK): a multiple of
// a quarter of the power of two below n.
size_t classceiling(size_t n) {
    size_t step = size_t(1) << (log2floor(n) - 2);
    return (n + step - 1) & ~(step - 1);
}

// The largest class size of at most n bytes.
size_t classfloor(size_t n) {
    size_t step = size_t(1) << (log2floor(n) - 2);
    return n & ~(step - 1);
}

// The index of a class size.
int classindex(size_t size) {
    int k = log2floor(size);
    return k * 4 + static_cast<int>(size >> (k - 2)) - 4;
}

bool inregion(const void* base) {
    return region && static_cast<size_t>(static_cast<const char*>(base) - region) < REGION;
}

uint32_t slotof(const void* base) { return static_cast<uint32_t>((static_cast<const char*>(base) - region) / SLOT); }

// A freed block of the region's class list, or null.
void* takemedium(size_t size) {
    uint32_t& head = mediumfree[classindex(size)];
    if (head == 0) return nullptr;
    const uint32_t slot = head - 1;
    head = mediumnext[slot];
    return region + size_t(slot) * SLOT;
}

// The class size of a block of the region.
size_t mediumsize(const void* base) { return mediumslots[slotof(base)] * SLOT; }

void givemedium(void* base) {
    const uint32_t slot = slotof(base);
    uint32_t& head = mediumfree[classindex(mediumsize(base))];
    mediumnext[slot] = head;
    head = slot + 1;
}

// A new block of the region of a medium class size, or null when it has no room.
void* cutmedium(size_t size) {
    if (!region) {
        if (regiontried) return nullptr;
        regiontried = true;
        // Reserved without access, so that it counts against no limit until used.
        void* reserved = mmap(nullptr, REGION + HUGEPAGE, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                              -1, 0);
        if (reserved == MAP_FAILED) return nullptr;
        const uintptr_t start = (reinterpret_cast<uintptr_t>(reserved) + HUGEPAGE - 1) & ~(HUGEPAGE - 1);
        region = reinterpret_cast<char*>(start);
        madvise(region, REGION, MADV_HUGEPAGE);  // advice only: failure is harmless
    }
    if (size > REGION - regioncut) return nullptr;
    const size_t end = regioncut + size;
    if (end > regionopen) {
        const size_t open = (end + HUGEPAGE - 1) & ~(HUGEPAGE - 1);
        if (mprotect(region + regionopen, open - regionopen, PROT_READ | PROT_WRITE) != 0) return nullptr;
        regionopen = open;
    }
    char* base = region + regioncut;
    mediumslots[slotof(base)] = static_cast<uint8_t>(size / SLOT);
    regioncut = end;
    return base;
}

void dropspare() {
    if (!spare) return;
    QUENTH_UNPOISON(spare, HEADER);
    std::free(spare);
    spare = nullptr;
}

// A recycled block of the given class size, or null.
void* takerecycled(size_t size) {
    if (MEDIUMREGION && size < HUGEPAGE)
        if (void* base = takemedium(size)) return base;
    if (spare && sparesize == size) {
        void* base = spare;
        spare = nullptr;
        QUENTH_UNPOISON(base, size);
        return base;
    }
    sizeclass& bucket = recycled[classindex(size)];
    if (bucket.count == 0) return nullptr;
    void* base = bucket.blocks[--bucket.count];
    recycledbytes -= size;
    QUENTH_UNPOISON(base, size);
    return base;
}

// The class size recorded behind an aligned block's class, XORed with this
// key so that stray bytes are unlikely to pass for a record.
constexpr uint64_t CLASSRECORD = 0x51C1A55C1A55ull;

bool hugealigned(const void* base) { return (reinterpret_cast<uintptr_t>(base) & (HUGEPAGE - 1)) == 0; }

void recordclass(void* base, size_t size) {
    const size_t usable = malloc_usable_size(base);
    if (usable < size + sizeof(uint64_t)) return;  // no room beyond the class: its floor is the class
    const uint64_t record = uint64_t(size) ^ CLASSRECORD;
    std::memcpy(static_cast<char*>(base) + usable - sizeof record, &record, sizeof record);
}

// The class a freed large block of usable bytes serves.
size_t classof(const void* base, size_t usable) {
    if (hugealigned(base) && usable >= HUGEPAGE) {
        uint64_t record;
        std::memcpy(&record, static_cast<const char*>(base) + usable - sizeof record, sizeof record);
        const uint64_t size = record ^ CLASSRECORD;
        if (size >= LARGEBLOCK && size + sizeof record <= usable && classceiling(size) == size) return size;
    }
    return classfloor(usable);
}

// Keeps a freed large block for reuse; false when there is no room.
bool keeprecycled(void* base, size_t usable) {
    size_t size = classof(base, usable);
    if (size > MAXRECYCLED && !spare) {
        spare = base;
        sparesize = size;
        QUENTH_POISON(base, size);
        return true;
    }
    if (size < LARGEBLOCK || recycledbytes + size > MAXRECYCLED) return false;
    sizeclass& bucket = recycled[classindex(size)];
    if (bucket.count == PERCLASS) return false;
    bucket.blocks[bucket.count++] = base;
    recycledbytes += size;
    QUENTH_POISON(base, size);
    return true;
}

// A new large allocation of a class size, of which the first total bytes are
// wanted; zero: cleared. A cleared block comes from calloc, whose fresh pages
// cost nothing until touched (a large table is touched sparsely); only a block
// its caller will write whole gets huge pages, and its wanted bytes are
// populated at once: one request to the kernel maps them all, where the first
// writes would take a fault each, and a fault costs far more than the zeroing
// of its page on a virtual machine whose own memory is mapped lazily (40 MB
// took 3 to 50 ms by faults, 2 ms populated).
void* freshlarge(size_t size, size_t total, bool zero) {
    if (zero) return std::calloc(1, size);
    if (size < HUGEPAGE) {
        if (MEDIUMREGION)
            if (void* base = cutmedium(size)) return base;
        return std::malloc(size);
    }
    void* base = nullptr;
    if (posix_memalign(&base, HUGEPAGE, size) != 0) return nullptr;
    // Advice only: a kernel without it, or that refuses it, faults the pages in as they are written.
    madvise(base, size & ~(HUGEPAGE - 1), MADV_HUGEPAGE);
    madvise(base, (total + PAGE - 1) & ~(PAGE - 1), MADV_POPULATE_WRITE);
    recordclass(base, size);
    return base;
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

// The storage of a large block of `total` bytes, header included, of its
// class: a recycled block, or a fresh one; zero: the payload cleared.
char* largebase(size_t total, bool zero) {
    const size_t size = classceiling(total);
    char* base = static_cast<char*>(takerecycled(size));
    if (!base) {
        dropspare();
        return static_cast<char*>(freshlarge(size, total, zero));
    }
    if (zero) std::memset(base + HEADER, 0, total - HEADER);
    return base;
}

// When storage runs out, the blocks kept for reuse go back to the system,
// so that a request of another size, or of the C++ library, may still be
// served. False when none were kept.
bool givebackkept() {
    bool any = recycledbytes > 0 || smallkept > 0 || emptied > 0;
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

// Gives the storage of a block back: to the region, the small list, the
// recycled blocks or the system. Out of line, so that freeblock, which every
// last release calls, is a jump to it and saves no registers of its own.
[[gnu::noinline]] void givebase(char* base) {
    if (const int k = slabclass(base)) [[likely]] {
        giveslabblock(base, k - 1);
        return;
    }
    if (inregion(base)) {
        givemedium(base);
        return;
    }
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

void* resizeblock(void* block, size_t bytes) {
    if (injectedfailure() || bytes > SIZE_MAX / 2) exceptionjump(27);
    char* old = static_cast<char*>(block) - HEADER;
    const size_t total = bytes + HEADER;
    const int k = slabclass(old);
    const bool carved = k != 0 || inregion(old);  // not malloc's
    const size_t held = k ? classbytes(k - 1) : inregion(old) ? mediumsize(old) : malloc_usable_size(old);
    // The blocks of slabs and of the region do not grow, a block that grows
    // to a huge page or more would keep realloc's small pages, and a small
    // block must have the size of its class: these move to a block of their
    // size's own kind, with the header and the leading bytes. A block that is
    // already that large grows in place, or is remapped, by realloc.
    if (carved || (total >= HUGEPAGE && held < HUGEPAGE) || total <= SMALLBYTES) {
        char* base = allocatebase(bytes, false);
        if (!base) [[unlikely]] base = allocateagain(bytes, false);
        if (!base) exceptionjump(27);
        std::memcpy(base, old, std::min(held, total));
        givebase(old);
        markplain(base + HEADER, false);
        return base + HEADER;
    }
    // A realloc that fails leaves the block as it was: the storage kept for
    // reuse is then given back, and the request is made once more.
    char* base = nullptr;
    for (bool again = false; !base; again = true) {
        if (again && !givebackkept()) exceptionjump(27);
        base = static_cast<char*>(std::realloc(old, total));
    }
    markplain(base + HEADER, false);  // the cells added are not known to be plain
    return base + HEADER;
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
    dropspare();
    for (sizeclass& bucket : recycled) {
        while (bucket.count > 0) {
            void* base = bucket.blocks[--bucket.count];
            QUENTH_UNPOISON(base, HEADER);
            std::free(base);
        }
    }
    recycledbytes = 0;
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
