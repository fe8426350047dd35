// engine.h: the dyadic scalar engine.
//
// Every dyadic scalar function but CIRCULAR is this engine over a policy of its
// own. The engine takes the two values on top of the stack (right on top),
// checks that they conform, extends a scalar or one-element operand over the
// other, runs the element pairs on one of six walks, rebuilds the result's
// kind flags, writes the result over the left operand's slot and lowers the
// stack by one cell. Nested elements are combined by pushing the pair above the
// stack and calling the engine again on the same stack.
//
// The members a policy gives and their defaults are described in policy.h;
// the stores of result cells are resultcells.h, and the pair frame that
// CIRCULAR shares (the operands, the result block, the result descriptor and
// the nested pairs) is pairframe.h. This file holds the walks.
//
// One call, step by step (DYADICS, at the end of this file; MULTIPLY checks
// its characters against integers before step 1, multiply.cpp):
//   1. Two scalars of integers or reals without names take the short way
//      (twoscalars): their rule straight into the left scalar's block or a
//      new cell, and done; a pair the short way does not take, or that its
//      rule refuses, goes on to 2 with nothing changed. #CT is read
//      (comparisontolerance), by the short way only for a rule given it.
//   2. The frame takes the operands (runpair, takeoperands): a cell that is
//      not a value is 17; an empty operand settles the call as the machine
//      would (the other operand is the result); a value without cells is
//      991; an operand of a rejected kind, or two that cannot pair (neither
//      scalar-like nor of one rank), is 17.
//   3. The operands pair (scalars, arrays): a scalar-like operand is extended
//      over the other, or two arrays must have one shape (17).
//   4. The refusals that the types decide: classify on the outer type, and on
//      the pair of a homogeneous call, before any storage is touched.
//   5. The result block: an operand's own block when its operand alone holds
//      it and nothing can fail once the walk has written over it (a walk
//      over homogeneous operands, whose octonion results find blocks of
//      their own there); where its operand alone holds it but something may
//      fail, a new block, written as over the operand's cells and put in its
//      place when whole (resultblock, pairframe.h); else a new one.
//   6. The walk: a homogeneous call runs one loop of the pair's rule (the
//      loop written for in place, a fresh block or a streamed one); a mixed
//      call runs a walk that classifies each pair, applies its rule or
//      pushes a nested pair above the stack and calls the engine on it (a
//      pair of short number vectors is combined at once, smallpair).
//   7. The result: its kinds rebuilt from those written, its descriptor over
//      the left slot, the stack one cell lower, the work counted, and the
//      operands' references given back (finishscalars, finisharrays).
// An error in 6 (a rule's refusal, exhausted storage, an interrupt at a
// nested pair) takes the frame's error path: it gives back the nested
// operands pushed and a new result block, and the jump leaves both operands
// on the stack as they came. Errors before 6 change nothing.
//
// What must hold, and why the engine is written as it is:
//   - The operand slots stay as they came until the call completes: the result
//     descriptor is built from copies and written over the left slot at the
//     end, and every reference the result does not take over is released only
//     then. An error therefore leaves both operands on the stack with valid
//     references and their values: a walk writes over an operand's block only
//     where no position can fail once it has begun (overwritableby,
//     pairframe.h), and else builds its result aside. A new result block and
//     the operands pushed for a nested call are given back when an error
//     passes through. Should a position fail in place all the same (a rule
//     refusing a value that no check foresaw), the operand's descriptor is
//     widened to the kinds written and it is recorded as half-changed, for
//     the level-0 error exit to discard (markhalfchanged).
//   - A data block is written in place only when its count is 1; an octonion
//     block only when its own count is 1 too (copies of single cells share
//     octonion blocks with a count); otherwise the cell gets a new block.
//   - Operands pushed for a nested element go above the right operand's slot,
//     so that the operands themselves are never overwritten. A nested value
//     is pushed with one reference on its data and shape blocks, which the
//     call gives back; a number rides in the permanent scalaricus cell.
//   - #CT is read at entry through comparisontolerance (elements.h), which
//     reads only a REAL or INTEGER cell that is there.
//   - The type of a homogeneous operand is looked at once per call; its loop
//     then runs the pair's rule on every cell with no type test, in place
//     where it can. The walks over mixed operands are the plain, generic path:
//     the same rules through a dispatch per cell, always into a new block
//     whose cells carry the qualifiers of the operand's they replace, so that
//     the answer is the one in place would give (the unit tests hold the two
//     to one answer).
//   - An empty operand (possible only inside nested values: the machine drops
//     empty operands before the call) follows the one empty-operand rule of
//     elements.h, as the machine does.
#ifndef QUENTH_DYADIC_ENGINE_H
#define QUENTH_DYADIC_ENGINE_H

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/globals.h"
#include "core/structures.h"
#include "dyadic/pairframe.h"
#include "dyadic/policy.h"
#include "dyadic/resultcells.h"
#include "number/arithmetics.h"
#include "number/cellstores.h"
#include "number/elements.h"
#include "report/exception.h"
#include "storage/references.h"

