// scalarfunction.h: a dyadic scalar function and the fold of its reductions over
// plain runs, both from its policy.
//
// A reduction through a dyadic function folds each run pair by pair. Through
// the engine that is one call per pair: two scalars pushed above the stack,
// their blocks lent round, the call's checks, the result's kinds. For an
// argument of characters, integers, reals, complex numbers and quaternions,
// of one type or mixed, the fold below does the same pairs in a loop of its
// own, with the engine's own element rule and store (resultcells.h), applied
// in the order and over the cell that the engine's call on two scalars would
// use:
//   - the left operand is the accumulator (left to right) or the next cell
//     (right to left), and the result overwrites a copy of the left operand's
//     cell, without its name, as the call overwrites the left scalar's block;
//   - a commutative function's rule gets the right cell first, as the engine
//     gives the scalar's cell first;
//   - a pair goes through the rule only where the call's checks (the rejected
//     kinds, the grid of classify, hasrule) let it through.
// While a step leaves the accumulator of the type it had, which is nearly
// always, its value and qualifiers live in locals (registers) and its cell is
// written once when that stretch ends (foldsteady): the rule still reads a
// cell, a local one rebuilt from the locals each step, which the compiler
// forwards to the rule's reads, so no step waits on a store of the one
// before. A homogeneous argument's cells are read as its type; a mixed one's
// each by its own (one test of the type per cell).
// A step whose value has another type (an integer sum beyond the bound
// becomes REAL, a maximum of an integer and a real is REAL, a power of a
// negative real COMPLEX) is stored through the cell, and the next stretch
// goes on in the accumulator's new type. Whatever the fold does not take (a
// pair the call refuses, a refusal of the rule, an octonion, a nested value)
// makes it give back what it wrote and answer false: the reduction then goes
// through the function pair by pair, which reports the error as it always
// has. So the results are the stack path's, cell for cell, kinds and errors
// included (the unit tests hold the two to one answer).
//
// A function's file is one line:
//
//     QUENTH_DYADIC_SCALAR(maximum, maximization)
//
// which defines the function (`maximum`) and its fold (`maximumruns`), both
// named by the function's row of the table of operations (form `dyadicscalar`).
// Where the driver's inline fold takes every argument of one type (SUBTRACT,
// MULTIPLY, DIVIDE), the fold takes only the mixed ones; a function whose
// reductions never ask for the fold (ADD, whose inline fold takes every
// plain argument, and those that do not fold) is the function alone,
// QUENTH_DYADIC_SCALAR_ALONE, on a row of the form `dyadicalone`.
#ifndef QUENTH_DYADIC_SCALARFUNCTION_H
#define QUENTH_DYADIC_SCALARFUNCTION_H

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/operationtable.h"
#include "dyadic/engine.h"
#include "reduction/runs.h"

