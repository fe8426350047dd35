// shape.cpp: SHAPE, RAVEL, RANK, DEPTH and REVERSE, and the inert structural
// tokens.
#include <cstring>

#include "core/globals.h"
#include "core/operationtable.h"
#include "storage/references.h"
#include "structural/structural.h"

/* SHAPE. */

namespace {

// The top becomes a vector of rank INTEGER cells held in `cells` (the old
// shape block), or the empty vector when rank is 0; `shape` is its new shape
// block, made by the caller before the old value went.
void shapevector(pointer* top, data* shape, data* cells, uint32_t rank) {
    top->shape_pointer = shape;
    top->data_pointer = cells;
    markplain(cells);  // a shape holds integers without names
    top->elements = rank;
    top->Named_Union.Processor_Domain[0] = 0;
    top->Named_Union.Processor_Domain[1] = rank ? rank - 1 : 0;
    top->type_details = rank == 0 ? ISEMPTY : HASINTEGER | ISVECTOR | (rank == 1 ? uint32_t(ISONEELEMENT) : 0u);
    top->rank = 1;
    top->element.depth = 1;
}

// The name of an address cell, as characters.
void nameof(pointer* top) {
    const uint32_t n = top->elements;
    const char* name = reinterpret_cast<const char*>(top->shape_pointer);
    data* shape = vectorshape(n);
    data* cells =
        n ? afterblocks([n] { return static_cast<data*>(getblock(size_t(n) * sizeof(data))); }, shape) : nullptr;
    for (uint32_t k = 0; k < n; ++k) {
        cells[k].Ascii.type = ASCII;
        cells[k].Ascii.character = static_cast<unsigned char>(name[k]);
    }
    markplain(cells);
    dropreference(top);
    top->rank = 1;
    top->shape_pointer = shape;
    top->data_pointer = cells;
    top->element.depth = 1;
    top->Named_Union.Processor_Domain[0] = 0;
    top->Named_Union.Processor_Domain[1] = n ? n - 1 : 0;
    top->type_details = n == 0 ? HASASCII | ISVECTOR | ISEMPTY
                               : HASASCII | ISVECTOR | (n == 1 ? uint32_t(ISONEELEMENT) : 0u);
    operations += n;
}

}  // namespace

void shapetop(pointer* top) {
    if (top->rank == ADDRESS && !(top->type_details & ISLOCAL) && top->shape_pointer) {
        nameof(top);
        return;
    }
    // The new shape block comes first: storage refused after the old value
    // went would leave the top holding what was given back.
    data* shape = vectorshape(top->rank < 0 ? 0u : uint32_t(top->rank));
    if (top->rank < 0) {
        // Code, and the address of a local, have no shape: as a scalar's.
        dropreference(top);
        *top = pointer{};
        shapevector(top, shape, nullptr, 0);
        return;
    }
    pointer old = *top;
    old.shape_pointer = nullptr;
    dereferencepoint(&old);  // the data block, with what its cells own at the last reference
    shapevector(top, shape, top->shape_pointer, uint32_t(top->rank));
}

/* RAVEL. */

void raveltop(pointer* top) {
    if (top->rank == 1 || top->rank < 0) return;
    ownscalarcell(top);
    data* shape = vectorshape(top->rank == 0 ? 1u : top->elements);
    releaseblock(top->shape_pointer);
    top->shape_pointer = shape;
    if (top->rank == 0) {
        top->type_details = (top->type_details & ~uint32_t(ISSCALAR)) | ISONEELEMENT | ISVECTOR;
        top->element.depth = 1;
    } else {
        top->type_details = (top->type_details & ~uint32_t(ISONEELEMENT | ISARRAY)) | ISVECTOR |
                            (top->elements == 1 ? uint32_t(ISONEELEMENT) : 0u);
    }
    top->rank = 1;
}

/* RANK and DEPTH. */

namespace {

// The top becomes an INTEGER scalar, made before the old value goes.
void integertop(pointer* top, int32_t value) {
    pointer result;
    integerscalar(&result, value);
    dropreference(top);
    *top = result;
}

}  // namespace

void ranktop(pointer* top) { integertop(top, top->rank); }

// The depth field; a function value keeps its argument count there.
void depthtop(pointer* top) { integertop(top, top->element.depth); }

/* REVERSE. */

void reversetop(pointer* top) {
    // Code has no cells to reverse; an empty value none at all.
    if (top->rank < 0 || !top->data_pointer || top->elements == 0) return;
    const uint32_t n = top->elements;
    const data* from = top->data_pointer;
    data* cells = static_cast<data*>(getblockraw(size_t(n) * sizeof(data)));
    const data* back = from + n;
    for (data *to = cells, *end = cells + n; to != end; ++to) std::memcpy(static_cast<void*>(to), --back, sizeof(data));
    const bool plain = cellsownnothing(top);
    markplain(cells, plain);
    // Cells of a block held only here move; copies of a shared one take
    // references of their own (cells that own nothing need none).
    if (blockcount(from) != 1) {
        if (!plain) sharereferences(cells, n);
        releaseshare(*top);
    } else {
        releaseblock(top->data_pointer);
    }
    top->data_pointer = cells;
    operations += n;
}

/* The instructions, as the table calls them. */
void shape(pointer** spp, pointer*, pointer*) { shapetop(*spp); }
void ravel(pointer** spp, pointer*, pointer*) { raveltop(*spp); }
void rankof(pointer** spp, pointer*, pointer*) { ranktop(*spp); }
void depthof(pointer** spp, pointer*, pointer*) { depthtop(*spp); }
void reverse(pointer** spp, pointer*, pointer*) { reversetop(*spp); }

// RAVELAXIS, TABLE, ENCLOSEAXIS, DISCLOSEAXIS, GRADEUP, GRADEDOWN,
// MATRIXINVERSE, FORMAT, REVERSEAXIS, REVERSELASTAXIS and TRANSPOSE, and the
// axis forms of catenation with their neighbours in the instruction set
// (CATENATEAXIS to GRADEDOWNCOLLATING): past the operand check, the operands
// stay as they are.
void inert(pointer**, pointer*, pointer*) {}
