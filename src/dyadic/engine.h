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
// the nested pairs) is pairframe.h; the short ways are shortways.h. This file
// holds the walks.
//
// One call, step by step (DYADICS, at the end of this file; MULTIPLY checks
// its characters against integers before step 1, multiply.cpp):
//   1. Two scalars of integers or reals without names take a short way
//      (twointegersinplace, twoscalars; the chain of entries is drawn over
//      DYADICS): their rule straight into the left scalar's block or a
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
#include "dyadic/shortways.h"
#include "number/arithmetics.h"
#include "number/cellstores.h"
#include "number/elements.h"
#include "report/exception.h"
#include "storage/references.h"

template <class Policy>
void DYADICS(pointer** spp, pointer* pc, pointer* quads);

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
    // scalar operand stays on it. Always inline: a function with many pairs
    // (ADD over every numeric type) passes the compiler's growth limit, and
    // a loop left out of line reloads the call's fields on every element.
    template <uint32_t L, uint32_t R, writing Writing, bool LeftMoves, bool RightMoves>
    [[gnu::always_inline]] void homogeneousloop(const data* leftcell, const data* rightcell) {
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
    if (shortways.off) [[unlikely]]
        return 0;
    smalloperand l, r;
    if (!smalloperandof(*leftcell, leftkinds, l) || !smalloperandof(*rightcell, rightkinds, r) ||
        (!l.array && !r.array))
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
    auto combine = [&]<uint32_t First, uint32_t Second, bool FirstMoves, bool SecondMoves, bool Swapped>() {
        done = smallpairs<First, Second, FirstMoves, SecondMoves, Swapped, LeftWalks, RightWalks>(
            leftcell, rightcell, out, n, l, r, operandflags);
        return true;
    };
    withsmallorder<Policy>(l.type, r.type, l.array, r.array, combine);
    shortways.smallpairs += done;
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

/* The entry of every dyadic scalar function, in the order a call takes it:
 *   DYADICS            the table's entry, inline at the instruction:
 *     twointegersinplace   for a function exact on two integers (ADD,
 *                          SUBTRACT, MULTIPLY), two INTEGER scalars, the
 *                          left block written in place; else, out of line,
 *   dyadicscalars      (exact functions only) twoscalars, then dyadicpair;
 *     twoscalars           two scalars of integers or reals;
 *   dyadicpair         out of line, reads #CT once:
 *     shortvector          a number and a short vector others hold too;
 *     runpair              the frame of the general way (pairframe.h), the
 *                          walks of dyadiccall, with the short way of small
 *                          nested pairs (smallrun) inside them.
 * Each short way takes only what it can finish, and changes nothing before it
 * has its result; what it leaves goes on down the chain. */

// The general way, out of line, so that the short ways pay nothing for its frame.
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

// Two scalars of numbers, then the general way, for a function that has
// tried two integers in place already.
template <class Policy>
[[gnu::noinline]] void dyadicscalars(pointer** spp, pointer* pc, pointer* quads) {
    if (twoscalars<Policy>(spp, quads)) return;
    dyadicpair<Policy>(spp, pc, quads);
}

template <class Policy>
void DYADICS(pointer** spp, pointer* pc, pointer* quads) {
    if constexpr (widensintegers<Policy>) {
        if (twointegersinplace<Policy>(spp)) return;
        dyadicscalars<Policy>(spp, pc, quads);
    } else {
        if (twoscalars<Policy>(spp, quads)) return;
        dyadicpair<Policy>(spp, pc, quads);
    }
}

#endif
