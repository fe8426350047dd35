// selections.h: what CATENATE, COMPRESS, REPLICATE and DEAL share.
//
// These instructions take their left argument in the cell below the top and
// their right argument on top, and leave their result in the left slot. Each
// is a refusing operation of the table: it returns refusal::none when it is
// done, the stack pointer lowered when the instruction consumed an operand,
// and refusal::reported after reporting an error (`refuse`, structural.h):
// every check is made before anything is changed, so both operands are then
// as they were, and the level takes its error exit. Only exhausted storage
// (27) jumps.
#ifndef QUENTH_STRUCTURAL_SELECTIONS_H
#define QUENTH_STRUCTURAL_SELECTIONS_H

#include <cstdint>
#include <cstring>

#include "core/structures.h"
#include "report/exception.h"
#include "storage/references.h"
#include "structural/structural.h"

namespace selections {

// Gives up the value's data block: its cells at the last reference, and the
// name a scalar's copy holds on its cell. The shape block stays.
inline void dropcells(pointer* value) {
    pointer old = *value;
    old.shape_pointer = nullptr;
    dereferencepoint(&old);
    value->data_pointer = nullptr;
}

// Copies n cells with their own references, a run that stays in the caches
// at a time, so that the references are taken in cells just written.
inline void copycells(data* to, const data* from, uint32_t n) {
    constexpr uint32_t RUN = 1024;
    for (uint32_t at = 0; at < n; at += RUN) sharecells(to + at, from + at, n - at < RUN ? n - at : RUN);
}

}  // namespace selections

#endif
