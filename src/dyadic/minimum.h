// minimum.h: the element rules of minimum, the policy of `minimum` on the
// dyadic engine, and what maximum and residue share with it.
//
// - Characters compare by code as unsigned bytes, integers as signed 32-bit
//   numbers; two reals, or an integer and a real, give the REAL that is not
//   greater (a NaN on either side keeps the first operand).
// - A pair holding a COMPLEX or QUATERNION value is ordered by its signed
//   magnitude (orderingkey): the first operand wins when key(first) -
//   key(second) is negative or NaN, else the second, a tie included. The
//   winner keeps its own type and value, unconverted.
// - OCTONION values are refused (994, or 162 as the grid says); characters
//   against numbers are 162; only addresses are refused at the entry (17).
// - Result cells keep the qualifiers of the cell they overwrite: minimum never
//   gives a subtype. No comparison tolerance: every comparison is exact.
// Commutative for the engine: against a scalar, the rule gets the scalar's
// cell first; ties are decided by that order, not by left and right.
#ifndef QUENTH_DYADIC_MINIMUM_H
#define QUENTH_DYADIC_MINIMUM_H

#include <cmath>

#include "dyadic/policy.h"
#include "number/math.h"

/* What minimum, maximum and residue share. */

// The signed magnitude by which a pair with a hypercomplex value is ordered:
// the magnitude, its squares added from the real part up (and scaled where
// they would overflow or underflow), with
// the sign of the first part that is not zero; 0 for a zero value; a NaN part
// gives NaN. Parts are taken as stored, whatever the subtype says.
template <uint32_t Type>
inline double orderingkey(const data& cell) {
    if constexpr (Type == INTEGER) {
        return cell.Integer.number;
    } else if constexpr (Type == REAL) {
        return cell.Real.number;
    } else if constexpr (Type == COMPLEX) {
        const double re = cell.Complex.number.real, im = cell.Complex.number.imaginary;
        const double sign = re > 0.0 || (re == 0.0 && im > 0.0) ? 1.0 : re == 0.0 && im == 0.0 ? 0.0 : -1.0;
        const double parts[2] = {re, im};
        return sign * magnitudeof(parts, 2);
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

inline elementresult realresult(double x, qualifiers qualified = keepqualifiers) {
    elementresult v;
    v.type = REAL;
    v.qualified = qualified;
    v.part[0] = x;
    return v;
}

// A number cell as a 64-bit real: an INTEGER converted exactly.
template <uint32_t Type>
inline double realof(const data& cell) {
    if constexpr (Type == INTEGER) return cell.Integer.number;
    else return cell.Real.number;
}

// The refusals of a function that leaves some hypercomplex types out (minimum
// the octonions; maximum, residue, power, logarithm and binomial quaternions
// and octonions too), and the character grid of the ordering comparisons. They
// differ from the engine's default grid where these functions have always
// differed from addition:
//   - two homogeneous arrays: an unimplemented right argument is 162; an
//     unimplemented left one is 994 against an INTEGER right argument and 162
//     against any other number;
//   - two arrays taken cell by cell: an unimplemented left cell is 994 before
//     its partner is looked at, a nested partner included;
//   - with characters: a nested cell recurses against a 16-bit character
//     cell, and a homogeneous ASCII right argument refuses a homogeneous
//     16-bit character left one with 994.
template <class Policy>
struct restrictedgrid : dyadicdefaults<Policy> {
    static constexpr bool unimplemented(uint32_t type) { return isnumbertype(type) && !Policy::accepts(type); }

    static constexpr int classify(arrangement where, uint32_t outer, uint32_t inner) {
        const bool characters = Policy::hascharacters();
        switch (where) {
        case arrangement::two_homogeneous:
            if (unimplemented(outer)) return 162;
            if (inner == ANYTYPE) break;
            if (isnumbertype(outer) && unimplemented(inner)) return outer == INTEGER ? 994 : 162;
            if (characters && outer == ASCII && inner == UNI_CODE) return 994;
            break;
        case arrangement::two_mixed:
            if (unimplemented(outer)) return 994;
            if (characters && outer == SUBARRAY && inner == UNI_CODE) return NESTED;
            break;
        case arrangement::scalar_mixed:
            if (characters && outer == SUBARRAY && inner == UNI_CODE) return NESTED;
            break;
        default:
            break;
        }
        return dyadicdefaults<Policy>::classify(where, outer, inner);
    }
};

/* Minimum. */

struct minimization : restrictedgrid<minimization> {
    static constexpr uint32_t reject = ISADDRESS;
    static constexpr bool commutative = true;
    static constexpr uint32_t numbers = typebit(INTEGER) | typebit(REAL) | typebit(COMPLEX) | typebit(QUATERNION);
    static constexpr characterrules characters = characterrules::pairs;

    template <uint32_t First, uint32_t Second>
    static elementresult rule(const data& first, const data& second, double) {
        if constexpr (First == ASCII) {
            return copyof<ASCII>(second.Ascii.character < first.Ascii.character ? second : first);
        } else if constexpr (First == INTEGER && Second == INTEGER) {
            return copyof<INTEGER>(second.Integer.number < first.Integer.number ? second : first);
        } else if constexpr (First <= REAL && Second <= REAL) {
            const double a = realof<First>(first), b = realof<Second>(second);
            return realresult(a > b ? b : a);
        } else {
            const double d = orderingkey<First>(first) - orderingkey<Second>(second);
            return d >= 0.0 ? copyof<Second>(second) : copyof<First>(first);
        }
    }
};

#endif
