// keys.h: the difference of the ordering keys of two number cells, by which
// minimum and maximum choose and which the ordering comparisons and the
// tolerant equality compare with #CT.
//
// A key is the value of an integer or a real, or the signed magnitude of a
// hypercomplex value (orderingkey, arithmetics.h). The plain difference of
// two keys is what the comparisons need, except where the keys of one sign
// lie so close that their rounding decides (1e300 against 1e160i1e300,
// whose magnitudes differ by 5e19), or where both lie beyond the range of
// doubles, whose difference would be inf - inf: there, for finite parts,
// the difference is taken from the exact squared magnitudes
// (magnitudedifference, exactnumbers.h). A NaN part still gives NaN, and an
// infinite part an infinite key, two of which of one sign differ by NaN.
// Minimum and maximum pick by the keys through keypicksfirst.
#ifndef QUENTH_DYADIC_KEYS_H
#define QUENTH_DYADIC_KEYS_H

#include <cmath>
#include <cstdint>

#include "dyadic/exactnumbers.h"
#include "number/arithmetics.h"

template <uint32_t Type>
inline bool finiteparts(const data& cell, double* parts) {
    bool finite = true;
    for (int k = 0; k < componentcount<Type>; ++k) {
        parts[k] = component<Type>(cell, k);
        finite = finite && std::isfinite(parts[k]);
    }
    return finite;
}

// key(first) - key(second), from the keys kl and kr of the two cells.
template <uint32_t L, uint32_t R>
inline double keydifference(const data& first, const data& second, double kl, double kr) {
    const double difference = kl - kr;
    if constexpr (componentcount<L> == 1 && componentcount<R> == 1) {
        return difference;
    } else {
        const bool onesign = (kl > 0.0 && kr > 0.0) || (kl < 0.0 && kr < 0.0);
        if (!onesign || std::fabs(difference) > 0x1p-40 * std::fabs(kl)) [[likely]]
            return difference;
        double lparts[8], rparts[8];
        if (!finiteparts<L>(first, lparts) || !finiteparts<R>(second, rparts)) return difference;
        if constexpr (L == R) {
            bool same = true;  // a value against itself, the commonest tie
            for (int k = 0; k < componentcount<L>; ++k) same = same && lparts[k] == rparts[k];
            if (same) return 0.0;
        }
        const double magnitudes = magnitudedifference(rparts, componentcount<R>, lparts, componentcount<L>);
        return kl > 0.0 ? magnitudes : -magnitudes;
    }
}

template <uint32_t L, uint32_t R>
inline double keydifference(const data& first, const data& second) {
    return keydifference<L, R>(first, second, orderingkey<L>(first), orderingkey<R>(second));
}

/* The pick of minimum and maximum by the keys: the cell of the smaller or
 * the larger key, and of equal keys the second cell (two infinite keys of
 * one sign are equal here). A value with a NaN part (a NaN key) wins over
 * one without, as a NaN real does (largerof, arithmetics.h), and of two
 * such values the one later (larger) or earlier (smaller) in a fixed order
 * of values, by type and then part by part in IEEE 754's total order: the
 * pick of a NaN does not depend on which cell comes first. */

// Whether the first of two values comes later in that fixed order.
template <uint32_t L, uint32_t R>
inline bool laterthan(const data& first, const data& second) {
    if constexpr (L != R) {
        return L > R;
    } else {
        for (int k = 0; k < componentcount<L>; ++k) {
            const int64_t a = totalrank(component<L>(first, k)), b = totalrank(component<R>(second, k));
            if (a != b) return a > b;
        }
        return false;
    }
}

template <uint32_t L, uint32_t R, bool Larger>
inline bool keypicksfirst(const data& first, const data& second) {
    const double kl = orderingkey<L>(first), kr = orderingkey<R>(second);
    if (std::isnan(kl) || std::isnan(kr)) [[unlikely]] {
        if (std::isnan(kl) != std::isnan(kr)) return std::isnan(kl);
        return laterthan<L, R>(first, second) == Larger;
    }
    const double d = keydifference<L, R>(first, second, kl, kr);
    return Larger ? d > 0.0 : d < 0.0;
}

#endif
