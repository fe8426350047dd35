// largeblocks.cpp: the storage of large blocks (LARGEBLOCK bytes or more,
// header included): their size classes, the recycling of freed ones, the
// spare, the huge pages of fresh ones and the medium region.
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "storage/allocator.h"
#include "storage/blocks.h"

/* A large block is allocated at the size of its class, four classes to a
 * doubling, so that a freed one can serve any later request of its class;
 * freed large blocks wait in `recycled`, a few per class and a bounded
 * total, and beyond that go back to the system.
 *
 * The header has no room for a block's size: a freed block is filed by its
 * usable size, read back from the allocator (malloc_usable_size), under the
 * largest class that size holds (classfloor), so that it has the room of
 * every request that class serves. Which blocks come back under a class
 * therefore depends on the allocator's usable-size slack: a block made at a
 * class size comes back under that class (a few bytes of slack never reach
 * the next class, a quarter of a power of two above), and so does any other
 * freed block whose usable size falls in the class's range: one that realloc
 * grew (resizeblock), or one asked below LARGEBLOCK that malloc served from
 * a mapping of its own, whose pages carry its usable size past LARGEBLOCK.
 * That is harmless: whatever is filed under a class has the room of the
 * class.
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
 * region is used up, or cannot be reserved, medium blocks come from malloc.
 * A reservation without access counts against no limit of storage in use,
 * but it does count against a limit of address space: under such a limit
 * there is no region, so that what one program reserved never leaves the
 * programs after it less room than a fresh session has.
 * The address sanitizer build has no region: its blocks keep malloc's guard
 * zones. */

namespace {

constexpr int CLASSES = 4 * 64;         // four per power of two
constexpr int PERCLASS = 4;             // blocks kept per class
constexpr size_t MAXRECYCLED = size_t(512) << 20;   // bytes kept in all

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

constexpr bool MEDIUMREGION = !SANITIZED;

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
        // Reserved without access, so that it counts against no limit until
        // used, but for one of address space.
        struct rlimit space;
        if (getrlimit(RLIMIT_AS, &space) != 0 || space.rlim_cur != RLIM_INFINITY) return nullptr;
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

}  // namespace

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

size_t regionsize(const void* base) { return inregion(base) ? mediumsize(base) : 0; }

bool giveregion(void* base) {
    if (!inregion(base)) return false;
    givemedium(base);
    return true;
}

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

bool recycledkept() { return recycledbytes > 0; }

void trimrecycled() {
    dropspare();
    for (sizeclass& bucket : recycled) {
        while (bucket.count > 0) {
            void* base = bucket.blocks[--bucket.count];
            QUENTH_UNPOISON(base, HEADER);
            std::free(base);
        }
    }
    recycledbytes = 0;
}
