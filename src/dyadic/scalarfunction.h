// scalarfunction.h: a dyadic scalar function and the fold of its reductions over
// plain runs, both from its policy.
//
// A reduction through a dyadic function folds each run pair by pair. Through
// the engine that is one call per pair: two scalars pushed above the stack,
// their blocks lent round, the call's checks, the result's kinds. For a
// homogeneous argument of characters, integers or reals the fold below does
// the same pairs in a loop of its own, with the engine's own element rule
// (applyrule), applied in the order and over the cell that the engine's call
// on two scalars would use:
//   - the left operand is the accumulator (left to right) or the next cell
//     (right to left), and the result overwrites a copy of the left operand's
//     cell, without its name, as the call overwrites the left scalar's block;
//   - a commutative function's rule gets the right cell first, as the engine
//     gives the scalar's cell first;
//   - a pair goes through the rule only where the call's checks (the rejected
//     kinds, the grid of classify, hasrule) let it through.
// While the accumulator keeps the run's own type, which is nearly always, its
// value and qualifiers live in locals (registers) and its cell is written
// once when that stretch ends (foldsteady): the rule still reads a cell, a
// local one rebuilt from the locals each step, which the compiler forwards
// to the rule's reads, so no step waits on a store of the one before.
// The accumulator may change kind on the way (an integer sum beyond the bound
// becomes REAL, a power of a negative real COMPLEX); a step that does so
// goes through the cell again and dispatches on the accumulator's type, and
// the steady loop takes over again once the type is back. Whatever the fold
// does not take (a pair the call refuses, a refusal of the rule, an octonion
// accumulator met again) makes it give back what it wrote and answer false:
// the reduction then goes through the function pair by pair, which reports
// the error as it always has. So the results are the stack path's, cell for
// cell, kinds and errors included (the unit tests hold the two to one answer).
//
// A function's file is one line:
//
//     QUENTH_DYADIC_SCALAR(maximum, maximization)
//
// which defines the function (`maximum`) and its fold (`maximumruns`), both
// named by the function's row of the table of operations (form `dyadicscalar`).
#ifndef QUENTH_DYADIC_SCALARFUNCTION_H
#define QUENTH_DYADIC_SCALARFUNCTION_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/operationtable.h"
#include "dyadic/engine.h"
#include "reduction/runs.h"

