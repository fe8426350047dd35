// first.cpp: FIRST and FIRST ELEMENT.
//
// FIRST takes the first major cell along the last axis (shape cell rank - 1,
// the slowest): of a vector its first element as a scalar, of a matrix its
// first row. FIRST ELEMENT (the modifier FIRST) sees every value as the vector
// of its cells. An empty value gives its prototype: a blank for characters, 0
// otherwise.
#include <cstring>

#include "core/globals.h"
#include "core/operationtable.h"
#include "core/tokens.h"
#include "report/exception.h"
#include "storage/references.h"
#include "structural/nestedwalks.h"
#include "structural/structural.h"

namespace {

// Takes cell 0 out of the top's data block and releases the block: a block
// held only here gives its cell up (cell 0 is left owning nothing); a shared
// one keeps its cell, and the cell returned takes references of its own. An
// octonion's components go into a block of their own either way.
data takefirst(pointer* top) {
    data* cells = top->data_pointer;
    data cell = cells[0];
    if (blockcount(cells) == 1) {
        cells[0] = data{};
        cells[0].Integer.type = INTEGER;
    } else if (cell.head.type == OCTONION) {
        octonion* own = static_cast<octonion*>(getblockraw(sizeof(octonion)));
        const octonion* parts = static_cast<const octonion*>(cell.Subarray.pointer);
        *own = parts ? *parts : octonion{};
        cell.Subarray.pointer = own;
        if (ownsname(&cell)) holdblock(cell.Integer.name_pointer);
    } else {
        sharereferences(&cell, 1);
    }
    pointer old = *top;
    old.shape_pointer = nullptr;
    dereferencepoint(&old);
    return cell;
}

// The prototype of an empty value, as a scalar.
void prototype(pointer* top) {
    pointer scalar;
    if (top->type_details & HASASCII)
        charactervalue(&scalar, " ", 1);
    else
        integerscalar(&scalar, 0);
    pointer old = *top;
    dereferencepoint(&old);
    *top = scalar;
}

// The vector path: the first cell as a scalar, or for FIRST ELEMENT of a
// nested first cell, its value.
refusal firstcell(pointer* top, pointer* pc, bool element) {
    if ((top->type_details & ISEMPTY) || top->elements == 0 || !top->data_pointer) {
        prototype(top);
        return refusal::none;
    }
    const data& head = top->data_pointer[0];
    if (element && nestedvalue(&head) && (top->type_details & STRUCTURED)) {
        const pointer* holder = static_cast<const pointer*>(head.Subarray.pointer);
        pointer inner = *holder;
        if (blockcount(top->data_pointer) == 1 && blockcount(holder) == 1) {
            // Held only here: the nested value's references move to the top.
            releaseblock(top->data_pointer[0].Subarray.pointer);
            top->data_pointer[0] = data{};
            top->data_pointer[0].Integer.type = INTEGER;
        } else {
            takereference(&inner);
        }
        dropreference(top);
        *top = inner;
        return refusal::none;
    }
    if (head.head.type < SUBARRAY || head.head.type > OCTONION) return refuse(994, top, pc);
    data* block = static_cast<data*>(getblockraw(sizeof(data)));
    const uint32_t others = top->type_details & ~(KINDMASK | IS);
    *block = afterblocks([top] { return takefirst(top); }, block);
    markplain(block, ownsnothing(block));
    releaseblock(top->shape_pointer);
    int16_t depth = 0;
    const uint32_t kinds = kindsof(block, 1, depth);
    *top = pointer{};
    top->type_details = others | ISSCALAR | kinds;
    top->element.depth = depth;
    top->elements = 1;
    top->data_pointer = block;
    return refusal::none;
}

// The major cell of an array of rank 2 or more.
refusal firstrow(pointer* top, pointer* pc) {
    const uint32_t rank = uint32_t(top->rank);
    const uint32_t last = uint32_t(top->shape_pointer[rank - 1].Integer.number);
    const uint32_t count = last ? top->elements / last : 0;
    data* cells = top->data_pointer;
    const bool shared = blockcount(cells) != 1;
    const bool mixed = top->type_details & (COMPLEXED | STRUCTURED);
    const bool plain = cellsownnothing(top);
    // A copy is refused before anything changes.
    if (shared && count && !(mixed ? copyablecells(cells, count) : copyablecells(cells, 1)))
        return refuse(994, top, pc);

    data* shape = static_cast<data*>(getblockraw(size_t(rank - 1) * sizeof(data)));
    std::memcpy(static_cast<void*>(shape), top->shape_pointer, size_t(rank - 1) * sizeof(data));
    data* kept = shared ? afterblocks([count] { return static_cast<data*>(getblockraw(size_t(count) * sizeof(data))); },
                                      shape)
                        : nullptr;
    // Nothing is refused from here on: the cells cut off go, and the block
    // keeps its size should its shrinking be refused.
    releaseblock(top->shape_pointer);
    top->shape_pointer = shape;
    top->rank = int32_t(rank - 1);
    const uint32_t old = top->elements;
    top->elements = count;
    top->Named_Union.Processor_Domain[1] = top->Named_Union.Processor_Domain[0] + count - 1;
    top->element.depth = 1;
    if (count == 1) top->type_details |= ISONEELEMENT;

    if (!shared) {
        releasecells(cells, count, old - count, top->type_details);
        top->data_pointer = static_cast<data*>(shrinkblock(cells, size_t(count) * sizeof(data)));
        markplain(top->data_pointer, plain);
        if (!mixed) return refusal::none;
        int16_t depth = 1;
        const uint32_t kinds = kindsof(top->data_pointer, count, depth);
        top->type_details = withcomplexed((top->type_details & ~KINDMASK) | kinds, count, CELLKINDS | STRUCTURED);
        top->element.depth = depth;
        return refusal::none;
    }

    if (plain) std::memcpy(static_cast<void*>(kept), cells, size_t(count) * sizeof(data));
    else sharecells(kept, cells, count);
    pointer share = *top;
    share.data_pointer = cells;
    share.rank = 1;
    share.elements = old;
    releaseshare(share);  // the old block's cells, every one, with the old flags
    int16_t depth = 1;
    // Homogeneous cells are all of the first one's kind.
    const uint32_t kinds = kindsof(kept, mixed || kept->head.type == SUBARRAY ? count : 1, depth);
    top->type_details =
        withcomplexed((top->type_details & ~KINDMASK) | ISVECTOR | kinds, count, CELLKINDS | STRUCTURED);
    top->element.depth = depth;
    top->data_pointer = kept;
    markplain(kept, plain);
    operations += count;
    return refusal::none;
}

}  // namespace

refusal firsttop(pointer* top, pointer* pc) {
    if (top->rank <= 0) return refusal::none;  // a scalar is its own first; code has no cells
    // FIRST ELEMENT sees the value as the vector of its cells.
    const bool element = pc->element.operator_.adverb == FIRST;
    if (element || (top->type_details & ISEMPTY) || top->rank == 1 || top->elements == 0)
        return firstcell(top, pc, element);
    return firstrow(top, pc);
}

// The instruction, as the table calls it.
refusal first(pointer** spp, pointer* pc, pointer*) { return firsttop(*spp, pc); }
