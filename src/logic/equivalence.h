// equivalence.h: tolerant equality and inequality, the policies of
// `equivalent` and `notequivalent` on the dyadic engine.
//
// Both compute one tolerant difference d of a pair and map its magnitude
// m = |d| through the comparison tolerance #CT:
//   - two characters, or two integers, give a truth value, exactly: equal
//     (equivalent) or different (notequivalent); no tolerance;
//   - every other pair of numbers gives a truth degree: 1 - m (equivalent) or m
//     (notequivalent) when m < #CT, else 0 (equivalent) or 1 (notequivalent).
//     A NaN m fails the test. #CT is used as it stands: 0, negative or NaN
//     makes every such pair unequal, above 1 it can give degrees outside [0, 1].
// Hypercomplex values are compared through their signed magnitudes (the
// magnitude with the sign of the first part that is not zero, scaled where
// the squares leave the range, and differenced exactly where rounding or
// the range would decide: keydifference, keys.h), so 3i4 is
// equivalent to 5 and 1i2 to 2i1; a value whose parts beyond the real one (or
// beyond the first two, against a complex number) are all zero is compared by
// those parts, with the NaN and infinity rules below.
// Parts are taken as stored, whatever the subtype says. Every rule is
// symmetric, so the order in which the engine hands over a pair never shows.
// notequivalent has no rule for octonions: they are refused with 994 or 162
// by the grid that minimum shares.
#ifndef QUENTH_COMPARISON_EQUIVALENCE_H
#define QUENTH_COMPARISON_EQUIVALENCE_H

#include <cmath>
#include <cstdint>

#include "dyadic/keys.h"
#include "logic/truthdegrees.h"
#include "dyadic/policy.h"
#include "number/arithmetics.h"
#include "number/math.h"

/* The tolerant difference. */

// Whether every component of a Type cell from index `from` on is zero: -0.0
// counts as zero, a NaN does not.
template <uint32_t Type>
inline bool zerofrom(const data& cell, int from) {
    for (int k = from; k < componentcount<Type>; ++k)
        if (!(component<Type>(cell, k) == 0.0)) return false;
    return true;
}

// The difference of two reals: two NaNs and two infinities of one sign are
// no difference at all; otherwise x - y. (Against an integer, neither rule can
// apply, which is the plain difference.)
inline double realdifference(double x, double y) {
    if (std::isnan(x) && std::isnan(y)) return 0.0;
    if (std::isinf(x) && std::isinf(y) && (x > 0.0) == (y > 0.0)) return 0.0;
    return x - y;
}

// Two complex values (a, b) and (p, q), the second pair of parts of either
// possibly the i part of a wider value whose other parts are zero.
template <uint32_t L, uint32_t R>
inline double complexdifference(const data& first, const data& second) {
    const double a = component<L>(first, 0), b = component<L>(first, 1);
    const double p = component<R>(second, 0), q = component<R>(second, 1);
    if (std::isnan(a) && std::isnan(p)) return std::isnan(b) && std::isnan(q) ? 0.0 : b - q;
    if (std::isnan(b) && std::isnan(q)) return a - p;
    return keydifference<L, R>(first, second);
}

// The difference d of a pair of number cells, first minus second.
template <uint32_t L, uint32_t R>
inline double tolerantdifference(const data& first, const data& second) {
    constexpr int nl = componentcount<L>, nr = componentcount<R>;
    if constexpr (nl == 1 && nr == 1) {
        return realdifference(component<L>(first, 0), component<R>(second, 0));
    } else if constexpr (nl == 1) {
        if (zerofrom<R>(second, 1)) return realdifference(component<L>(first, 0), component<R>(second, 0));
        return keydifference<L, R>(first, second);
    } else if constexpr (nr == 1) {
        if (zerofrom<L>(first, 1)) return realdifference(component<L>(first, 0), component<R>(second, 0));
        return keydifference<L, R>(first, second);
    } else {
        if constexpr (nl == 2 || nr == 2)
            if (zerofrom<L>(first, 2) && zerofrom<R>(second, 2)) return complexdifference<L, R>(first, second);
        return keydifference<L, R>(first, second);
    }
}

/* The two comparisons: Negated false for equivalent, true for notequivalent. */

template <bool Negated, class Grid>
struct tolerantcomparison : Grid {
    static constexpr uint32_t reject = ISADDRESS;
    static constexpr bool commutative = true;
    static constexpr characterrules characters = characterrules::pairs;
    static constexpr bool octonionresults = false;

    template <uint32_t L, uint32_t R>
    static elementresult rule(const data& first, const data& second, double QuadCT) {
        if constexpr (L == ASCII) {
            return booleanresult((first.Ascii.character == second.Ascii.character) != Negated);
        } else if constexpr (L == INTEGER && R == INTEGER) {
            return booleanresult((first.Integer.number == second.Integer.number) != Negated);
        } else {
            const double m = std::fabs(tolerantdifference<L, R>(first, second));
            if (m < QuadCT) return degreeresult(Negated ? m : 1.0 - m);
            return degreeresult(Negated ? 1.0 : 0.0);
        }
    }
};

struct equivalence : tolerantcomparison<false, dyadicdefaults<equivalence>> {
    static constexpr uint32_t numbers = NUMBERTYPES;
};

struct nonequivalence : tolerantcomparison<true, restrictedgrid<nonequivalence>> {
    static constexpr uint32_t numbers = NUMBERTYPES & ~typebit(OCTONION);
};

#endif
