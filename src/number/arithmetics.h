// arithmetics.h: element arithmetic shared by the scalar functions.
//
// What an element rule of a dyadic scalar function yields for one pair of
// cells (`elementresult`), the components of the numeric cells as the rules
// read them, the componentwise combination that addition and subtraction use
// over integers, reals, complex numbers, quaternions and octonions, and the
// helpers that read a cell into a result or a real and order hypercomplex
// values.
//
// Components are taken as stored, whatever a cell's subtype says: a polar
// value's magnitude and angles are combined as they stand. An INTEGER or REAL
// cell has one component (an INTEGER converted to a real), COMPLEX two,
// QUATERNION four (held in the cell), OCTONION eight (held in the counted block
// the cell points to), the real part first.
#ifndef QUENTH_NUMBER_ARITHMETICS_H
#define QUENTH_NUMBER_ARITHMETICS_H

#include <bit>
#include <cmath>
#include <cstdint>

#include "core/structures.h"
#include "number/elements.h"
#include "number/math.h"

// The comparison tolerance (comparisontolerance) is read as elements.h says.

// The qualifiers a rule gives its result cell. When `given` is false the cell
// keeps what it had: the operand cell's own subtype and subdetail (without
// NAMED) when an operand block is reused, _GENERIC_ and 0 in a new block.
struct qualifiers {
    bool given;
    uint16_t subtype;
    uint16_t subdetail;
};

inline constexpr qualifiers keepqualifiers{false, _GENERIC_, MUTABLE};
inline constexpr qualifiers numberqualifiers{true, _NUMBER_, MUTABLE};

// The value a rule computes for one pair, before the engine writes it into the
// result cell. The rule never writes the result cell itself: the cell may be
// one of its operands, and an OCTONION result needs a block that only the
// engine may choose (the overwritten cell's own, or a new one).
struct elementresult {
    uint32_t type;              // ASCII, INTEGER, REAL, COMPLEX, QUATERNION or OCTONION
    qualifiers qualified;
    union {
        int32_t integer;        // INTEGER
        unsigned char character;// ASCII
        double part[8];         // REAL: part[0]; COMPLEX: 2; QUATERNION: 4; OCTONION: 8
    };
};

// Components of the numeric types, INTEGER ... OCTONION.
template <uint32_t Type>
inline constexpr int componentcount = Type == COMPLEX      ? 2
                                      : Type == QUATERNION ? 4
                                      : Type == OCTONION   ? 8
                                                           : 1;

inline constexpr bool isnumbertype(uint32_t type) { return type >= INTEGER && type <= OCTONION; }

inline const octonion& octonionof(const data& cell) {
    return *static_cast<const octonion*>(cell.Subarray.pointer);
}

// Component k of a numeric cell of type Type.
template <uint32_t Type>
inline double component(const data& cell, int k) {
    if constexpr (Type == INTEGER) return cell.Integer.number;
    else if constexpr (Type == REAL) return cell.Real.number;
    else if constexpr (Type == COMPLEX) return k == 0 ? cell.Complex.number.real : cell.Complex.number.imaginary;
    else if constexpr (Type == QUATERNION) return (&cell.Quaternion.number.real)[k];
    else return (&octonionof(cell).real)[k];
}

// The componentwise combination of two numeric cells: the result has the
// larger of the two types (INTEGER < REAL < COMPLEX < QUATERNION < OCTONION);
// component k is both(l, r) where both cells have it, the left component where
// only the left has it and rightonly(r) where only the right has it. Every
// component is read before anything is written, so either operand may be the
// cell that receives the result.
template <uint32_t L, uint32_t R, class Both, class RightOnly>
inline elementresult componentwise(const data& left, const data& right, qualifiers qualified,
                                   Both both, RightOnly rightonly) {
    static_assert(isnumbertype(L) && isnumbertype(R) && !(L == INTEGER && R == INTEGER),
                  "two integers are combined exactly, not componentwise");
    constexpr uint32_t T = L > R ? L : R;
    constexpr int nl = componentcount<L>, nr = componentcount<R>, nt = componentcount<T>;
    elementresult v;
    v.type = T;
    v.qualified = qualified;
    for (int k = 0; k < nt; ++k) {
        if (k < nl && k < nr) v.part[k] = both(component<L>(left, k), component<R>(right, k));
        else if (k < nl) v.part[k] = component<L>(left, k);
        else v.part[k] = rightonly(component<R>(right, k));
    }
    return v;
}