namespace foldruns_detail {

// Whether the engine's call on two scalar cells applies the rule (engine.h).
using ::pairapplies;

// The types of cell the fold takes, each with its rules in the loops below:
// characters, integers, reals, complex numbers and quaternions, as typebits.
// An octonion lives in a block of its own, which a step would have to make
// or reuse. A mixed argument of integers and reals alone, the commonest mix,
// has a loop of its own that tests for no other type.
inline constexpr uint32_t FOLDTYPES =
    typebit(ASCII) | typebit(INTEGER) | typebit(REAL) | typebit(COMPLEX) | typebit(QUATERNION);
inline constexpr uint32_t MIXEDNUMBERS = typebit(INTEGER) | typebit(REAL);

// f on a cell type of Types, as a compile-time constant; false for any other type.
template <uint32_t Types, class F>
[[gnu::always_inline]] inline bool withfoldtype(uint32_t type, F&& f) {
    if constexpr ((Types & typebit(INTEGER)) != 0)
        if (type == INTEGER) return f(std::integral_constant<uint32_t, INTEGER>{});
    if constexpr ((Types & typebit(REAL)) != 0)
        if (type == REAL) return f(std::integral_constant<uint32_t, REAL>{});
    if constexpr ((Types & typebit(COMPLEX)) != 0)
        if (type == COMPLEX) return f(std::integral_constant<uint32_t, COMPLEX>{});
    if constexpr ((Types & typebit(QUATERNION)) != 0)
        if (type == QUATERNION) return f(std::integral_constant<uint32_t, QUATERNION>{});
    if constexpr ((Types & typebit(ASCII)) != 0)
        if (type == ASCII) return f(std::integral_constant<uint32_t, ASCII>{});
    return false;
}

// f on the type of the next cell of a run whose cells have Types: without a
// test where that is one type.
template <uint32_t Types, class F>
[[gnu::always_inline]] inline bool withnexttype(const data& next, F&& f) {
    if constexpr (std::has_single_bit(Types))
        return f(std::integral_constant<uint32_t, uint32_t(std::countr_zero(Types))>{});
    else
        return withfoldtype<Types>(next.head.type, f);
}

// The value of a cell of type T as the steady loop holds it.
template <uint32_t T>
using heldvalue = std::conditional_t<
    T == REAL, double,
    std::conditional_t<T == INTEGER, int32_t,
                       std::conditional_t<T == COMPLEX, complex_number,
                                          std::conditional_t<T == QUATERNION, quaternion_number, unsigned char>>>>;

template <uint32_t T>
[[gnu::always_inline]] inline heldvalue<T> valueof(const data& cell) {
    if constexpr (T == REAL) return cell.Real.number;
    else if constexpr (T == INTEGER) return cell.Integer.number;
    else if constexpr (T == COMPLEX) return cell.Complex.number;
    else if constexpr (T == QUATERNION) return cell.Quaternion.number;
    else return cell.Ascii.character;
}

template <uint32_t T>
[[gnu::always_inline]] inline heldvalue<T> valueof(const elementresult& result) {
    if constexpr (T == REAL) return result.part[0];
    else if constexpr (T == INTEGER) return result.integer;
    else if constexpr (T == COMPLEX) return {result.part[0], result.part[1]};
    else if constexpr (T == QUATERNION) return {result.part[0], result.part[1], result.part[2], result.part[3]};
    else return result.character;
}

// Sets the value member that the rules read.
template <uint32_t T>
[[gnu::always_inline]] inline void setvalue(data& cell, const heldvalue<T>& value) {
    if constexpr (T == REAL) cell.Real.number = value;
    else if constexpr (T == INTEGER) cell.Integer.number = value;
    else if constexpr (T == COMPLEX) cell.Complex.number = value;
    else if constexpr (T == QUATERNION) cell.Quaternion.number = value;
    else cell.Ascii.character = value;
}

// Writes the value as the store writes it: every payload word (an integer or
// a character zero-extended), and the name slot cleared where the type has one.
template <uint32_t T>
[[gnu::always_inline]] inline void storevalue(data& cell, const heldvalue<T>& value) {
    if constexpr (T == INTEGER) storeword(cell, static_cast<uint32_t>(value));
    else if constexpr (T == ASCII) storeword(cell, value);
    else setvalue<T>(cell, value);
    if constexpr (T != QUATERNION) cell.Integer.name_pointer = nullptr;
}

// A cell as the fold pushes it: the argument's name stays with the argument.
inline data plaincopy(const data& cell) {
    data copy = cell;
    if (copy.head.subdetail & NAMED) {
        copy.head.subdetail = static_cast<uint16_t>(copy.head.subdetail & ~NAMED);
        if (copy.head.type != QUATERNION) copy.Integer.name_pointer = nullptr;  // a quaternion has no name slot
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

// The accumulator of a steady stretch, of type A: its value and qualifiers
// in locals, and `view`, the cell the rules read it from.
template <uint32_t A>
struct heldaccumulator {
    data view;
    heldvalue<A> value;
    uint16_t subtype, subdetail;
};

// What one step of a steady stretch did.
enum class stepped : uint8_t {
    kept,     // the accumulator has its value, of type A still
    changed,  // the value has another type, or is an integer beyond the bound: `value` or `exact`
    refused,  // the call would not apply the rule to the pair
};

// The value of a step that leaves the accumulator's type, for the store.
struct pendingvalue {
    elementresult value;
    int64_t exact;
};

// One step of a steady stretch: the accumulator (of type A) and the next
// cell (of type X), as the engine's call on the two as scalars takes them:
// the same rule on the same operands in the same order, and the qualifiers
// that its store would keep or give.
template <class Policy, bool LeftToRight, uint32_t A, uint32_t X>
[[gnu::always_inline]] inline stepped steadystep(const data& next, heldaccumulator<A>& acc, pendingvalue& pending,
                                                 double ct) {
    constexpr uint32_t L = LeftToRight ? A : X, R = LeftToRight ? X : A;
    if constexpr (!pairapplies<Policy, L, R>()) {
        return stepped::refused;
    } else {
        // The rule gets the next cell first left to right through a
        // commutative function, or right to left through another one.
        constexpr bool nextfirst = LeftToRight == Policy::commutative;
        qualifiers qualified;
        if constexpr (A == INTEGER && X == INTEGER && widensintegers<Policy>) {
            const int64_t exact = nextfirst ? Policy::integers(next.Integer.number, acc.value)
                                            : Policy::integers(acc.value, next.Integer.number);
            if (!withinintegerbound(exact)) [[unlikely]] {
                pending.exact = exact;  // the step to REAL is the store's
                return stepped::changed;
            }
            acc.value = static_cast<int32_t>(exact);
            qualified = Policy::widenedqualifiers;
        } else {
            setvalue<A>(acc.view, acc.value);
            acc.view.head.subtype = acc.subtype;
            acc.view.head.subdetail = acc.subdetail;
            const elementresult result = nextfirst ? Policy::template rule<X, A>(next, acc.view, ct)
                                                   : Policy::template rule<A, X>(acc.view, next, ct);
            if (result.type != A) [[unlikely]] {
                pending.value = result;
                return stepped::changed;
            }
            acc.value = valueof<A>(result);
            qualified = result.qualified;
        }
        // The qualifiers of the cell the store overwrites: the accumulator
        // left to right, a copy of the next cell's head right to left.
        if (qualified.given) {
            acc.subtype = qualified.subtype;
            acc.subdetail = qualified.subdetail;
        } else if constexpr (!LeftToRight) {
            acc.subtype = next.head.subtype;
            acc.subdetail = static_cast<uint16_t>(next.head.subdetail & ~NAMED);
        }
        return stepped::kept;
    }
}

// Stores the value of a step that changed the accumulator's type (next
// cell of type X) as the engine's call stores it over the left scalar's
// block: left to right over the accumulator's cell, right to left over the
// spare, which first takes the head of the next cell, the left operand,
// and then becomes the accumulator.
template <class Policy, bool LeftToRight, uint32_t A, uint32_t X>
[[gnu::always_inline]] inline void storechange(accumulator& acc, const data& next, const pendingvalue& pending) {
    data& out = LeftToRight ? *acc.now : *acc.spare;
    if constexpr (!LeftToRight) {
        out.head = next.head;
        out.head.subdetail = static_cast<uint16_t>(out.head.subdetail & ~NAMED);
    }
    uint32_t has = 0;
    if constexpr (A == INTEGER && X == INTEGER && widensintegers<Policy>)
        storewidened(out, pending.exact, Policy::widenedqualifiers, true, has);
    else
        storeresult(out, pending.value, true, has);
    if constexpr (!LeftToRight) std::swap(acc.now, acc.spare);
}

// The steady stretch of a run from step i, the accumulator of type A and the
// next cells of the given types: steps while each keeps
// type A, the accumulator's cell written as their stores would leave it,
// once, at the end; then the step that changes its type, if any, stored
// through the cell. i and x move on past the steps taken; false when the
// fold gives up (the call would not apply the rule, or a cell of a type
// without the fold's rules).
template <class Policy, bool LeftToRight, uint32_t A, uint32_t Types>
[[gnu::always_inline]] inline bool foldsteady(const data*& x, size_t cellstep, uint32_t& i, uint32_t L,
                                              accumulator& acc, double ct) {
    data& cell = *acc.now;
    heldaccumulator<A> held{cell, valueof<A>(cell), cell.head.subtype, cell.head.subdetail};
    pendingvalue pending;
    stepped last = stepped::kept;
    const data* at = x;  // the last cell folded
    const data* next = x;
    uint32_t k = i;
    for (; k < L; ++k) {
        next = LeftToRight ? at + cellstep : at - cellstep;
        const bool known = withnexttype<Types>(*next, [&](auto X) {
            last = steadystep<Policy, LeftToRight, A, decltype(X)::value>(*next, held, pending, ct);
            return true;
        });
        if (!known) [[unlikely]]
            last = stepped::refused;
        if (last != stepped::kept) [[unlikely]]
            break;
        at = next;
    }
    storehead(cell, A, held.subtype, held.subdetail);
    storevalue<A>(cell, held.value);
    x = at;
    i = k;
    if (last != stepped::changed) return last == stepped::kept;
    withnexttype<Types>(*next, [&](auto X) {
        storechange<Policy, LeftToRight, A, decltype(X)::value>(acc, *next, pending);
        return true;
    });
    x = next;
    ++i;
    return true;
}

// One run of L cells of the given types from `start`, cellstep apart,
// folded into acc.
template <class Policy, bool LeftToRight, uint32_t Types>
bool foldrun(const data* start, size_t cellstep, uint32_t L, accumulator& acc, double ct) {
    const data* x = LeftToRight ? start : start + size_t(L - 1) * cellstep;
    *acc.now = plaincopy(*x);
    bool applied = true;
    try {
        for (uint32_t i = 1; i < L && applied;) {
            applied = withfoldtype<FOLDTYPES>(acc.now->head.type, [&](auto A) {
                return foldsteady<Policy, LeftToRight, decltype(A)::value, Types>(x, cellstep, i, L, acc, ct);
            });
        }
    } catch (const elementrefusal&) {
        applied = false;  // the function reports it
    }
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

template <class Policy, bool LeftToRight, uint32_t Types>
bool foldall(reductionwork& work, size_t runstep, size_t cellstep) {
    const double ct = comparisontolerance(work.quads);
    const uint32_t L = work.iterations, N = work.cycles;
    work.writtenfrom = work.writtento = 0;
    uint32_t Has = 0;
    accumulator acc{};
    for (uint32_t run = 0; run < N; ++run) {
        if (!foldrun<Policy, LeftToRight, Types>(work.first + size_t(run) * runstep, cellstep, L, acc, ct)) {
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

namespace foldruns_detail {

// The fold of plain runs in one direction, by cells of the given types: of
// one type of cell (unless MixedOnly), or (COMPLEXED) each cell by its own
// type. Nested values and octonions are left to the fold through the
// function.
template <class Policy, bool LeftToRight, uint32_t Types, bool MixedOnly>
bool foldplainruns(reductionwork& work, size_t runstep, size_t cellstep) {
    const uint32_t kinds = work.sp->type_details;
    if (kinds & (STRUCTURED | HASOCTONION)) return false;
    auto fold = [&](auto T) { return foldall<Policy, LeftToRight, decltype(T)::value>(work, runstep, cellstep); };
    if (kinds & COMPLEXED) {
        if (kinds & ELEMENTKINDS & ~(HASINTEGER | HASREAL)) return fold(std::integral_constant<uint32_t, Types>{});
        return fold(std::integral_constant<uint32_t, MIXEDNUMBERS>{});
    }
    if constexpr (MixedOnly) {
        return false;
    } else {
        return withfoldtype<Types>(work.first->head.type, [&](auto T) {
            return fold(std::integral_constant<uint32_t, typebit(decltype(T)::value)>{});
        });
    }
}

}  // namespace foldruns_detail

// The role of a function in the reductions: its row's in the table of operations.
constexpr reductionrole foldroleof(byaddressoperation* function) {
    for (const operationentry& row : operationtable)
        if (row.byaddress == function) return row.role;
    return nofold;
}

// The fold of plain runs by Policy (runsoperation) for a function of the
// given role: in its direction (which lefttoright, from the same row, names),
// over characters only where the role lets them reach a fold, and over mixed
// arguments only where the role's inline fold takes every argument of one
// type (Inline::Uniform). A role whose reductions never ask for a fold of
// runs (no fold at all, or Inline::Add) has none.
template <class Policy, reductionrole Role>
bool foldrunsof(reductionwork& work, size_t runstep, size_t cellstep, [[maybe_unused]] bool lefttoright) {
    using namespace foldruns_detail;
    static_assert(foldsbyruns(Role), "its reductions never ask for a fold of runs: QUENTH_DYADIC_SCALAR_ALONE");
    constexpr bool LeftToRight = Role.fold == Fold::LeftToRight;
    assert(lefttoright == LeftToRight);
    constexpr uint32_t types = Role.refusescharacters ? FOLDTYPES & ~typebit(ASCII) : FOLDTYPES;
    return foldplainruns<Policy, LeftToRight, types, Role.inlined == Inline::Uniform>(work, runstep, cellstep);
}

// A dyadic scalar function on the engine alone, for a row of the form
// `dyadicalone`.
#define QUENTH_DYADIC_SCALAR_ALONE(function, Policy) \
    void function(pointer** spp, pointer* pc, pointer* quads) { DYADICS<Policy>(spp, pc, quads); }

// The function and the fold of its reductions' runs, for a row of the form
// `dyadicscalar`.
#define QUENTH_DYADIC_SCALAR(function, Policy)                                                   \
    QUENTH_DYADIC_SCALAR_ALONE(function, Policy)                                                 \
    bool function##runs(reductionwork& work, size_t runstep, size_t cellstep, bool lefttoright) { \
        return foldrunsof<Policy, foldroleof(function)>(work, runstep, cellstep, lefttoright);   \
    }

#endif