namespace foldruns_detail {

// Whether the engine's call on two scalar cells applies the rule (engine.h).
using ::pairapplies;

// A cell as the fold pushes it: the argument's name stays with the argument.
inline data plaincopy(const data& cell) {
    data copy = cell;
    if (copy.head.subdetail & NAMED) {
        copy.head.subdetail = static_cast<uint16_t>(copy.head.subdetail & ~NAMED);
        copy.Integer.name_pointer = nullptr;
    }
    return copy;
}

// The accumulator of one run, in two cells that take turns: right to left,
// each result is written over the spare cell, which first takes the head of
// the left operand's cell (all that a store keeps of the cell it
// overwrites: its qualifiers), so that no cell is copied whole per step.
struct accumulator {
    data cell[2];
    data* now = &cell[0];
    data* spare = &cell[1];
};

// One pair: the accumulator now (of type A) and the next cell x (of type T).
// False when the call would not apply the rule to it.
template <class Policy, bool LeftToRight, uint32_t T, uint32_t A>
[[gnu::always_inline]] inline bool step(data*& now, data*& spare, const data& x, double ct) {
    constexpr uint32_t L = LeftToRight ? A : T, R = LeftToRight ? T : A;
    if constexpr (!pairapplies<Policy, L, R>()) {
        return false;
    } else {
        uint32_t has = 0;
        data& a = *now;
        if constexpr (LeftToRight) {
            if constexpr (Policy::commutative) applyrule<Policy, R, L>(x, a, a, true, has, ct);
            else applyrule<Policy, L, R>(a, x, a, true, has, ct);
        } else {
            data& out = *spare;
            out.head = x.head;
            out.head.subdetail = static_cast<uint16_t>(out.head.subdetail & ~NAMED);
            if constexpr (Policy::commutative) applyrule<Policy, R, L>(a, x, out, true, has, ct);
            else applyrule<Policy, L, R>(x, a, out, true, has, ct);
            spare = now;
            now = &out;
        }
        return true;
    }
}

// The value of a cell of type T as the steady loop holds it.
template <uint32_t T>
using heldvalue = std::conditional_t<T == REAL, double, std::conditional_t<T == INTEGER, int32_t, unsigned char>>;

template <uint32_t T>
[[gnu::always_inline]] inline heldvalue<T> valueof(const data& cell) {
    if constexpr (T == REAL) return cell.Real.number;
    else if constexpr (T == INTEGER) return cell.Integer.number;
    else return cell.Ascii.character;
}

template <uint32_t T>
[[gnu::always_inline]] inline heldvalue<T> valueof(const elementresult& result) {
    if constexpr (T == REAL) return result.part[0];
    else if constexpr (T == INTEGER) return result.integer;
    else return result.character;
}

// Sets the value member that the rules read.
template <uint32_t T>
[[gnu::always_inline]] inline void setvalue(data& cell, heldvalue<T> value) {
    if constexpr (T == REAL) cell.Real.number = value;
    else if constexpr (T == INTEGER) cell.Integer.number = value;
    else cell.Ascii.character = value;
}

// The steady stretch of a run: steps i, i + 1, ... while each leaves the
// accumulator `acc` (of type T, as is every cell of the run) of type T. Each
// step is the one that step<Policy, LeftToRight, T, T> takes: the same rule on
// the same operands in the same order, the qualifiers the store would keep
// or give; the cell acc is written as that store writes it, once, at the end.
// A step whose result has another type (or an integer beyond the bound) is
// not taken. Returns the first step not taken, L when the run is done; x is
// left at the last cell folded.
template <class Policy, bool LeftToRight, uint32_t T>
[[gnu::always_inline]] inline uint32_t foldsteady(const data*& x, size_t cellstep, uint32_t i, uint32_t L, data& acc,
                                                  double ct) {
    if constexpr (!pairapplies<Policy, T, T>()) {
        return i;
    } else {
        // The rule gets the next cell first left to right through a
        // commutative function, or right to left through another one.
        constexpr bool nextfirst = LeftToRight == Policy::commutative;
        data a = acc;  // the rule's view of the accumulator
        heldvalue<T> value = valueof<T>(acc);
        uint16_t subtype = acc.head.subtype, subdetail = acc.head.subdetail;
        const data* cell = x;
        for (; i < L; ++i) {
            const data* next = LeftToRight ? cell + cellstep : cell - cellstep;
            qualifiers qualified;
            if constexpr (T == INTEGER && widensintegers<Policy>) {
                const int64_t exact = nextfirst ? Policy::integers(next->Integer.number, value)
                                                : Policy::integers(value, next->Integer.number);
                if (!withinintegerbound(exact)) break;  // the step to REAL is the store's
                value = static_cast<int32_t>(exact);
                qualified = Policy::widenedqualifiers;
            } else {
                setvalue<T>(a, value);
                a.head.subtype = subtype;
                a.head.subdetail = subdetail;
                const elementresult result = nextfirst ? Policy::template rule<T, T>(*next, a, ct)
                                                       : Policy::template rule<T, T>(a, *next, ct);
                if (result.type != T) break;
                value = valueof<T>(result);
                qualified = result.qualified;
            }
            // The qualifiers of the cell the store overwrites: the accumulator
            // left to right, a copy of the next cell's head right to left.
            if (qualified.given) {
                subtype = qualified.subtype;
                subdetail = qualified.subdetail;
            } else if constexpr (!LeftToRight) {
                subtype = next->head.subtype;
                subdetail = static_cast<uint16_t>(next->head.subdetail & ~NAMED);
            }
            cell = next;
        }
        x = cell;
        storehead(acc, T, subtype, subdetail);
        if constexpr (T == REAL) acc.Real.number = value;
        else if constexpr (T == INTEGER) storeword(acc, static_cast<uint32_t>(value));  // zero-extended, as a store writes it
        else storeword(acc, value);
        acc.Integer.name_pointer = nullptr;
        return i;
    }
}

// One run of L cells of type T from `start`, cellstep apart, folded into acc.
template <class Policy, bool LeftToRight, uint32_t T>
bool foldrun(const data* start, size_t cellstep, uint32_t L, accumulator& acc, double ct) {
    const data* x = LeftToRight ? start : start + size_t(L - 1) * cellstep;
    data* now = &acc.cell[0];
    data* spare = &acc.cell[1];
    *now = plaincopy(*x);
    bool applied = true;
    try {
        for (uint32_t i = 1; i < L && applied; ++i) {
            if (now->head.type == T) [[likely]] {
                i = foldsteady<Policy, LeftToRight, T>(x, cellstep, i, L, *now, ct);
                if (i == L) break;
            }
            // Step i through the cell: the accumulator changes kind, or has.
            if constexpr (LeftToRight) x += cellstep;
            else x -= cellstep;
            switch (now->head.type) {
            case ASCII: applied = step<Policy, LeftToRight, T, ASCII>(now, spare, *x, ct); break;
            case INTEGER: applied = step<Policy, LeftToRight, T, INTEGER>(now, spare, *x, ct); break;
            case REAL: applied = step<Policy, LeftToRight, T, REAL>(now, spare, *x, ct); break;
            case COMPLEX: applied = step<Policy, LeftToRight, T, COMPLEX>(now, spare, *x, ct); break;
            case QUATERNION: applied = step<Policy, LeftToRight, T, QUATERNION>(now, spare, *x, ct); break;
            default: applied = false; break;  // an octonion would need a block of its own per step
            }
        }
    } catch (const elementrefusal&) {
        applied = false;  // the function reports it
    }
    acc.now = now;
    acc.spare = spare;
    return applied;
}

// Gives back the cells a fold wrote before it gave up: only an octonion
// result owns anything.
inline void unwrite(reductionwork& work) {
    for (uint32_t j = work.writtenfrom; j < work.writtento; ++j) {
        data& cell = work.result[j];
        if (cell.head.type == OCTONION) releaseblock(cell.Subarray.pointer);
    }
    work.writtenfrom = work.writtento = 0;
}

template <class Policy, bool LeftToRight, uint32_t T>
bool foldall(reductionwork& work, size_t runstep, size_t cellstep) {
    const double ct = comparisontolerance(work.quads);
    const uint32_t L = work.iterations, N = work.cycles;
    work.writtenfrom = work.writtento = 0;
    uint32_t Has = 0;
    accumulator acc{};
    for (uint32_t run = 0; run < N; ++run) {
        if (!foldrun<Policy, LeftToRight, T>(work.first + size_t(run) * runstep, cellstep, L, acc, ct)) {
            // A run given up on may end in an octonion that only the accumulator owns.
            if (acc.now->head.type == OCTONION) releaseblock(acc.now->Subarray.pointer);
            unwrite(work);
            return false;
        }
        work.result[run] = *acc.now;  // what the cell owns passes to the result
        work.writtento = run + 1;
        Has |= kindbit(work.result[run].head.type) & HAS;
    }
    work.Has = Has;
    operations += double(L - 1) * double(N);  // one call of the function per pair
    return true;
}

}  // namespace foldruns_detail

// The fold of plain runs by Policy (runsoperation).
template <class Policy>
bool foldruns(reductionwork& work, size_t runstep, size_t cellstep, bool lefttoright) {
    using namespace foldruns_detail;
    switch (work.first->head.type) {
    case ASCII:
        return lefttoright ? foldall<Policy, true, ASCII>(work, runstep, cellstep)
                           : foldall<Policy, false, ASCII>(work, runstep, cellstep);
    case INTEGER:
        return lefttoright ? foldall<Policy, true, INTEGER>(work, runstep, cellstep)
                           : foldall<Policy, false, INTEGER>(work, runstep, cellstep);
    case REAL:
        return lefttoright ? foldall<Policy, true, REAL>(work, runstep, cellstep)
                           : foldall<Policy, false, REAL>(work, runstep, cellstep);
    default:
        return false;
    }
}

#define QUENTH_DYADIC_SCALAR(function, Policy)                                               \
    void function(pointer** spp, pointer* pc, pointer* quads) { DYADICS<Policy>(spp, pc, quads); } \
    bool function##runs(reductionwork& work, size_t runstep, size_t cellstep, bool lefttoright) {  \
        return foldruns<Policy>(work, runstep, cellstep, lefttoright);                        \
    }

#endif
