// truthdegrees.h: the result cells of the comparisons and of the logic
// functions, and the component-wise combination of truth degrees that AND,
// OR, NAND, NOR and the four strong functions share.
//
// A truth value is an INTEGER 0 or 1 marked _BOOLEAN_; a truth degree a REAL
// marked _LOGICAL_. Both get the subdetail 0: an operand element's _PROBABLE_
// or NAMED mark never passes into a result cell (the engine carries the
// array-level ISPROBABLE).
#ifndef QUENTH_COMPARISON_TRUTHDEGREES_H
#define QUENTH_COMPARISON_TRUTHDEGREES_H

#include <cstdint>

#include "core/structures.h"
#include "dyadic/policy.h"
#include "number/arithmetics.h"

inline constexpr qualifiers booleanqualifiers{true, _BOOLEAN_, MUTABLE};
inline constexpr qualifiers logicalqualifiers{true, _LOGICAL_, MUTABLE};

inline elementresult booleanresult(bool truth) { return integerresult(truth, booleanqualifiers); }

inline elementresult degreeresult(double degree) { return realresult(degree, logicalqualifiers); }

/* Truth degrees.
 *
 * An integer is true above 0 (signed), a character above the blank (its code
 * unsigned); a real, and each component of a hypercomplex value as stored, is
 * clamped to [0, 1] by two ordered tests, so NaN and -0.0 pass unchanged,
 * +inf gives 1 and -inf 0. Against a real or hypercomplex partner an integer
 * counts as the real 1 or 0. */

inline double clampdegree(double x) { return x > 1.0 ? 1.0 : x < 0.0 ? 0.0 : x; }

inline double degreeof(bool truth) { return truth ? 1.0 : 0.0; }

inline bool truthof(unsigned char code) { return code > 32; }

// The degree of component k of a number cell of type Type.
template <uint32_t Type>
inline double degreeof(const data& cell, int k) {
    if constexpr (Type == INTEGER) return degreeof(cell.Integer.number > 0);
    else return clampdegree(component<Type>(cell, k));
}

/* The combiners, on two degrees: a of the first element, b of the second.
 * AND, OR, NAND and NOR take the smaller or the larger, smallerof and
 * largerof (arithmetics.h), which are the same in either order (a NaN wins,
 * -0 lies below +0): the engine may hand a pair in either order. */
// max(0, a + b - 1); a NaN gives NaN.
inline double boundedconjunction(double a, double b) {
    const double s = (a + b) - 1.0;
    return s < 0.0 ? 0.0 : s;
}
// min(1, a + b); a NaN gives 1.
inline double boundedsum(double a, double b) {
    const double s = a + b;
    return s < 1.0 ? s : 1.0;
}

/* The logic functions on the engine.
 *
 * A policy derives from truthdegrees<itself> and gives
 *   combine(a, b)         its combination of two degrees (the first element's
 *                         degree first);
 *   characters            pairs (two characters combine as truth values) or
 *                         none (characters are refused with 162);
 *   hypercomplexsubtype   the subtype of a COMPLEX, QUATERNION or OCTONION result.
 * Two integers, and two characters, give the truth value of the combination of
 * their truth values (which is 0 or 1 for every combiner here); any other pair
 * of numbers gives a result of the larger type whose components below the
 * smaller component count combine the degrees of the two components there, and
 * whose further components are 0 (a component only one side has plays no
 * part). A REAL result is a truth degree. Refused: addresses (17). No #CT.
 * Commutative for the engine: against a scalar, the rule gets the scalar's
 * cell first, and with two scalars the right one's. */
template <class Logic>
struct truthdegrees : dyadicdefaults<Logic> {
    static constexpr uint32_t reject = ISADDRESS;
    static constexpr bool commutative = true;
    static constexpr uint32_t numbers = NUMBERTYPES;

    template <uint32_t L, uint32_t R>
    static elementresult rule(const data& first, const data& second, double) {
        if constexpr (L == ASCII) {
            return booleanresult(Logic::combine(degreeof(truthof(first.Ascii.character)),
                                                degreeof(truthof(second.Ascii.character))) != 0.0);
        } else if constexpr (L == INTEGER && R == INTEGER) {
            return booleanresult(Logic::combine(degreeof<INTEGER>(first, 0), degreeof<INTEGER>(second, 0)) != 0.0);
        } else {
            constexpr uint32_t T = L > R ? L : R;
            constexpr int nl = componentcount<L>, nr = componentcount<R>;
            constexpr int combined = nl < nr ? nl : nr;
            elementresult v;
            v.type = T;
            v.qualified = T == REAL ? logicalqualifiers : qualifiers{true, Logic::hypercomplexsubtype, MUTABLE};
            for (int k = 0; k < combined; ++k)
                v.part[k] = Logic::combine(degreeof<L>(first, k), degreeof<R>(second, k));
            for (int k = combined; k < componentcount<T>; ++k) v.part[k] = 0.0;
            return v;
        }
    }
};

// The four strong functions: characters refused, every result but a truth
// value a truth degree, hypercomplex ones included.
template <class Logic>
struct strongdegrees : truthdegrees<Logic> {
    static constexpr characterrules characters = characterrules::none;
    static constexpr uint16_t hypercomplexsubtype = _LOGICAL_;
};

#endif