template <class Policy>
void DYADICS(pointer** spp, pointer* pc, pointer* quads);

// The grid's answer for a homogeneous call: on the outer type alone first,
// then on the pair (APPLY, or the refusal the call reports).
template <class Policy>
constexpr int homogeneousoutcome(arrangement where, uint32_t outer, uint32_t inner) {
    const int alone = Policy::classify(where, outer, ANYTYPE);
    return alone != APPLY ? alone : Policy::classify(where, outer, inner);
}

// One call of the engine: the pair frame (pairframe.h) and the walks.
/* The short way of small pairs. A vector of short vectors (pairs, triples,
 * the rows of a split matrix) makes one nested pair per element, and the
 * call on a pair pushed above the stack costs many times the work of its few
 * numbers. Where the operands of a pair are what a homogeneous call on them
 * takes at once, a number cell without a name, or a nested array of two or
 * more numbers of one type (whose names, if any, no new cell takes), paired
 * with a number or with an array of its own shape, the pair is combined here
 * with the rules of the same loops, into a new block as a call on the lent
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
struct smalloperand {
    const pointer* array = nullptr;  // the nested array, or null for a number cell
    uint32_t type = 0;               // the type of its cells
    uint32_t flags = 0;              // its type_details, as a pushed operand has them
};

// Whether nested is an array a small pair takes: two or more numbers of one
// type; operand then describes it.
inline bool smallarrayof(const pointer* nested, smalloperand& operand) {
    if (!nested || nested->rank < 1 || nested->elements < 2 || !nested->data_pointer || !nested->shape_pointer ||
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
    if (!nested || nested->type_details != like.flags || nested->rank < 1 || nested->elements < 2 ||
        !nested->data_pointer || !nested->shape_pointer || nested->data_pointer->head.type != like.type)
        return nullptr;
    return nested;
}

// Whether cell is a number like the small operand like (a number).
inline bool likenumber(const data& cell, const smalloperand& like) {
    return cell.head.type == like.type && !(cell.head.subdetail & NAMED);
}

// visit(L, R) for two cell types that are each INTEGER or REAL; false for any other.
template <class Visit>
[[gnu::always_inline]] inline bool withnumberpair(uint32_t left, uint32_t right, Visit visit) {
    using I = std::integral_constant<uint32_t, INTEGER>;
    using F = std::integral_constant<uint32_t, REAL>;
    if (left == INTEGER) {
        if (right == INTEGER) return visit(I{}, I{});
        if (right == REAL) return visit(I{}, F{});
    } else if (left == REAL) {
        if (right == INTEGER) return visit(F{}, I{});
        if (right == REAL) return visit(F{}, F{});
    }
    return false;
}

// The order in which the walks of a homogeneous call apply the rule to a
// small pair of cell types left and right, of which leftarray and rightarray
// say which sides are arrays: the cells of an array move, a number cell
// stays put, and a commutative rule gets a number on the right first
// (Swapped). Calls visit.template operator()<First, Second, FirstMoves,
// SecondMoves, Swapped>() with the rule's types in its order; false when the
// policy has no such rule.
template <class Policy, class Visit>
[[gnu::always_inline]] inline bool withsmallorder(uint32_t lefttype, uint32_t righttype, bool leftarray,
                                                  bool rightarray, Visit&& visit) {
    return withnumberpair(lefttype, righttype, [&](auto L, auto R) {
        constexpr uint32_t lt = decltype(L)::value, rt = decltype(R)::value;
        if (!rightarray && Policy::commutative) {
            if constexpr (Policy::template hasrule<rt, lt>())
                return visit.template operator()<rt, lt, false, true, true>();
        } else if (!rightarray) {
            if constexpr (Policy::template hasrule<lt, rt>())
                return visit.template operator()<lt, rt, true, false, false>();
        } else if (!leftarray) {
            if constexpr (Policy::template hasrule<lt, rt>())
                return visit.template operator()<lt, rt, false, true, false>();
        } else {
            if constexpr (Policy::template hasrule<lt, rt>())
                return visit.template operator()<lt, rt, true, true, false>();
        }
        return false;
    });
}

// The cells of one small pair, the rule of <First, Second> on n positions
// into a new block, as the homogeneous loop writes a fresh one; has gains
// the kinds written. Null when the rule refuses an element (the block is
// given back). Each pair is a safe point for a pending interrupt.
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

// One call of the engine: the pair frame (pairframe.h) and the walks.
template <class Policy>
struct dyadiccall : pairframe {
    data* addp = nullptr;           // the scalar's cell, or the left cursor
    data* addvp = nullptr;          // the array's cursor, or the right cursor
    double QuadCT = DEFAULTCT;

    void check(int outcome) {
        if (outcome != APPLY) [[unlikely]]
            reportandjump(outcome == NESTED ? 991 : outcome);
    }

    void scalars();
    void arrays();

    // The element rule of the pair <L, R> applied to one position.
    template <uint32_t L, uint32_t R>
    [[gnu::always_inline]] void apply(const data& leftcell, const data& rightcell, data& out, bool inplace,
                                      uint32_t& has) {
        applyrule<Policy, L, R>(leftcell, rightcell, out, inplace, has, QuadCT);
    }

    // The rule of a pair whose types are known only at run time.
    void applyany(const data& leftcell, const data& rightcell, data& out) {
        const bool done = withcellpair(leftcell.head.type, rightcell.head.type, [&](auto L, auto R) {
            constexpr uint32_t l = decltype(L)::value, r = decltype(R)::value;
            if constexpr (Policy::template hasrule<l, r>()) {
                apply<l, r>(leftcell, rightcell, out, asinplace, Has);
                return true;
            } else {
                return false;
            }
        });
        if (!done) [[unlikely]]
            reportandjump(162);
    }

    // The rule of one position, written as the loop writes.
    template <uint32_t L, uint32_t R, writing Writing>
    [[gnu::always_inline]] void place(const data& leftcell, const data& rightcell, data& out, uint32_t& has) {
        writecell<Writing>(out, [&](data& cell, bool inplace) __attribute__((always_inline)) {
            apply<L, R>(leftcell, rightcell, cell, inplace, has);
        });
    }

    // One pair of types over a homogeneous array, one loop; the cursor of a
    // scalar operand stays on it.
    template <uint32_t L, uint32_t R, writing Writing, bool LeftMoves, bool RightMoves>
    void homogeneousloop(const data* leftcell, const data* rightcell) {
        data* out = resultp;
        uint32_t has = 0;
        uint32_t n = elems;
        try {
            do {
                place<L, R, Writing>(*leftcell, *rightcell, *out, has);
                if constexpr (LeftMoves) ++leftcell;
                if constexpr (RightMoves) ++rightcell;
                ++out;
            } while (--n);
        } catch (...) {
            if constexpr (Writing == writing::streamed) streamed();
            progress(out, has);
            throw;
        }
        if constexpr (Writing == writing::streamed) streamed();
        Has |= has;
        resultp = out;
    }

    // A fast loop keeps its cursor and kinds to itself; when a rule refuses or
    // storage runs out, the error path learns how far it got.
    void progress(data* out, uint32_t has) {
        resultp = out;
        Has |= has;
    }

    // The scalar against a homogeneous array. The scalar is a copy of its own,
    // which no result cell can overwrite, so it stays in registers.
    template <uint32_t A, uint32_t S, bool Ordered, writing Writing>
    void scalarloop() {
        const data scalar = *addp;
        if constexpr (Ordered) homogeneousloop<A, S, Writing, true, false>(addvp, &scalar);
        else homogeneousloop<S, A, Writing, false, true>(&scalar, addvp);
    }

    // Two homogeneous arrays.
    template <uint32_t L, uint32_t R, writing Writing>
    void pairloop() {
        homogeneousloop<L, R, Writing, true, true>(addp, addvp);
    }

    void scalarhomogeneous(uint32_t arraytype, uint32_t scalartype) {
        const bool done = withcellpair(arraytype, scalartype, [&](auto A, auto S) {
            constexpr uint32_t a = decltype(A)::value, s = decltype(S)::value;
            if constexpr (!Policy::commutative) {
                if (rightscalar) {
                    if constexpr (Policy::template hasrule<a, s>()) {
                        withwriting<streamable<a, s>>([&](auto W) { scalarloop<a, s, true, decltype(W)::value>(); });
                        return true;
                    }
                    return false;
                }
            }
            if constexpr (Policy::template hasrule<s, a>()) {
                withwriting<streamable<s, a>>([&](auto W) { scalarloop<a, s, false, decltype(W)::value>(); });
                return true;
            }
            return false;
        });
        if (!done) [[unlikely]]
            reportandjump(162);
    }

    void twohomogeneous(uint32_t lefttype, uint32_t righttype) {
        const bool done = withcellpair(lefttype, righttype, [&](auto L, auto R) {
            constexpr uint32_t l = decltype(L)::value, r = decltype(R)::value;
            if constexpr (Policy::template hasrule<l, r>()) {
                withwriting<streamable<l, r>>([&](auto W) { pairloop<l, r, decltype(W)::value>(); });
                return true;
            }
            return false;
        });
        if (!done) [[unlikely]]
            reportandjump(162);
    }

    /* The walks that look at every cell. */

    // One position: the rule, the recursion, or the refusal of its pair.
    void visit(const data& leftcell, const data& rightcell, data& out, int outcome, uint32_t leftkinds,
               uint32_t rightkinds) {
        resultp = &out;
        if (outcome == APPLY) applyany(leftcell, rightcell, out);
        else if (outcome == NESTED) nested(leftcell, rightcell, out, leftkinds, rightkinds);
        else reportandjump(outcome);
    }

    void scalarmixed(const pointer& scalar, const pointer& array) {
        const bool ordered = !Policy::commutative && rightscalar;
        const uint32_t scalarkinds = scalar.type_details, arraykinds = array.type_details;
        const data* cell = addvp;
        data* out = resultp;
        uint32_t n = elems;
        do {
            const int outcome = Policy::classify(arrangement::scalar_mixed, addp->head.type, cell->head.type);
            if (outcome == NESTED) {
                const uint32_t done = ordered ? smallrun<true, false>(cell, arraykinds, addp, scalarkinds, out, n)
                                              : smallrun<false, true>(addp, scalarkinds, cell, arraykinds, out, n);
                if (done) {
                    cell += done;
                    out += done;
                    n -= done;
                    continue;
                }
            }
            givingback = false;  // the cells from here on keep what they hold until the end
            if (ordered) visit(*cell, *addp, *out, outcome, arraykinds, scalarkinds);
            else visit(*addp, *cell, *out, outcome, scalarkinds, arraykinds);
            ++cell;
            ++out;
            --n;
        } while (n);
        resultp = out;
    }

    // Two arrays, at least one mixed: where says which one is dispatched first.
    void arraysmixed(arrangement where) {
        const data* leftcell = addp;
        const data* rightcell = addvp;
        data* out = resultp;
        uint32_t n = elems;
        do {
            const int outcome = where == arrangement::mixed_left
                                    ? Policy::classify(where, rightcell->head.type, leftcell->head.type)
                                    : Policy::classify(where, leftcell->head.type, rightcell->head.type);
            if (outcome == NESTED) {
                const uint32_t done =
                    smallrun<true, true>(leftcell, left.type_details, rightcell, right.type_details, out, n);
                if (done) {
                    leftcell += done;
                    rightcell += done;
                    out += done;
                    n -= done;
                    continue;
                }
            }
            visit(*leftcell, *rightcell, *out, outcome, left.type_details, right.type_details);
            ++leftcell;
            ++rightcell;
            ++out;
            --n;
        } while (n);
        resultp = out;
    }

    // A nested pair that is no small pair (smallrun): the function applied
    // to the two values by a call on the pair pushed above the stack
    // (nestedframe).
    void nested(const data& leftcell, const data& rightcell, data& out, uint32_t leftkinds, uint32_t rightkinds) {
        nestedpair(DYADICS<Policy>, leftcell, leftkinds, rightcell, rightkinds, out);
        Has |= STRUCTURED;
    }

    template <bool LeftWalks, bool RightWalks>
    uint32_t smallrun(const data* leftcell, uint32_t leftkinds, const data* rightcell, uint32_t rightkinds, data* out,
                      uint32_t n);
    template <uint32_t First, uint32_t Second, bool FirstMoves, bool SecondMoves, bool Swapped, bool LeftWalks,
              bool RightWalks>
    uint32_t smallpairs(const data* leftcell, const data* rightcell, data* out, uint32_t n, const smalloperand& l,
                        const smalloperand& r, uint32_t operandflags);
};

