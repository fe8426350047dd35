// shape.cpp: SHAPE, RAVEL, RANK, DEPTH and REVERSE, and the helpers that the
// structural instructions share.
#include <cstring>

#include "core/globals.h"
#include "core/operationtable.h"
#include "machine/machine.h"
#include "report/exception.h"
#include "storage/refderef.h"
#include "structural/structural.h"

/* The shared helpers. */

data* integerblock(uint32_t n, int32_t value) {
    data* block = static_cast<data*>(getblock(size_t(n) * sizeof(data)));
    for (uint32_t k = 0; k < n; ++k) {
        block[k].Integer.type = INTEGER;
        block[k].Integer.subtype = _NUMBER_;
        block[k].Integer.number = value;
    }
    return block;
}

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

/* SHAPE. */

namespace {

// The top becomes a vector of rank INTEGER cells held in `cells` (the old
// shape block), or the empty vector when rank is 0; `shape` is its new shape
// block, made by the caller before the old value went.
void shapevector(pointer* top, data* shape, data* cells, uint32_t rank) {
    top->shape_pointer = shape;
    top->data_pointer = cells;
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
    data* shape = integerblock(1, int32_t(n));
    data* cells =
        n ? afterblocks([n] { return static_cast<data*>(getblock(size_t(n) * sizeof(data))); }, shape) : nullptr;
    for (uint32_t k = 0; k < n; ++k) {
        cells[k].Ascii.type = ASCII;
        cells[k].Ascii.character = static_cast<unsigned char>(name[k]);
    }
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
    data* shape = integerblock(1, int32_t(top->rank < 0 ? 0 : top->rank));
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
    data* shape = integerblock(1, int32_t(top->rank == 0 ? 1 : top->elements));
    release(top->shape_pointer);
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

void integerscalar(pointer* top, int32_t value) {
    data* cell = integerblock(1, value);
    dropreference(top);
    *top = pointer{};
    top->type_details = ISSCALAR | HASINTEGER;
    top->elements = 1;
    top->data_pointer = cell;
}

}  // namespace

void ranktop(pointer* top) { integerscalar(top, top->rank); }

// The depth field; a function value keeps its argument count there.
void depthtop(pointer* top) { integerscalar(top, top->element.depth); }

/* REVERSE. */

void reversetop(pointer* top) {
    // Code has no cells to reverse; an empty value none at all.
    if (top->rank < 0 || !top->data_pointer || top->elements == 0) return;
    const uint32_t n = top->elements;
    const data* from = top->data_pointer;
    data* cells = static_cast<data*>(getblockraw(size_t(n) * sizeof(data)));
    for (uint32_t k = 0; k < n; ++k) cells[k] = from[n - 1 - k];
    // Cells of a block held only here move; copies of a shared one take
    // references of their own.
    if (blockcount(from) != 1) {
        sharereferences(cells, n);
        releaseshare(*top);
    } else {
        release(top->data_pointer);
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
// MATRIXINVERSE, FORMAT, REVERSEAXIS, REVERSELASTAXIS and TRANSPOSE: past the
// operand check, the top stays as it is.
void inert(pointer**, pointer*, pointer*) {}

unsigned char enclose(level_state* running, pointer* pc) { return enclosetop(running->sp, pc) ? FAILED : FINISHED; }
unsigned char disclose(level_state* running, pointer* pc) { return disclosetop(running->sp, pc) ? FAILED : FINISHED; }
unsigned char enlist(level_state* running, pointer* pc) { return enlisttop(running->sp, pc) ? FAILED : FINISHED; }
unsigned char first(level_state* running, pointer* pc) { return firsttop(running->sp, pc) ? FAILED : FINISHED; }
unsigned char rest(level_state* running, pointer* pc) { return resttop(running->sp, pc) ? FAILED : FINISHED; }
