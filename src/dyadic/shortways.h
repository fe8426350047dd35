// shortways.h: the short ways of the dyadic engine, which take what the
// frame of its general way (engine.h) would cost many times the work of:
// two scalars of numbers, a number and a short vector that others hold, and
// the operands and cells of small nested pairs, which the walks of
// dyadiccall combine in runs (smallrun). Each takes only what it can finish
// as the general way would, and changes nothing before it has its result;
// the tests count what they take (shortways) and switch them off to hold
// them to the general way.
#ifndef QUENTH_DYADIC_SHORTWAYS_H
#define QUENTH_DYADIC_SHORTWAYS_H

#include <cstdint>
#include <type_traits>

#include "core/globals.h"
#include "core/structures.h"
#include "dyadic/pairframe.h"
#include "dyadic/policy.h"
#include "dyadic/resultcells.h"
#include "number/elements.h"
#include "report/exception.h"
#include "storage/references.h"

// The grid's answer for a homogeneous call: on the outer type alone first,
// then on the pair (APPLY, or the refusal the call reports).
template <class Policy>
constexpr int homogeneousoutcome(arrangement where, uint32_t outer, uint32_t inner) {
    const int alone = Policy::classify(where, outer, ANYTYPE);
    return alone != APPLY ? alone : Policy::classify(where, outer, inner);
}

/* The short way of small pairs. A vector of short vectors (pairs, triples,
 * the rows of a split matrix) makes one nested pair per element, and the
 * call on a pair pushed above the stack costs many times the work of its few
 * numbers. Where the operands of a pair are what a homogeneous call on them
 * takes at once, a number cell without a name, or a nested array of two to
 * SMALLPAIR numbers of one type (whose names, if any, no new cell takes),
 * paired with a number or with an array of its own shape, the walk combines
 * the pair at once (dyadiccall::smallrun, engine.h) with the rules of the
 * same loops, into a new block as a call on the lent
 * values would make it, and its result descriptor is the one that call
 * leaves: the array's (the right one's of two), with a hold on its shape
 * block, kinds rebuilt, the work counted. Anything else, and a pair that
 * its kinds or the grid refuse, that has no room on the stack or whose rule
 * refuses an element, goes the general way, which then reports what it
 * always has: nothing is changed before the short way has its result.
 * The pairs come in runs (a nested vector of pairs is one long run): the
 * first pair of a run is checked in full, and each pair after it only for
 * being like the first (its nested arrays of the same flags and cell type,
 * its numbers of the same type), for which the same checks hold, and is
 * combined by the rule compiled for the first. */
// The most elements an array of a small pair has. Up to some 32 elements
// the frame of the general way costs more than the few numbers; from some
// hundreds on it costs nothing beside them, and its streamed writes of a
// long result win.
constexpr uint32_t SMALLPAIR = 64;

// What the short ways of nested pairs (smallrun) and of short vectors
// (shortvector) have combined, and whether they may: the tests count the
// pairs they take and switch them off to hold them to the general way on
// the same operands.
struct shortway {
    uint64_t smallpairs = 0;
    uint64_t shortvectors = 0;
    bool off = false;
};
inline shortway shortways;

struct smalloperand {
    const pointer* array = nullptr;  // the nested array, or null for a number cell
    uint32_t type = 0;               // the type of its cells
    uint32_t flags = 0;              // its type_details, as a pushed operand has them
};

// Whether nested is an array of the size a small pair takes: two to
// SMALLPAIR cells, with its data and shape blocks.
inline bool smallsized(const pointer* nested) {
    return nested && nested->rank >= 1 && nested->elements >= 2 && nested->elements <= SMALLPAIR &&
           nested->data_pointer && nested->shape_pointer;
}

// Whether nested is an array a small pair takes: two or more numbers of one
// type; operand then describes it.
inline bool smallarrayof(const pointer* nested, smalloperand& operand) {
    if (!smallsized(nested) ||
        (nested->type_details & (COMPLEXED | STRUCTURED | ISSCALAR | ISONEELEMENT | ISEMPTY | OWNINGKINDS)))
        return false;
    const uint32_t celltype = nested->data_pointer->head.type;
    if (celltype != INTEGER && celltype != REAL) return false;
    operand = {nested, celltype, nested->type_details};
    return true;
}