/* Cells read as the rules return and compare them. */

// The signed magnitude by which a pair with a hypercomplex value is ordered
// (minimum, maximum, the ordering comparisons): the magnitude, its squares
// added from the real part up (and scaled where they would overflow or
// underflow), with the sign of the first part that is not zero; 0 for a zero
// value; a NaN part gives NaN. Parts are taken as stored, whatever the
// subtype says.
template <uint32_t Type>
inline double orderingkey(const data& cell) {
    if constexpr (Type == INTEGER) {
        return cell.Integer.number;
    } else if constexpr (Type == REAL) {
        return cell.Real.number;
    } else if constexpr (Type == COMPLEX) {
        const double re = cell.Complex.number.real, im = cell.Complex.number.imaginary;
        const double sign = re > 0.0 || (re == 0.0 && im > 0.0) ? 1.0 : re == 0.0 && im == 0.0 ? 0.0 : -1.0;
        return sign * magnitudeof(re, im);
    } else if constexpr (Type == QUATERNION) {
        const quaternion_number& q = cell.Quaternion.number;
        const double parts[4] = {q.real, q.i, q.j, q.k};
        return csgnquat(q.real, q.i, q.j, q.k) * magnitudeof(parts, 4);
    } else {
        static_assert(Type == OCTONION, "a numeric cell type");
        const octonion& o = octonionof(cell);
        return csgnocto(o.real, o.i, o.j, o.k, o.l, o.m, o.n, o.o) * magnitudeof(&o.real, 8);
    }
}

// The value of a number or character cell as a rule returns it, unchanged and
// without qualifiers of its own.
template <uint32_t Type>
inline elementresult copyof(const data& cell) {
    elementresult v;
    v.type = Type;
    v.qualified = keepqualifiers;
    if constexpr (Type == ASCII) {
        v.character = cell.Ascii.character;
    } else if constexpr (Type == INTEGER) {
        v.integer = cell.Integer.number;
    } else if constexpr (Type == REAL) {
        v.part[0] = cell.Real.number;
    } else if constexpr (Type == COMPLEX) {
        v.part[0] = cell.Complex.number.real;
        v.part[1] = cell.Complex.number.imaginary;
    } else {
        static_assert(Type == QUATERNION, "a cell held in place");
        const quaternion_number& q = cell.Quaternion.number;
        v.part[0] = q.real;
        v.part[1] = q.i;
        v.part[2] = q.j;
        v.part[3] = q.k;
    }
    return v;
}

// A REAL or an INTEGER result with the qualifiers given (by default the
// overwritten cell's).
inline elementresult realresult(double x, qualifiers qualified = keepqualifiers) {
    elementresult v;
    v.type = REAL;
    v.qualified = qualified;
    v.part[0] = x;
    return v;
}

inline elementresult integerresult(int32_t x, qualifiers qualified = keepqualifiers) {
    elementresult v;
    v.type = INTEGER;
    v.qualified = qualified;
    v.integer = x;
    return v;
}

/* The larger and the smaller of two reals, the same whichever comes first
 * (the engine may hand a commutative rule its cells in either order): of
 * two ordered reals the larger or the smaller, +0 above -0; a NaN wins over
 * a number, as IEEE 754's maximum and minimum have it, so that no choice of
 * order or container hides the result of an invalid operation; of two NaNs
 * the one IEEE 754's total order puts higher (larger) or lower (smaller). */

// The place of x in the total order, as an integer: the bits of a negative
// x reversed, so that -NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN.
inline int64_t totalrank(double x) {
    const int64_t bits = std::bit_cast<int64_t>(x);
    return bits < 0 ? bits ^ INT64_MAX : bits;
}

// Of two reals that are equal or unordered, the larger or the smaller.
inline double tieof(double a, double b, bool larger) {
    if (std::isnan(a) != std::isnan(b)) return std::isnan(a) ? a : b;
    return (totalrank(a) > totalrank(b)) == larger ? a : b;
}

inline double largerof(double a, double b) {
    if (a > b) return a;
    if (b > a) return b;
    return tieof(a, b, true);
}

inline double smallerof(double a, double b) {
    if (a < b) return a;
    if (b < a) return b;
    return tieof(a, b, false);
}

// A number cell as a 64-bit real: an INTEGER converted exactly.
template <uint32_t Type>
inline double realof(const data& cell) {
    if constexpr (Type == INTEGER) return cell.Integer.number;
    else return cell.Real.number;
}

#endif
