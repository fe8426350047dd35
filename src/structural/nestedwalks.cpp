// nestedwalks.cpp: the walks over nested values behind ENLIST and MATCH.
#include "structural/nestedwalks.h"

#include <algorithm>
#include <cstring>

#include "report/exception.h"
#include "storage/references.h"

/* ENLIST. */

namespace {

// The count of enlist1, in 64 bits: nested values may share their blocks, so
// the cells reachable can outnumber any 32-bit count.
uint64_t countcells(pointer* newp, const pointer* point, uint64_t sum) {
    enterlevel();
    const data* cell = point->data_pointer;
    if (!cell) return sum;
    for (const data* end = cell + point->elements; cell != end; ++cell) {
        if (!nestedvalue(cell)) {
            if (cell->head.type == SUBARRAY) newp->type_details |= HASFUNCTION;  // kept as a cell
            continue;
        }
        const pointer* nested = static_cast<const pointer*>(cell->Subarray.pointer);
        const uint64_t inner = nested->data_pointer ? nested->elements : 0;
        sum = flattened(nested) ? countcells(newp, nested, sum - 1 + inner) : sum - 1 + inner;
        newp->type_details |= nested->type_details;
    }
    return sum;
}

// The cells reachable from elems cells at from, copied to `to`, which is
// always past the last cell written: a jump leaves it telling how many are
// whole. A run of simple cells between nested ones is copied as one.
void flattencells(data*& to, const data* from, unsigned elems);

// The cells of one nested value, as enlist1 counted them.
void flatten(data*& to, const pointer* nested) {
    if (!nested->data_pointer) return;
    if (!flattened(nested)) {
        sharecells(to, nested->data_pointer, nested->elements);
        to += nested->elements;
        return;
    }
    pollinterrupt();
    flattencells(to, nested->data_pointer, nested->elements);
}

void flattencells(data*& to, const data* from, unsigned elems) {
    const data* run = from;
    for (const data* cell = from, *end = from + elems; cell != end; ++cell) {
        if (!nestedvalue(cell)) continue;
        sharecells(to, run, static_cast<uint32_t>(cell - run));
        to += cell - run;
        run = cell + 1;
        flatten(to, static_cast<const pointer*>(cell->Subarray.pointer));
    }
    sharecells(to, run, static_cast<uint32_t>(from + elems - run));
    to += from + elems - run;
}

}  // namespace

unsigned enlist1(pointer* newp, pointer* point, unsigned sum) {
    const uint64_t count = countcells(newp, point, sum);
    return count > UINT32_MAX ? UINT32_MAX : static_cast<unsigned>(count);
}

data* enlist2(data* block, const data* from, unsigned elems) {
    data* to = block;
    try {
        flattencells(to, from, elems);
    } catch (const ErrorJump&) {
        dereferencedataelems(block, static_cast<uint32_t>(to - block));
        releaseblock(block);
        throw;
    }
    return to;
}

/* MATCH. */

namespace {

octonion partsof(const data& cell) {
    const octonion* parts = static_cast<const octonion*>(cell.Subarray.pointer);
    return parts ? *parts : octonion{};
}

bool samehyper(const double* a, const double* b, int n) {
    for (int k = 0; k < n; ++k)
        if (!samereal(a[k], b[k])) return false;
    return true;
}

// The value equality of two cells of type T.
template <uint32_t T>
inline bool samevalue(const data& a, const data& b) {
    if constexpr (T == ASCII) return a.Ascii.character == b.Ascii.character;
    else if constexpr (T == INTEGER) return a.Integer.number == b.Integer.number;
    else if constexpr (T == REAL) return samereal(a.Real.number, b.Real.number);
    else if constexpr (T == COMPLEX)
        return samereal(a.Complex.number.real, b.Complex.number.real) &&
               samereal(a.Complex.number.imaginary, b.Complex.number.imaginary);
    else if constexpr (T == QUATERNION)
        return samehyper(&a.Quaternion.number.real, &b.Quaternion.number.real, 4);
    else if constexpr (T == OCTONION) {
        const octonion x = partsof(a), y = partsof(b);
        return samehyper(&x.real, &y.real, 8);
    } else
        return false;
}

// The value equality of two cells of the same type, by that type.
bool samecell(const data& a, const data& b) {
    switch (a.head.type) {
    case ASCII: return samevalue<ASCII>(a, b);
    case INTEGER: return samevalue<INTEGER>(a, b);
    case REAL: return samevalue<REAL>(a, b);
    case COMPLEX: return samevalue<COMPLEX>(a, b);
    case QUATERNION: return samevalue<QUATERNION>(a, b);
    case OCTONION: return samevalue<OCTONION>(a, b);
    default: return false;  // UNI_CODE, HANDLE and the rest are never equal
    }
}

// Two values of one plain kind each (no nested cells, no mixture) have every
// cell of the type of their first; the loops below then compare without
// looking at each cell's type. Octonions stay on the general walk, which
// reads a component block only where a cell says it has one.
uint32_t plainkind(const pointer* left, const pointer* right) {
    if ((left->type_details | right->type_details) & (STRUCTURED | COMPLEXED)) return 0;
    const uint32_t type = left->data_pointer->head.type;
    const bool plain = type == ASCII || (type >= INTEGER && type <= QUATERNION);
    return plain && right->data_pointer->head.type == type ? type : 0;
}

template <uint32_t T>
uint32_t countsame(const data* left, const data* right, uint32_t n) {
    uint32_t same = 0;
    for (uint32_t k = 0; k < n; ++k) same += samevalue<T>(left[k], right[k]);
    return same;
}

template <uint32_t T>
bool allsame(const data* left, const data* right, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k)
        if (!samevalue<T>(left[k], right[k])) return false;
    return true;
}