// The operand of a small pair that cell is (kinds: the type_details of the
// value it belongs to, of which a pushed number keeps the element kinds), or
// false.
inline bool smalloperandof(const data& cell, uint32_t kinds, smalloperand& operand) {
    const uint32_t type = cell.head.type;
    if (type == INTEGER || type == REAL) {
        if (cell.head.subdetail & NAMED) return false;
        operand = {nullptr, type, ISSCALAR | (kinds & HAS)};
        return true;
    }
    if (type != SUBARRAY) return false;
    return smallarrayof(static_cast<const pointer*>(cell.Subarray.pointer), operand);
}

// The nested array in cell when it is like the small operand like (an
// array): the same flags and cell type; else null.
inline const pointer* likenested(const data& cell, const smalloperand& like) {
    if (cell.head.type != SUBARRAY) return nullptr;
    const pointer* nested = static_cast<const pointer*>(cell.Subarray.pointer);
    if (!smallsized(nested) || nested->type_details != like.flags || nested->data_pointer->head.type != like.type)
        return nullptr;
    return nested;
}

// Whether cell is a number like the small operand like (a number).
inline bool likenumber(const data& cell, const smalloperand& like) {
    return cell.head.type == like.type && !(cell.head.subdetail & NAMED);
}

// take(L, R) for two cell types that are each INTEGER or REAL; false for any other.
template <class Take>
[[gnu::always_inline]] inline bool withnumberpair(uint32_t left, uint32_t right, Take take) {
    using I = std::integral_constant<uint32_t, INTEGER>;
    using F = std::integral_constant<uint32_t, REAL>;
    if (left == INTEGER) {
        if (right == INTEGER) return take(I{}, I{});
        if (right == REAL) return take(I{}, F{});
    } else if (left == REAL) {
        if (right == INTEGER) return take(F{}, I{});
        if (right == REAL) return take(F{}, F{});
    }
    return false;
}

// The order in which the walks of a homogeneous call apply the rule to a
// small pair of cell types left and right, of which leftarray and rightarray
// say which sides are arrays: the cells of an array move, a number cell
// stays put, and a commutative rule gets a number on the right first
// (Swapped). Calls take.template operator()<First, Second, FirstMoves,
// SecondMoves, Swapped>() with the rule's types in its order; false when the
// policy has no such rule.
template <class Policy, class Take>
[[gnu::always_inline]] inline bool withsmallorder(uint32_t lefttype, uint32_t righttype, bool leftarray,
                                                  bool rightarray, Take&& take) {
    return withnumberpair(lefttype, righttype, [&](auto L, auto R) {
        constexpr uint32_t lt = decltype(L)::value, rt = decltype(R)::value;
        if (!rightarray && Policy::commutative) {
            if constexpr (Policy::template hasrule<rt, lt>())
                return take.template operator()<rt, lt, false, true, true>();
        } else if (!rightarray) {
            if constexpr (Policy::template hasrule<lt, rt>())
                return take.template operator()<lt, rt, true, false, false>();
        } else if (!leftarray) {
            if constexpr (Policy::template hasrule<lt, rt>())
                return take.template operator()<lt, rt, false, true, false>();
        } else {
            if constexpr (Policy::template hasrule<lt, rt>())
                return take.template operator()<lt, rt, true, true, false>();
        }
        return false;
    });
}

// The cells of one small pair, the rule of <First, Second> on n positions
// into a new block, as the homogeneous loop writes a fresh one; has gains
// the kinds written. Null when the rule refuses an element (the block is
// given back). Each pair is a safe point for a pending interrupt.
// No rule of two numbers refuses one today (MULTIPLY refuses characters
// only), but a policy's rule may (refuseelement, policy.h), and the short
// way must then step aside for the general way, whose error path reports
// it: a refusal let through here would pass the engine's error path by.
template <class Policy, uint32_t First, uint32_t Second, bool FirstMoves, bool SecondMoves>
data* smallblock(const data* first, const data* second, uint32_t n, double ct, uint32_t& has) {
    pollinterrupt();
    data* block = static_cast<data*>(getblockraw(size_t(n) * sizeof(data)));
    has = 0;
    try {
        for (data *out = block, *end = block + n; out != end; ++out) {
            applyrule<Policy, First, Second>(*first, *second, *out, false, has, ct);
            if constexpr (FirstMoves) ++first;
            if constexpr (SecondMoves) ++second;
        }
    } catch (const elementrefusal&) {
        freeblock(block);
        return nullptr;
    }
    return block;
}