// A run of small pairs from the cursors' first position, up to n
// positions: the first pair is checked in full and must be a small pair
// that the kinds, the grid and the policy take, with room on the stack for
// the general way's pushes; the pairs after it must be like it. LeftWalks,
// RightWalks: whether a side's cursor moves with the positions (a scalar
// operand's stays). Returns how many positions it combined: 0 when the first
// is no small pair; it stops before a pair unlike the first or one whose
// rule refuses an element, which the walk then visits.
template <class Policy>
template <bool LeftWalks, bool RightWalks>
uint32_t dyadiccall<Policy>::smallrun(const data* leftcell, uint32_t leftkinds, const data* rightcell,
                                      uint32_t rightkinds, data* out, uint32_t n) {
    smalloperand l, r;
    if (!smalloperandof(*leftcell, leftkinds, l) || !smalloperandof(*rightcell, rightkinds, r) || (!l.array && !r.array))
        return 0;
    if (sp >= stacktop) return 0;  // the two pushes of the general way would not fit
    uint32_t operandflags = l.flags | r.flags;
    if (l.array && r.array) {
        if (l.array->rank != r.array->rank || !sameshape(*l.array, *r.array)) return 0;
        operandflags |= SAMERANK;
        if (homogeneousoutcome<Policy>(arrangement::two_homogeneous, r.type, l.type) != APPLY) return 0;
    } else {
        const smalloperand& array = l.array ? l : r;
        const smalloperand& scalar = l.array ? r : l;
        if (homogeneousoutcome<Policy>(arrangement::scalar_homogeneous, array.type, scalar.type) != APPLY) return 0;
    }
    if (operandflags & Policy::reject) return 0;
    uint32_t done = 0;
    withsmallorder<Policy>(l.type, r.type, l.array, r.array,
                           [&]<uint32_t First, uint32_t Second, bool FirstMoves, bool SecondMoves, bool Swapped>() {
                               done = smallpairs<First, Second, FirstMoves, SecondMoves, Swapped, LeftWalks, RightWalks>(
                                   leftcell, rightcell, out, n, l, r, operandflags);
                               return true;
                           });
    return done;
}

