// catenate.cpp: CATENATE, two scalars or vectors joined into one vector.
//
// The left argument's cells come first. The result is built in the left
// argument's descriptor: its data block is extended in place when nobody
// else holds it, otherwise its cells are copied into a new block; the right
// argument's cells are always copied. A value without data contributes
// nothing. Every check (the ranks, the kinds of the cells that will be
// copied) is made before either operand changes, so a refusal leaves both
// as they were.
#include <cstdint>
#include <cstring>

#include "core/bits.h"
#include "core/globals.h"
#include "core/operationtable.h"
#include "structural/selections.h"

namespace {

using namespace selections;

bool homogeneous(const pointer* value) { return !(value->type_details & (COMPLEXED | STRUCTURED)); }

// Mixed and nested values join characters, numbers and nested values.
bool joinable(uint32_t kind) { return kind >= SUBARRAY && kind <= OCTONION; }

// Homogeneous values are copied by their first cell's kind.
bool joinablerun(uint32_t kind) { return kind >= ASCII && kind <= OCTONION; }

// The error for a value whose cells cannot be copied into the result, or 0.
int unjoinable(const pointer* value) {
    if (!value->data_pointer || value->elements == 0) return 0;
    if (homogeneous(value)) return joinablerun(value->data_pointer->head.type) ? 0 : 991;
    const data* cells = value->data_pointer;
    for (uint32_t k = 0; k < value->elements; ++k)
        if (!joinable(cells[k].head.type)) return 994;
    return 0;
}

// The shape block of the joined vector: the left argument's own when nobody
// else holds it, else the right argument's (taken from it), else a new one.
data* joinedshape(pointer* left, pointer* right) {
    if (left->rank == VECTOR && blockcount(left->shape_pointer) == 1) return left->shape_pointer;
    data* shape;
    if (right->rank == VECTOR && blockcount(right->shape_pointer) == 1) {
        shape = right->shape_pointer;
        right->shape_pointer = nullptr;
    } else {
        shape = vectorshape(0);
    }
    releaseblock(left->shape_pointer);
    return shape;
}

// The flags of the joined vector: the left argument's, with the element
// kinds of both; mixed when either was, or, for values without nested
// cells, when more than one kind now occurs.
uint32_t joinedflags(uint32_t left, uint32_t right) {
    uint32_t details = (left | (right & (uint32_t(HAS) | STRUCTURED | COMPLEXED))) & ~uint32_t(IS);
    if (details & STRUCTURED) details |= ISSTRUCTURE;
    else if (severalbits(details & 0x7F00u)) details |= COMPLEXED;
    return details | ISVECTOR;
}

// Two scalars whose cells own nothing (a pair made in a loop): their cells
// copied into a new block of two, as the general way below joins them, and
// their blocks released without a walk.
void joinscalars(pointer* left, pointer* right) {
    data* block = static_cast<data*>(getblockraw(2 * sizeof(data)));
    data* shape = afterblocks([] { return vectorshape(2); }, block);
    std::memcpy(static_cast<void*>(block), left->data_pointer, sizeof(data));
    std::memcpy(static_cast<void*>(block + 1), right->data_pointer, sizeof(data));
    markplain(block);
    releaseblock(left->data_pointer);
    releaseblock(right->data_pointer);
    left->data_pointer = block;
    left->shape_pointer = shape;
    left->rank = VECTOR;
    left->elements = 2;
    left->type_details = joinedflags(left->type_details, right->type_details);
    left->element.depth = 2;
    left->Named_Union.Processor_Domain[0] = 0;
    left->Named_Union.Processor_Domain[1] = 1;
    *right = pointer{};
    operations += 2;
}

}  // namespace

refusal catenate(pointer** spp, pointer* pc, pointer*) {
    pointer* right = *spp;
    pointer* left = right - 1;

    if (left->rank == SCALAR && right->rank == SCALAR && cellsownnothing(left) && cellsownnothing(right)) {
        joinscalars(left, right);
        *spp = left;
        return refusal::none;
    }

    // A value without data gives way to the other one.
    if (!left->data_pointer) {
        dropreference(right->data_pointer ? left : right);
        if (right->data_pointer) *left = *right;
        *spp = left;
        return refusal::none;
    }
    if (left->rank < SCALAR || left->rank > VECTOR || right->rank < SCALAR || right->rank > VECTOR)
        return refuse(994, *spp, pc);
    if (!right->data_pointer || right->elements == 0) {
        dereferencepoint(right);
        left->element.depth = 1;
        *spp = left;
        return refusal::none;
    }
    if (deepest(*right)) return refuse(806, *spp, pc);
    const bool inplace = blockcount(left->data_pointer) == 1;
    if (int error = unjoinable(right)) return refuse(error, *spp, pc);
    if (!inplace)
        if (int error = unjoinable(left)) return refuse(error, *spp, pc);
    const uint64_t total = uint64_t(left->elements) + right->elements;
    if (total > 2147483647) exceptionjump(27);

    // Nothing is refused from here on. Until the element count is set it
    // tells the cells in place, so that a jump for exhausted storage leaves
    // a value that can be released.
    // Cells that own nothing are copied as they stand, in one stretch.
    const uint32_t count = static_cast<uint32_t>(total);
    const bool plain = cellsownnothing(left) && cellsownnothing(right);
    auto copy = [plain](data* to, const data* from, uint32_t n) {
        if (plain) std::memcpy(static_cast<void*>(to), from, size_t(n) * sizeof(data));
        else copycells(to, from, n);
    };
    if (inplace) {
        left->data_pointer = static_cast<data*>(resizeblock(left->data_pointer, size_t(count) * sizeof(data)));
    } else {
        data* block = static_cast<data*>(getblockraw(size_t(count) * sizeof(data)));
        copy(block, left->data_pointer, left->elements);
        dropcells(left);
        left->data_pointer = block;
    }
    data* shape = joinedshape(left, right);
    shape->Integer.number = static_cast<int32_t>(count);
    left->shape_pointer = shape;
    left->rank = VECTOR;
    copy(left->data_pointer + left->elements, right->data_pointer, right->elements);
    markplain(left->data_pointer, plain);
    left->elements = count;
    left->type_details = joinedflags(left->type_details, right->type_details);
    const int16_t depth = right->element.depth > 1 ? right->element.depth : 1;
    left->element.depth = static_cast<int16_t>(depth + 1);
    left->Named_Union.Processor_Domain[0] = 0;
    left->Named_Union.Processor_Domain[1] = count - 1;
    dereferencepoint(right);
    *spp = left;
    operations += static_cast<double>(count);
    return refusal::none;
}
