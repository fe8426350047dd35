// ordering.h: the element rules of the four ordering comparisons, LESS,
// NOTGREATER, NOTLESS and GREATER: one policy on the dyadic engine, the final
// test its parameter.
//
// - Two characters compare by code as unsigned bytes, two integers as signed
//   32-bit numbers, exactly: #CT plays no part.
// - Every other pair of numbers compares by ordering key (orderingkey,
//   arithmetics.h: the value itself, or the signed magnitude of a hypercomplex
//   value) through diff = key(left) - key(right) (keydifference, keys.h:
//   exact where the rounding of the keys, or their range, would decide),
//   against the absolute
//   tolerance #CT of the call:
//     less        1 unless diff >= 0 or #CT >= -diff
//     notgreater  1 when diff <= 0 or #CT >= diff
//     notless     the complement of less, greater that of notgreater.
//   So with #CT at 0 or above, less holds when diff < -#CT; a NaN diff (a NaN
//   part, or two equal infinities) makes less and greater 1, the other two 0;
//   a #CT below 0 or NaN reduces every test to the sign of diff.
// - Every compared pair gives an INTEGER _BOOLEAN_ cell with subdetail 0 and
//   nothing else of the cell it overwrites (an octonion block there is given
//   back by the engine once both keys are read).
// - Characters against numbers are 162, 16-bit characters 994 or 162 as the
//   grid says; only addresses are refused at the entry (17). A homogeneous
//   right argument of nested cells takes every left cell into the recursion,
//   characters included.
// Not commutative: the rule always gets (left cell, right cell).
#ifndef QUENTH_COMPARISON_ORDERING_H
#define QUENTH_COMPARISON_ORDERING_H

#include "dyadic/keys.h"
#include "logic/truthdegrees.h"
#include "dyadic/policy.h"
#include "number/arithmetics.h"

enum class relation : uint8_t { less, notgreater, notless, greater };

template <relation Relation>
struct ordering : restrictedgrid<ordering<Relation>> {
    static constexpr uint32_t reject = ISADDRESS;
    static constexpr bool commutative = false;
    static constexpr uint32_t numbers = NUMBERTYPES;
    static constexpr characterrules characters = characterrules::pairs;
    static constexpr bool octonionresults = false;

    static constexpr int classify(arrangement where, uint32_t outer, uint32_t inner) {
        if (where == arrangement::mixed_left && outer == SUBARRAY && (inner == ASCII || inner == UNI_CODE))
            return NESTED;
        return restrictedgrid<ordering>::classify(where, outer, inner);
    }

    template <class T>
    static bool exact(T left, T right) {
        if constexpr (Relation == relation::less) return left < right;
        else if constexpr (Relation == relation::notgreater) return left <= right;
        else if constexpr (Relation == relation::notless) return left >= right;
        else return left > right;
    }

    // Written as the complements they are, so that a NaN falls on the side
    // the tests above give it.
    static bool tolerant(double diff, double QuadCT) {
        if constexpr (Relation == relation::less) return !(diff >= 0.0 || QuadCT >= -diff);
        else if constexpr (Relation == relation::notgreater) return diff <= 0.0 || QuadCT >= diff;
        else if constexpr (Relation == relation::notless) return diff >= 0.0 || QuadCT >= -diff;
        else return !(diff <= 0.0 || QuadCT >= diff);
    }

    template <uint32_t L, uint32_t R>
    static elementresult rule(const data& left, const data& right, double QuadCT) {
        if constexpr (L == ASCII) {
            return booleanresult(exact(left.Ascii.character, right.Ascii.character));
        } else if constexpr (L == INTEGER && R == INTEGER) {
            return booleanresult(exact(left.Integer.number, right.Integer.number));
        } else {
            return booleanresult(tolerant(keydifference<L, R>(left, right), QuadCT));
        }
    }
};

#endif
