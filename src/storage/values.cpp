// values.cpp: the makers of INTEGER cells and scalars, vector shapes, empty
// vectors and character values.
#include "storage/values.h"

#include <cstddef>

#include "report/exception.h"
#include "storage/blocks.h"

// Builds small blocks of cells and the descriptors that point at them. Scalars draw their cell
// from integerblock, and vectors their shape from vectorshape. Blocks are made before the
// descriptor is cleared and filled, so a refused allocation never leaves it half written. The only
// shared state is zeroshape, which every permanentemptyvector descriptor points at.
data* integerblock(uint32_t n, int32_t value) {
    data* block = static_cast<data*>(getblock(size_t(n) * sizeof(data)));
    for (uint32_t k = 0; k < n; ++k) {
        block[k].Integer.type = INTEGER;
        block[k].Integer.subtype = _NUMBER_;
        block[k].Integer.number = value;
    }
    markplain(block);
    return block;
}

data* vectorshape(uint32_t length) {
    // The raw block is cleared by the assignment below, since the three fields set after it need
    // not cover the whole cell.
    data* block = static_cast<data*>(getblockraw(sizeof(data)));
    *block = data{};
    block->Integer.type = INTEGER;
    block->Integer.subtype = _NUMBER_;
    block->Integer.number = static_cast<int32_t>(length);
    markplain(block);
    return block;
}

void integerscalar(pointer* cell, int32_t value, uint16_t subtype) {
    data* block = integerblock(1, value);
    block->Integer.subtype = subtype;
    *cell = pointer{};
    cell->rank = SCALAR;
    cell->type_details = ISSCALAR | HASINTEGER;
    cell->elements = 1;
    cell->data_pointer = block;
}

void emptyvector(pointer* cell, bool characters) {
    data* shape = vectorshape(0);
    *cell = pointer{};
    cell->rank = VECTOR;
    cell->type_details = (characters ? uint32_t(HASASCII) : 0u) | ISVECTOR | ISEMPTY;
    cell->shape_pointer = shape;
}

namespace {

// The shape [0] of permanentemptyvector: a counted block, in static storage,
// that no count reaches.
struct permanentblock {
    int32_t count;
    int32_t mark;
    data cell;
};
// Two 4-byte words put the cell at offset 8, so code stepping back from its address finds count
// where a block's header has it.
static_assert(offsetof(permanentblock, cell) == 8, "a block's payload follows its two header words");

permanentblock zeroshape = [] {
    permanentblock block{};
    // The permanent count: references and releases leave it alone, so static storage is never
    // handed back as a block.
    block.count = -1;
    block.cell.Integer.type = INTEGER;
    block.cell.Integer.subtype = _NUMBER_;
    return block;
}();

}  // namespace

void permanentemptyvector(pointer* cell) {
    *cell = pointer{};
    cell->rank = VECTOR;
    cell->type_details = ISVECTOR | ISEMPTY;
    cell->shape_pointer = &zeroshape.cell;
}

void charactervalue(pointer* cell, const char* bytes, size_t count) {
    data* shape = count == 1 ? nullptr : vectorshape(static_cast<uint32_t>(count));
    data* cells = nullptr;
    if (count) {
        try {
            cells = static_cast<data*>(getblock(count * sizeof(data)));
        } catch (const ErrorJump&) {
            // The shape is still held only by this call, so it must go before the error travels
            // on.
            releaseblock(shape);
            throw;
        }
        for (size_t i = 0; i < count; ++i) {
            cells[i].Ascii.type = ASCII;
            // Through unsigned char, byte 0xE9 is stored as 233, not -23 where char is signed.
            cells[i].Ascii.character = static_cast<unsigned char>(bytes[i]);
        }
        markplain(cells);
    }
    *cell = pointer{};
    cell->elements = static_cast<uint32_t>(count);
    cell->data_pointer = cells;
    if (count == 1) {
        cell->rank = SCALAR;
        cell->type_details = ISSCALAR | HASASCII;
        return;
    }
    cell->rank = VECTOR;
    cell->type_details = ISVECTOR | HASASCII | (count ? 0u : uint32_t(ISEMPTY));
    cell->shape_pointer = shape;
    // Reached for count 0 too, whereas emptyvector leaves depth 0.
    cell->element.depth = 1;
}