// Calls f with the plain kind as a compile-time constant.
template <typename F>
auto bykind(uint32_t type, F f) {
    switch (type) {
    case ASCII: return f(std::integral_constant<uint32_t, ASCII>{});
    case INTEGER: return f(std::integral_constant<uint32_t, INTEGER>{});
    case REAL: return f(std::integral_constant<uint32_t, REAL>{});
    case COMPLEX: return f(std::integral_constant<uint32_t, COMPLEX>{});
    default: return f(std::integral_constant<uint32_t, QUATERNION>{});
    }
}

const pointer* nestedof(const data& cell) { return static_cast<const pointer*>(cell.Subarray.pointer); }

// The cells both values have, or 0 when either has no data block or is code.
uint32_t common(const pointer* left, const pointer* right) {
    if (!left->data_pointer || !right->data_pointer || left->rank < 0 || right->rank < 0) return 0;
    return std::min(left->elements, right->elements);
}

}  // namespace

matchstruct match(pointer* addp, pointer* addvp) {
    enterlevel();
    matchstruct score{2 * std::max(addp->elements, addvp->elements), 0};
    const uint32_t n = common(addp, addvp);
    if (n == 0) return score;
    const data* left = addp->data_pointer;
    const data* right = addvp->data_pointer;
    if (const uint32_t type = plainkind(addp, addvp)) {
        score.matching = n + bykind(type, [&](auto kind) { return countsame<kind()>(left, right, n); });
        return score;
    }
    for (uint32_t k = 0; k < n; ++k) {
        const data& a = left[k];
        const data& b = right[k];
        const bool nestedleft = nestedvalue(&a);
        const bool nestedright = nestedvalue(&b);
        if (nestedleft && nestedright) {
            const matchstruct inner = match(const_cast<pointer*>(nestedof(a)), const_cast<pointer*>(nestedof(b)));
            score.elements += inner.elements - 2;
            score.matching += inner.matching;
        } else if (nestedleft || nestedright) {
            score.elements += 2 * (nestedleft ? nestedof(a) : nestedof(b))->elements;
        } else if (a.head.type == b.head.type) {
            score.matching += 1 + samecell(a, b);
        }
    }
    return score;
}

unsigned char exactmatch(pointer* addp, pointer* addvp) {
    enterlevel();
    if (addp->elements != addvp->elements) return 0;
    const uint32_t n = common(addp, addvp);
    if (addp->elements == 0) return 1;  // two values without cells
    if (n == 0) return 0;
    const data* left = addp->data_pointer;
    const data* right = addvp->data_pointer;
    if (const uint32_t type = plainkind(addp, addvp))
        return bykind(type, [&](auto kind) { return allsame<kind()>(left, right, n); });
    for (uint32_t k = 0; k < n; ++k) {
        const data& a = left[k];
        const data& b = right[k];
        if (a.head.type != b.head.type) return 0;
        if (a.head.type == SUBARRAY) {
            if (!nestedvalue(&a) || !nestedvalue(&b)) return 0;  // as match: no values to compare
            if (!exactmatch(const_cast<pointer*>(nestedof(a)), const_cast<pointer*>(nestedof(b)))) return 0;
        } else if (!samecell(a, b)) {
            return 0;
        }
    }
    return 1;
}
