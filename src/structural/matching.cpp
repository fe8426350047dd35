// matching.cpp: MATCH, two values replaced by how alike they are.
//
// Plain MATCH gives a truth degree: the points the two values earn in the
// walk of `match` and at the level of their descriptors (equal depths, equal
// ranks, equal extents) over the points possible. EXACT MATCH gives a boolean:
// equal element counts, depths, ranks and shapes, and `exactmatch` of the
// cells. A cell of code (a negative rank) has no axes: its rank counts as 0
// in the weight and no extents of it are compared, so its score stays
// defined.
#include <cstdint>

#include "core/globals.h"
#include "core/operationtable.h"
#include "structural/nestedwalks.h"
#include "structural/selections.h"

namespace {

using namespace selections;

int32_t axes(const pointer* value) { return value->rank > 0 ? value->rank : 0; }

bool sameextents(const pointer* left, const pointer* right, int32_t positions) {
    for (int32_t k = 0; k < positions; ++k)
        if (left->shape_pointer[k].Integer.number != right->shape_pointer[k].Integer.number) return false;
    return true;
}

bool identical(pointer* left, pointer* right) {
    return left->elements == right->elements && left->element.depth == right->element.depth &&
           left->rank == right->rank && sameextents(left, right, axes(left)) && exactmatch(left, right);
}

double similarity(pointer* left, pointer* right) {
    matchstruct count = match(left, right);
    operations += count.elements / 2.0;
    const int32_t fewer = axes(left) < axes(right) ? axes(left) : axes(right);
    count.elements += 2 + uint32_t(axes(left) > axes(right) ? axes(left) : axes(right));
    count.matching += left->element.depth == right->element.depth;
    count.matching += left->rank == right->rank;
    for (int32_t k = 0; k < fewer; ++k)
        count.matching += left->shape_pointer[k].Integer.number == right->shape_pointer[k].Integer.number;
    return double(count.matching) / double(count.elements);
}

}  // namespace

refusal matching(pointer** spp, pointer* pc, pointer*) {
    pointer* right = *spp;
    pointer* left = right - 1;
    // The walks may jump (too deep, or an interrupt): the result's cell is
    // made after them.
    const bool exact = pc->element.operator_.adverb == EXACT;
    if (exact) operations += double(left->elements > right->elements ? left->elements : right->elements);
    const bool same = exact && identical(left, right);
    const double alike = exact ? 0.0 : similarity(left, right);
    pointer result{};
    if (exact) {
        integerscalar(&result, same, _BOOLEAN_);
    } else {
        data* cell = static_cast<data*>(getblock(sizeof(data)));
        result.elements = 1;
        result.data_pointer = cell;
        cell->Real.type = REAL;
        cell->Real.subtype = _LOGICAL_;
        cell->Real.number = alike;
        markplain(cell);
        result.type_details = ISSCALAR | HASREAL;
    }
    dropreference(right);
    *spp = left;
    dropreference(left);
    *left = result;
    return refusal::none;
}
