// refderef.cpp: placeholder until counted blocks are written.
#include "refderef.h"

#include <cstdlib>
#include <cstring>

#include "exception.h"

// Hands out zero-filled heap blocks with a count in front, and builds string copies in them.
// Callers hold the payload address, so a block goes back through freeblock, not std::free
// directly.
void* getblock(size_t bytes) {
    char* block = static_cast<char*>(std::calloc(1, bytes + 8));
    if (!block) exceptionjump(27);
    *reinterpret_cast<int32_t*>(block) = 1;
    return block + 8;
}
void* resizeblock(void* block, size_t) { return block; }
// Steps back over the 8 header bytes to the address calloc gave; block must not be null.
void freeblock(void* block) { std::free(static_cast<char*>(block) - 8); }
void referencepoint(pointer*) {}
void dereferencepoint(pointer*) {}
void referencefun(pointer*) {}
void referencedata(pointer*) {}
void referencedataelems(data*, uint32_t) {}
void dereferencedata(pointer*) {}
void dereferencedataelems(data*, uint32_t) {}
void dereferencefun(pointer*) {}
data* copyfun(pointer*) { return nullptr; }
char* stringdup(const char* s) {
    char* copy = static_cast<char*>(getblock(std::strlen(s) + 1));
    std::strcpy(copy, s);
    return copy;
}
char* stringcat(const char* a, const char* b) {
    // The extra byte holds the terminator: "ab" and "cde" take 6 bytes, 14 with the header.
    char* joined = static_cast<char*>(getblock(std::strlen(a) + std::strlen(b) + 1));
    std::strcpy(joined, a);
    std::strcat(joined, b);
    return joined;
}
