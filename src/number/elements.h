// elements.h: the element helpers that the monadic template, the dyadic
// engine and the reductions share: the hypercomplex value type, the kind-flag
// rebuild, the integer bound, the refusal of an element, the readings of #CT
// and #IO (which DEAL shares) and the empty-operand rule. An engine never
// writes its own copy of these.
#ifndef QUENTH_NUMBER_ELEMENTS_H
#define QUENTH_NUMBER_ELEMENTS_H

#include <cmath>
#include <cstdint>

#include "core/structures.h"

/* A hypercomplex value as a plain array of its N components, real part first
 * (N = 1, 2, 4 or 8). */
template <int N>
struct hyper {
    double x[N];
};

/* The kind flags. COMPLEXED belongs to a value of more than one element with
 * more than one kind among them: one of the element kinds, or (for the
 * structural instructions, which pass it among the counted bits) STRUCTURED
 * as a kind of its own. */
inline constexpr uint32_t ELEMENTKINDS =
    HASASCII | HASUNICODE | HASINTEGER | HASREAL | HASCOMPLEX | HASQUATERNION | HASOCTONION;
static_assert(ELEMENTKINDS == 0x7F00u);

inline uint32_t withcomplexed(uint32_t flags, uint32_t elements, uint32_t counted = ELEMENTKINDS) {
    const uint32_t kinds = flags & counted;
    if (elements > 1 && (kinds & (kinds - 1))) flags |= COMPLEXED;  // more than one bit
    return flags;
}

/* The integer bound: an INTEGER lies within plus or minus MAXLONG; a whole
 * result beyond it is REAL. */
inline bool withinintegerbound(double x) { return std::fabs(x) <= MAXLONG; }
inline bool withinintegerbound(int64_t x) { return static_cast<uint64_t>(x + MAXLONG) <= uint64_t(2) * MAXLONG; }

/* The refusal of one element by its rule (a character times a number that is
 * not a boolean, say): the engine that runs the rule catches it, gives back
 * what the call holds, reports the number with the call's stack pointer and
 * cell, and jumps. */
struct elementrefusal {
    int number;
};
[[noreturn]] inline void refuseelement(int number) { throw elementrefusal{number}; }

/* #CT. There is one reading of the tolerance: comparisontolerance, the REAL
 * (or INTEGER) value of the #CT cell as it stands, or the default 1e-15 when
 * there is no such cell. The monadic functions that use #CT (FLOOR, CEILING,
 * FACTORIAL) first normalise the cell itself in place (normalisect,
 * monadic/engine.h: clamped to [0, 1], a cell of another kind replaced by the
 * default), so that every later reading sees the normalised value; the dyadic
 * functions and the reductions read the cell as it stands, without
 * rewriting anything: a dyadic operation never changes a system variable. */
inline constexpr double DEFAULTCT = 1e-15;

inline double comparisontolerance(const pointer* quads) {
    if (!quads) return DEFAULTCT;
    const pointer& ct = quads[QUADCT];
    if (ct.rank < 0 || ct.elements == 0 || !ct.data_pointer) return DEFAULTCT;
    const data& cell = ct.data_pointer[0];
    switch (cell.head.type) {
    case REAL: return cell.Real.number;
    case INTEGER: return cell.Integer.number;
    default: return DEFAULTCT;
    }
}

/* #IO. The one reading of the index origin (the monadic functions that read
 * it, DEAL): the number of the #IO cell when it is an INTEGER, else 1, as when
 * there is no such cell. */
inline int32_t readio(const pointer* quads) {
    if (!quads) return 1;
    const data* cell = quads[QUADIO].data_pointer;
    return cell && cell->head.type == INTEGER ? cell->Integer.number : 1;
}

/* The empty-operand rule of the dyadic scalar functions, for the machine's
 * instruction and for a nested pair of the engine alike: when the right
 * operand is empty it is dropped and the left one is the result; otherwise,
 * when the left one is empty, it is dropped and the right one moves down into
 * its cell. The function itself is not applied. A value is empty by its flag,
 * or by a count of 0. */
enum class emptyside : uint8_t {
    neither,
    right,  // drop the top
    left,   // drop the cell below, the top moves down
};

inline bool isemptyvalue(const pointer& value) {
    return (value.type_details & ISEMPTY) || (value.rank >= 0 && value.elements == 0);
}

inline emptyside emptyoperand(const pointer& left, const pointer& right) {
    // The common pair, both with elements and neither marked, in one test.
    if (left.elements && right.elements && !((left.type_details | right.type_details) & ISEMPTY)) [[likely]]
        return emptyside::neither;
    if (isemptyvalue(right)) [[unlikely]]
        return emptyside::right;
    if (isemptyvalue(left)) [[unlikely]]
        return emptyside::left;
    return emptyside::neither;
}

#endif