// The pairs of a run (smallrun), the first one checked already, each
// combined by the rule of <First, Second> in the order the homogeneous walks
// apply it, its result hung on its result cell as the general way hangs it.
template <class Policy>
template <uint32_t First, uint32_t Second, bool FirstMoves, bool SecondMoves, bool Swapped, bool LeftWalks,
          bool RightWalks>
uint32_t dyadiccall<Policy>::smallpairs(const data* leftcell, const data* rightcell, data* out, uint32_t n,
                                        const smalloperand& l, const smalloperand& r, uint32_t operandflags) {
    // Which sides are arrays, in the left-right order of the pair.
    constexpr bool LeftArray = Swapped ? SecondMoves : FirstMoves;
    constexpr bool RightArray = Swapped ? FirstMoves : SecondMoves;
    const pointer* leftarray = l.array;
    const pointer* rightarray = r.array;
    uint32_t done = 0;
    try {
        for (; done < n; ++done) {
            if (done > 0) {
                if constexpr (LeftWalks) {
                    if constexpr (LeftArray) {
                        if (!(leftarray = likenested(*leftcell, l))) break;
                    } else if (!likenumber(*leftcell, l)) {
                        break;
                    }
                }
                if constexpr (RightWalks) {
                    if constexpr (RightArray) {
                        if (!(rightarray = likenested(*rightcell, r))) break;
                    } else if (!likenumber(*rightcell, r)) {
                        break;
                    }
                }
                if constexpr (LeftArray && RightArray)
                    if (leftarray->rank != rightarray->rank || !sameshape(*leftarray, *rightarray)) break;
            }
            const pointer* shaped = RightArray ? rightarray : leftarray;
            const uint32_t count = shaped->elements;
            const data* leftcells = LeftArray ? leftarray->data_pointer : leftcell;
            const data* rightcells = RightArray ? rightarray->data_pointer : rightcell;
            uint32_t has;
            data* block = smallblock<Policy, First, Second, FirstMoves, SecondMoves>(
                Swapped ? rightcells : leftcells, Swapped ? leftcells : rightcells, count, QuadCT, has);
            if (!block) break;  // the general way reports the refusal
            pointer* holder = afterblocks([] { return static_cast<pointer*>(getblockraw(sizeof(pointer))); }, block);
            *holder = *shaped;
            setresultkinds(*holder, has, operandflags);
            markplain(block, !(has & OWNINGKINDS));
            holder->data_pointer = block;
            operations += static_cast<double>(count);
            // The walking side's own nested array, in a scalar walk.
            if constexpr ((LeftWalks && !RightWalks && LeftArray) || (RightWalks && !LeftWalks && RightArray)) {
                if (givingback) {
                    // The array's copy gives back what it holds on the pair,
                    // and its hold on the shape block passes to the result.
                    const data* cell = LeftWalks ? leftcell : rightcell;
                    pointer* pairholder = static_cast<pointer*>(cell->Subarray.pointer);
                    data* pairdata = shaped->data_pointer;
                    releaseblock(pairdata);
                    releaseblock(pairholder);
                    ++givenback;
                } else {
                    holdblock(holder->shape_pointer);
                }
            } else {
                givingback = false;  // only the leading cells give back
                holdblock(holder->shape_pointer);
            }
            hangholder(*out, holder);
            ++out;
            if constexpr (LeftWalks) ++leftcell;
            if constexpr (RightWalks) ++rightcell;
        }
    } catch (...) {
        resultp = out;  // the error path gives back the cells done
        throw;
    }
    if (done) Has |= STRUCTURED;
    return done;
}

