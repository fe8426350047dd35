// cells.cpp: the cell helpers that the structural instructions share: the
// kind bits and depth of a run of cells, whether cells can be copied into a
// block of their own, and the release of what a run of cells owns.
#include <cstdint>

#include "core/structures.h"
#include "number/elements.h"
#include "storage/references.h"
#include "structural/structural.h"

uint32_t kindsof(const data* cells, uint32_t n, int16_t& depth) {
    uint32_t kinds = 0;
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t type = cells[k].head.type;
        kinds |= kindbit(type);
        if (type != SUBARRAY || !cells[k].Subarray.pointer) continue;
        kinds |= ISSTRUCTURE;
        const int16_t inner = static_cast<const pointer*>(cells[k].Subarray.pointer)->element.depth;
        if (inner >= depth) depth = static_cast<int16_t>(inner + 1);
    }
    return kinds;
}

bool copyablecells(const data* cells, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k)
        if (cells[k].head.type < SUBARRAY || cells[k].head.type > OCTONION) return false;
    return true;
}

void releasecells(data* block, uint32_t from, uint32_t n, uint32_t flags) {
    bool owning = flags & (STRUCTURED | HASOCTONION | HASFILE | HASFUNCTION);
    for (uint32_t k = from; k < from + n && !owning; ++k) owning = ownsname(block + k);
    if (!owning) return;
    for (uint32_t k = from; k < from + n; ++k) releasecell(block + k);
}