// Whether the engine's call on two scalar cells of types L (left) and R
// (right) applies the rule, as dyadiccall::scalars decides: the right scalar
// is "the scalar", the left one "the array".
template <class Policy, uint32_t L, uint32_t R>
constexpr bool pairapplies() {
    constexpr uint32_t kinds = ISSCALAR | ((kindbit(L) | kindbit(R)) & HAS);
    if constexpr ((kinds & Policy::reject) != 0) return false;
    if constexpr (homogeneousoutcome<Policy>(arrangement::scalar_homogeneous, L, R) != APPLY) return false;
    if constexpr (Policy::commutative) return Policy::template hasrule<R, L>();
    else return Policy::template hasrule<L, R>();
}

/* The short ways of two scalars. An interpreted loop makes pairs of scalar
 * numbers by the million, and the frame of the general way costs many times
 * their rule. Where both cells are integers or reals without names, of
 * values the policy takes, their rule is applied straight into the block
 * and the result that dyadiccall::scalars would choose (the left scalar's
 * block when it alone holds it, else a new one), without the set-up of its
 * walks. Any other pair, and a pair that the rule refuses, goes the general
 * way, which reports the refusal as it always has: nothing is changed
 * before the rule has given its result. */

// The two scalars on top, when both have cells without names and neither
// flags a kind the short ways leave to the general way.
struct scalarpair {
    pointer* leftslot;
    pointer* rightslot;
    data* left;
    data* right;
    uint32_t flags;  // the two descriptors' type_details together
};

template <uint32_t Reject>
[[gnu::always_inline]] inline bool plainscalars(pointer** spp, scalarpair& pair) {
    pair.rightslot = *spp;
    pair.leftslot = pair.rightslot - 1;
    if (pair.leftslot->rank != SCALAR || pair.rightslot->rank != SCALAR) return false;
    pair.left = pair.leftslot->data_pointer;
    pair.right = pair.rightslot->data_pointer;
    pair.flags = pair.leftslot->type_details | pair.rightslot->type_details;
    if (!pair.left || !pair.right || (pair.flags & (Reject | COMPLEXED | STRUCTURED | ISEMPTY | ISONEELEMENT)) ||
        (pair.left->head.subdetail & NAMED) || (pair.right->head.subdetail & NAMED))
        return false;
    return true;
}

// The result of a scalar pair, written into block (the left scalar's own
// when inplace): the left slot takes it, the stack is one lower, and the
// operands' blocks that the result does not take go.
[[gnu::always_inline]] inline void finishscalarpair(pointer** spp, const scalarpair& pair, data* block, uint32_t has,
                                                    bool inplace) {
    pointer* leftslot = pair.leftslot;
    data* rightshape = pair.rightslot->shape_pointer;
    data* rightcell = pair.right;
    data* leftcell = pair.left;
    markplain(block, !(has & OWNINGKINDS));
    setresultkinds(*leftslot, has, pair.flags);
    leftslot->data_pointer = block;
    *spp = leftslot;
    operations += 1;
    releaseblock(rightshape);
    releaseblock(rightcell);
    if (!inplace) releaseblock(leftcell);
}

// Two INTEGER scalars of a function whose rule on them is exact (it refuses
// nothing and reads no #CT), the left one's block its alone: the commonest
// pair of an interpreted loop, tried first, whose few registers cost the
// call nothing more (the rest of the short way is out of line).
template <class Policy>
[[gnu::always_inline]] inline bool twointegersinplace(pointer** spp) {
    static_assert(widensintegers<Policy>, "the exact rule of two integers");
    if constexpr (!pairapplies<Policy, INTEGER, INTEGER>()) {
        return false;
    } else {
        scalarpair pair;
        if (!plainscalars<Policy::reject>(spp, pair) || pair.left->head.type != INTEGER ||
            pair.right->head.type != INTEGER || blockcount(pair.left) != 1)
            return false;
        uint32_t has = 0;
        if constexpr (Policy::commutative)
            applyrule<Policy, INTEGER, INTEGER>(*pair.right, *pair.left, *pair.left, true, has, DEFAULTCT);
        else
            applyrule<Policy, INTEGER, INTEGER>(*pair.left, *pair.right, *pair.left, true, has, DEFAULTCT);
        finishscalarpair(spp, pair, pair.left, has, true);
        return true;
    }
}

