// compress.cpp: COMPRESS and COMPRESSLASTAXIS, the cells a selector keeps,
// and REPLICATE, a count that keeps a value or empties it.
//
// A selector of integers keeps the positions whose value is positive.
// COMPRESS applies it to every row (shape cell 0, the axis that varies
// fastest, cycling through the selector over the cells in storage order);
// COMPRESSLASTAXIS keeps whole slices along the last shape cell. The result
// is a new value of the data's rank, holding copies of the kept cells; the
// kept cells are found as runs, so that homogeneous data is copied a run of
// cells at a time.
#include <cstdint>
#include <cstring>

#include "core/bits.h"
#include "core/globals.h"
#include "core/operationtable.h"
#include "structural/selections.h"

namespace {

using namespace selections;

// Calls visit(first, count) for every run of kept cells in storage order:
// each selector position stands for `unit` consecutive cells, and the
// selector is walked once for every `length * unit` cells of the data.
template <typename Visit>
void keptruns(const data* selector, uint32_t length, uint32_t unit, uint32_t cells, Visit visit) {
    const uint64_t period = uint64_t(length) * unit;
    for (uint64_t base = 0; base < cells; base += period) {
        for (uint32_t at = 0; at < length;) {
            while (at < length && selector[at].Integer.number <= 0) ++at;
            const uint32_t start = at;
            while (at < length && selector[at].Integer.number > 0) ++at;
            if (at > start) visit(uint32_t(base + uint64_t(start) * unit), (at - start) * unit);
        }
    }
}

// The kept cells of a block whose cells own nothing, copied as they stand:
// one cell at a time when each selector position stands for one cell, whose
// test and copy are all a kept cell costs, else the runs.
void keptplain(data* to, const data* cells, const data* selector, uint32_t length, uint32_t unit, uint32_t source) {
    if (unit != 1) {
        keptruns(selector, length, unit, source, [&](uint32_t first, uint32_t count) {
            std::memcpy(static_cast<void*>(to), cells + first, size_t(count) * sizeof(data));
            to += count;
        });
        return;
    }
    for (const data* row = cells, *end = cells + source; row != end; row += length)
        for (uint32_t at = 0; at < length; ++at)
            if (selector[at].Integer.number > 0) *to++ = row[at];
}

// The kinds a kept cell may have: a handle owns its stream, which no copy
// may close a second time, and the undeclared kinds have no rule.
bool keepable(uint32_t kind) { return (kind >= SUBARRAY && kind <= OCTONION) || int32_t(kind) < 0; }

uint32_t positives(const data* selector, uint32_t length) {
    uint32_t kept = 0;
    for (uint32_t k = 0; k < length; ++k) kept += selector[k].Integer.number > 0;
    return kept;
}

// The empty vector a single selector of 0 or less leaves, and a count other
// than 1 of REPLICATE: slot gets shape and depth.
void emptyresult(pointer* slot, data* shape, int16_t depth) {
    *slot = pointer{};
    slot->rank = VECTOR;
    slot->type_details = ISEMPTY | ISVECTOR;
    slot->shape_pointer = shape;
    slot->element.depth = depth;
}

// A selector holds integers only. One flagged STRUCTURED may still be plain
// (EACH keeps the flag when every run gave a scalar); its cells then tell,
// and one that holds a nested value is refused.
bool integerselector(const pointer* selector) {
    const uint32_t chosen = selector->type_details;
    if (selector->rank < SCALAR || (chosen & uint32_t(HAS)) != HASINTEGER || !selector->data_pointer ||
        selector->elements == 0)
        return false;
    if (!(chosen & STRUCTURED)) return true;
    const data* cells = selector->data_pointer;
    for (uint32_t k = 0; k < selector->elements; ++k)
        if (cells[k].head.type != INTEGER) return false;
    return true;
}

refusal compression(pointer** spp, pointer* pc, bool lastaxis) {
    pointer* selector = *spp;
    pointer* left = selector - 1;
    operations += static_cast<double>(left->elements);
    const uint32_t chosen = selector->type_details;
    if (!integerselector(selector)) return refuse(4, *spp, pc);
    const data* values = selector->data_pointer;

    if (chosen & (ISSCALAR | ISONEELEMENT)) {
        if (values->Integer.number > 0) {
            dereferencepoint(selector);
        } else {
            data* shape = vectorshape(0);
            dropreference(left);
            dereferencepoint(selector);
            emptyresult(left, shape, 0);
        }
        *spp = left;
        return refusal::none;
    }
    if (!(chosen & ISVECTOR) || selector->rank != VECTOR) return refuse(4, *spp, pc);
    // A scalar (or a cell of code) has no axis to compress.
    if (left->rank < VECTOR) return refuse(31, *spp, pc);
    const uint32_t rank = uint32_t(left->rank);
    const uint32_t axis = lastaxis ? rank - 1 : 0;
    const uint32_t length = selector->elements;
    if (left->shape_pointer[axis].Integer.number != int32_t(length)) return refuse(31, *spp, pc);

    const data* cells = left->data_pointer;
    const uint32_t source = cells ? left->elements : 0;
    const uint32_t unit = lastaxis ? source / length : 1;
    const bool mixed = left->type_details & (HASOCTONION | COMPLEXED | STRUCTURED);
    const bool homogeneous = !(left->type_details & (COMPLEXED | STRUCTURED));
    const uint32_t positive = positives(values, length);
    const uint32_t kept = source ? positive * (source / length) : 0;
    bool copyablecells = true;
    if (homogeneous) {
        copyablecells = kept == 0 || keepable(cells[0].head.type);  // the first cell stands for all
    } else {
        keptruns(values, length, unit, source, [&](uint32_t first, uint32_t count) {
            for (uint32_t k = 0; k < count && copyablecells; ++k) copyablecells = keepable(cells[first + k].head.type);
        });
    }
    if (!copyablecells) return refuse(994, *spp, pc);

    // Nothing is refused from here on.
    data* shape = static_cast<data*>(getblock(size_t(rank) * sizeof(data)));
    for (uint32_t k = 0; k < rank; ++k) {
        shape[k].Integer.type = INTEGER;
        shape[k].Integer.subtype = _NUMBER_;
        shape[k].Integer.number = left->shape_pointer[k].Integer.number;
    }
    shape[axis].Integer.number = int32_t(positive);

    pointer result = *left;
    result.shape_pointer = shape;
    result.elements = kept;
    result.data_pointer = nullptr;
    uint32_t details = left->type_details & ~uint32_t(ISEMPTY | ISONEELEMENT);
    if (kept) {
        data* block =
            afterblocks([kept] { return static_cast<data*>(getblockraw(size_t(kept) * sizeof(data))); }, shape);
        if (cellsownnothing(left)) {
            keptplain(block, cells, values, length, unit, source);
            markplain(block);
        } else {
            data* to = block;
            keptruns(values, length, unit, source, [&](uint32_t first, uint32_t count) {
                copycells(to, cells + first, count);
                to += count;
            });
        }
        result.data_pointer = block;
        if (mixed) {
            uint32_t kinds = 0;
            for (uint32_t k = 0; k < kept; ++k) kinds |= kindbit(block[k].head.type);
            details = (details & ~uint32_t(COMPLEXED | STRUCTURED | ISSTRUCTURE | HAS)) | kinds;
            if (kinds & STRUCTURED) details |= ISSTRUCTURE;
            if (severalbits(kinds & (0x7F00u | STRUCTURED))) details |= COMPLEXED;
        }
    }
    if (kept == 0) details |= ISEMPTY;
    if (kept == 1) details |= ISONEELEMENT;
    result.type_details = details;
    result.Named_Union.Processor_Domain[0] = 0;
    result.Named_Union.Processor_Domain[1] = kept ? kept - 1 : 0;
    dropreference(left);
    dereferencepoint(selector);
    *left = result;
    *spp = left;
    return refusal::none;
}

}  // namespace