template <class Policy>
void dyadiccall<Policy>::scalars() {
    extendscalar();
    const pointer& scalar = scalaroperand();
    const pointer& array = arrayoperand();
    addp = scalar.data_pointer;
    addvp = array.data_pointer;
    const uint32_t scalartype = addp->head.type, arraytype = addvp->head.type;
    const bool mixed = compatibility & (COMPLEXED | STRUCTURED);

    // Every refusal that the types decide is settled before storage is touched;
    // what only a mixed walk meets, cell by cell, it meets in a new block.
    if (mixed) check(Policy::classify(arrangement::scalar_mixed, scalartype, ANYTYPE));
    else check(homogeneousoutcome<Policy>(arrangement::scalar_homogeneous, arraytype, scalartype));

    const bool octonions = Policy::octonionresults && (arraytype == OCTONION || scalartype == OCTONION);
    scalarresultblock([&](const data* block) { return !mixed && overwritableby(octonions, block); });
    givingback = mixed && maygiveback();
    if (mixed) scalarmixed(scalar, array);
    else scalarhomogeneous(arraytype, scalartype);
    finishscalars();
}

template <class Policy>
void dyadiccall<Policy>::arrays() {
    conform();
    addp = left.data_pointer;
    addvp = right.data_pointer;
    const uint32_t lefttype = addp->head.type, righttype = addvp->head.type;
    const bool leftmixed = left.type_details & (COMPLEXED | STRUCTURED);
    const bool rightmixed = right.type_details & (COMPLEXED | STRUCTURED);
    arrangement where = arrangement::two_mixed;
    if (!leftmixed && !rightmixed) {
        where = arrangement::two_homogeneous;
        check(homogeneousoutcome<Policy>(where, righttype, lefttype));
    } else if (!rightmixed) {
        where = arrangement::mixed_left;
        check(Policy::classify(where, righttype, ANYTYPE));
    } else if (!leftmixed) {
        where = arrangement::mixed_right;
        check(Policy::classify(where, lefttype, ANYTYPE));
    }

    // Of two blocks that may be reused, the right one when it holds octonions
    // or nested cells (their blocks then stay where they are).
    const bool octonions = Policy::octonionresults && (lefttype == OCTONION || righttype == OCTONION);
    pairresultblock(right.type_details & (HASOCTONION | STRUCTURED), [&](const data* block) {
        return where == arrangement::two_homogeneous && overwritableby(octonions, block);
    });
    if (where == arrangement::two_homogeneous) twohomogeneous(lefttype, righttype);
    else arraysmixed(where);
    finisharrays();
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

// Two scalars of integers or reals without names, which an interpreted loop
// makes by the million: the rule of their pair on their cells, into the
// block and the result that dyadiccall::scalars would choose (the left
// scalar's block when it alone holds it, else a new one), without the
// set-up of its walks. Any other pair, and a pair that the rule refuses,
// goes the general way, which reports the refusal as it always has: nothing
// is changed before the rule has given its result. #CT is read only for a
// rule that is given it (the exact sum of two integers is not).
// IntegersOnly: only two INTEGER cells are taken, the left one's block in
// place (the exact rule's commonest pair, whose short way needs few
// registers and so comes first, before the frame of the others is set up).
template <class Policy, bool IntegersOnly = false>
[[gnu::always_inline]] inline bool twoscalars(pointer** spp, const pointer* quads) {
    pointer* rightslot = *spp;
    pointer* leftslot = rightslot - 1;
    if (leftslot->rank != SCALAR || rightslot->rank != SCALAR) return false;
    data* leftcell = leftslot->data_pointer;
    data* rightcell = rightslot->data_pointer;
    const uint32_t flags = leftslot->type_details | rightslot->type_details;
    if (!leftcell || !rightcell || (flags & (Policy::reject | COMPLEXED | STRUCTURED | ISEMPTY | ISONEELEMENT)) ||
        (leftcell->head.subdetail & NAMED) || (rightcell->head.subdetail & NAMED))
        return false;
    auto pair = [&](uint32_t left, uint32_t right, auto visit) {
        if constexpr (IntegersOnly) {
            using I = std::integral_constant<uint32_t, INTEGER>;
            return left == INTEGER && right == INTEGER && visit(I{}, I{});
        } else {
            return withnumberpair(left, right, visit);
        }
    };
    return pair(leftcell->head.type, rightcell->head.type, [&](auto L, auto R) {
        constexpr uint32_t l = decltype(L)::value, r = decltype(R)::value;
        if constexpr (!pairapplies<Policy, l, r>()) {
            return false;
        } else {
            constexpr bool exact = l == INTEGER && r == INTEGER && widensintegers<Policy>;
            const double ct = exact ? DEFAULTCT : comparisontolerance(quads);
            const bool inplace = blockcount(leftcell) == 1;
            if constexpr (IntegersOnly)
                if (!inplace) return false;  // a new block is the other way's
            data* block = inplace ? leftcell : static_cast<data*>(getblockraw(sizeof(data)));
            uint32_t has = 0;
            auto apply = [&] {
                if constexpr (Policy::commutative) applyrule<Policy, r, l>(*rightcell, *leftcell, *block, inplace, has, ct);
                else applyrule<Policy, l, r>(*leftcell, *rightcell, *block, inplace, has, ct);
            };
            if constexpr (exact) {
                apply();  // the exact combination refuses nothing
            } else {
                try {
                    apply();
                } catch (const elementrefusal&) {
                    if (!inplace) freeblock(block);
                    return false;
                }
            }
            markplain(block, !(has & OWNINGKINDS));
            data* rightshape = rightslot->shape_pointer;
            setresultkinds(*leftslot, has, flags);
            leftslot->data_pointer = block;
            *spp = leftslot;
            operations += 1;
            releaseblock(rightshape);
            releaseblock(rightcell);
            if (!inplace) releaseblock(leftcell);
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
    releaseblock(scalarshape);
    releaseblock(scalarcell);
    releaseblock(arraycells);
    return true;
}

// The engine: one call of a dyadic scalar function. The frame of the
// general way is set up out of line, so that the short way pays nothing for it.
template <class Policy>
[[gnu::noinline]] void dyadicpair(pointer** spp, pointer* pc, pointer* quads) {
    const double ct = comparisontolerance(quads);
    if (shortvector<Policy>(spp, ct)) return;
    dyadiccall<Policy> call{};
    call.spp = spp;
    call.pc = pc;
    call.quads = quads;
    call.QuadCT = ct;
    runpair(call, Policy::reject);
}

// Two scalars of numbers, then the general way, out of line: the call of a
// function whose rule is exact on two integers first tries that pair alone,
// which then costs no saving of registers for the rest.
template <class Policy>
[[gnu::noinline]] void dyadicscalars(pointer** spp, pointer* pc, pointer* quads) {
    if (twoscalars<Policy>(spp, quads)) return;
    dyadicpair<Policy>(spp, pc, quads);
}

template <class Policy>
void DYADICS(pointer** spp, pointer* pc, pointer* quads) {
    if constexpr (widensintegers<Policy>) {
        if (twoscalars<Policy, true>(spp, quads)) return;
        dyadicscalars<Policy>(spp, pc, quads);
    } else {
        if (twoscalars<Policy>(spp, quads)) return;
        dyadicpair<Policy>(spp, pc, quads);
    }
}

#endif