// Two scalars of integers or reals. #CT is read only for a rule that is
// given it (the exact sum of two integers is not).
template <class Policy>
[[gnu::always_inline]] inline bool twoscalars(pointer** spp, const pointer* quads) {
    scalarpair pair;
    if (!plainscalars<Policy::reject>(spp, pair)) return false;
    return withnumberpair(pair.left->head.type, pair.right->head.type, [&](auto L, auto R) {
        constexpr uint32_t l = decltype(L)::value, r = decltype(R)::value;
        if constexpr (!pairapplies<Policy, l, r>()) {
            return false;
        } else {
            constexpr bool exact = l == INTEGER && r == INTEGER && widensintegers<Policy>;
            const double ct = exact ? DEFAULTCT : comparisontolerance(quads);
            const bool inplace = blockcount(pair.left) == 1;
            data* block = inplace ? pair.left : static_cast<data*>(getblockraw(sizeof(data)));
            uint32_t has = 0;
            auto combine = [&] {
                if constexpr (Policy::commutative)
                    applyrule<Policy, r, l>(*pair.right, *pair.left, *block, inplace, has, ct);
                else
                    applyrule<Policy, l, r>(*pair.left, *pair.right, *block, inplace, has, ct);
            };
            if constexpr (exact) {
                combine();  // the exact combination refuses nothing
            } else {
                try {
                    combine();
                } catch (const elementrefusal&) {
                    if (!inplace) freeblock(block);
                    return false;
                }
            }
            finishscalarpair(spp, pair, block, has, inplace);
            return true;
        }
    });
}

/* The short way of a number and a short vector that others hold too: a
 * function run on each element of a nested value (EACH over a vector of
 * pairs) meets such pairs on the stack, each still held by the nested value,
 * and the frame of the general way costs many times the work of their few
 * numbers. Where the general way builds a new block by one homogeneous loop
 * (a scalar number without a name, and an array of two to SHORTVECTOR
 * numbers of one type, without names, whose block others hold too, that the
 * grid and the policy take), the pair is combined here by the rule of that
 * loop in its order, and the result descriptor and the releases are the
 * general way's (finishscalars). A pair whose rule refuses an element goes
 * the general way, which reports it: nothing is changed before the short way
 * has its result. */
constexpr uint32_t SHORTVECTOR = 16;

template <class Policy>
bool shortvector(pointer** spp, double ct) {
    pointer* rightslot = *spp;
    pointer* leftslot = rightslot - 1;
    const bool rightscalar = rightslot->rank == SCALAR;
    const pointer& scalar = rightscalar ? *rightslot : *leftslot;
    const pointer& array = rightscalar ? *leftslot : *rightslot;
    smalloperand vector;
    if (shortways.off) [[unlikely]]
        return false;
    if (scalar.rank != SCALAR || !scalar.data_pointer || !smallarrayof(&array, vector) ||
        array.elements > SHORTVECTOR || blockcount(array.data_pointer) == 1 || nestedloan.rightslot == rightslot)
        return false;
    const uint32_t flags = scalar.type_details | array.type_details;
    const data& number = *scalar.data_pointer;
    const uint32_t numbertype = number.head.type;
    if ((flags & (Policy::reject | COMPLEXED | STRUCTURED | ISEMPTY)) || scalar.elements == 0 ||
        (numbertype != INTEGER && numbertype != REAL) || (number.head.subdetail & NAMED) ||
        homogeneousoutcome<Policy>(arrangement::scalar_homogeneous, vector.type, numbertype) != APPLY)
        return false;

    const data* leftcells = rightscalar ? array.data_pointer : &number;
    const data* rightcells = rightscalar ? &number : array.data_pointer;
    data* block = nullptr;
    uint32_t has = 0;
    const bool ran = withsmallorder<Policy>(
        rightscalar ? vector.type : numbertype, rightscalar ? numbertype : vector.type, rightscalar, !rightscalar,
        [&]<uint32_t First, uint32_t Second, bool FirstMoves, bool SecondMoves, bool Swapped>() {
            block = smallblock<Policy, First, Second, FirstMoves, SecondMoves>(
                Swapped ? rightcells : leftcells, Swapped ? leftcells : rightcells, array.elements, ct, has);
            return block != nullptr;
        });
    if (!ran) return false;

    // The operands' holds on their cells go: the number's owns nothing, and
    // the vector's block stays with its other holders (a shared release of
    // an array without nested cells lets go of the block alone).
    data* scalarshape = scalar.shape_pointer;
    data* scalarcell = scalar.data_pointer;
    data* arraycells = array.data_pointer;
    pointer result = array;
    setresultkinds(result, has, flags);
    markplain(block, !(has & OWNINGKINDS));
    result.data_pointer = block;
    *leftslot = result;
    *spp = leftslot;
    operations += static_cast<double>(result.elements);
    ++shortways.shortvectors;
    releaseblock(scalarshape);
    releaseblock(scalarcell);
    releaseblock(arraycells);
    return true;
}

#endif
