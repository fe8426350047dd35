// cellcopies.h: copies of element cells into a block of their own.
//
// A cell copied out of a block that stays alive must own what the cells of
// its new block own: a name of its own (a reference), an octonion its own
// block of components, a nested value or a function a reference on its
// blocks. Homogeneous cells of the plain kinds (characters to quaternions)
// move as one run, with a reference for each name among them. RESHAPE,
// CATENATE and COMPRESS copy their cells through these.
#ifndef QUENTH_CELLCOPIES_H
#define QUENTH_CELLCOPIES_H

#include <cstdint>
#include <cstring>

#include "refderef.h"
#include "structures.h"

// The first word of a function cell held in a data block.
inline constexpr uint32_t CODECELL = static_cast<uint32_t>(FUNCTION);

// The kinds that copycell can copy: a handle owns its stream and cannot be
// held twice; the undeclared kinds have no rule.
inline bool copyable(uint32_t kind) { return (kind >= SUBARRAY && kind <= OCTONION) || kind == CODECELL; }

inline bool plainkind(uint32_t kind) { return kind >= ASCII && kind <= QUATERNION; }

// A name that a copied cell shares: a code cell's name slot is not one.
inline bool copiesname(const data* cell) { return cell->head.type != CODECELL && ownsname(cell); }

// The first n cells of `cells` pass the test: for homogeneous data the first
// cell stands for all.
template <typename Test>
inline bool allcells(const data* cells, uint32_t n, bool homogeneous, Test test) {
    if (n == 0) return true;
    if (homogeneous) return test(cells->head.type);
    for (uint32_t k = 0; k < n; ++k)
        if (!test(cells[k].head.type)) return false;
    return true;
}

inline bool allcopyable(const data* cells, uint32_t n, bool homogeneous) {
    return allcells(cells, n, homogeneous, copyable);
}

// Copies one cell into a place of its own.
inline void copycell(data* to, const data* from) {
    *to = *from;
    switch (from->head.type) {
    case OCTONION: {
        octonion* own = static_cast<octonion*>(getblockraw(sizeof(octonion)));
        const octonion* components = static_cast<const octonion*>(from->Subarray.pointer);
        *own = components ? *components : octonion{};
        to->Subarray.pointer = own;
        break;
    }
    case SUBARRAY:
    case CODECELL:
        referencedataelems(to, 1);
        break;
    default:
        break;
    }
    if (copiesname(to)) reference(to->Integer.name_pointer);
}

// Copies n cells; homogeneous data of the plain kinds moves as one run.
inline void copycells(data* to, const data* from, uint32_t n, bool homogeneous) {
    if (n == 0) return;
    if (homogeneous && plainkind(from->head.type)) {
        // In runs that stay in the caches, so that the names are looked for
        // in cells just read rather than in a second pass over memory.
        constexpr uint32_t RUN = 1024;
        for (uint32_t at = 0; at < n; at += RUN) {
            const uint32_t run = n - at < RUN ? n - at : RUN;
            std::memcpy(static_cast<void*>(to + at), from + at, size_t(run) * sizeof(data));
            for (uint32_t k = at; k < at + run; ++k)
                if (copiesname(from + k)) reference(to[k].Integer.name_pointer);
        }
        return;
    }
    for (uint32_t k = 0; k < n; ++k) copycell(to + k, from + k);
}

#endif