refusal compress(pointer** spp, pointer* pc, pointer*) { return compression(spp, pc, false); }

refusal compresslastaxis(pointer** spp, pointer* pc, pointer*) { return compression(spp, pc, true); }

// REPLICATE: the count (left) of 1 keeps the data (right); any other count
// empties it. A count that is neither single nor of integers, or that has no
// first cell to read, does nothing.
refusal replicate(pointer** spp, pointer*, pointer*) {
    pointer* value = *spp;
    pointer* count = value - 1;
    if (count->rank < SCALAR || !count->data_pointer ||
        !(count->type_details & (ISSCALAR | ISONEELEMENT | HASINTEGER))) {
        operations += static_cast<double>(value->elements);
        return refusal::none;
    }
    const data* first = count->data_pointer;
    if (first->head.type == INTEGER && first->Integer.number == 1) {
        dereferencepoint(count);
        *count = *value;
    } else {
        data* shape = count->rank == VECTOR && blockcount(count->shape_pointer) == 1 ? count->shape_pointer
                                                                                     : vectorshape(0);
        shape->Integer.number = 0;
        dropreference(value);
        dropcells(count);
        if (shape != count->shape_pointer) releaseblock(count->shape_pointer);
        emptyresult(count, shape, 1);
    }
    *spp = count;
    operations += static_cast<double>(count->elements);
    return refusal::none;
}
