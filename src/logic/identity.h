// identity.h: exact identity, the policies of `identical` and `notidentical`
// on the dyadic engine.
//
// Two characters are identical when their codes are; two numbers of any types
// when they hold the same value: the components that only the longer one has
// must all be zero (-0.0 is, a NaN is not), and the components both have must
// be identical pair by pair. Two reals are identical when they are equal (so
// 0 and -0, and two infinities of one sign) or both NaN, whatever the NaNs'
// payloads; +inf and -inf never are. An integer is taken as the real it
// converts to exactly. Parts are taken as stored, whatever the subtype says;
// no #CT. The result is a truth value (NOTIDENTICAL: its negation, pair by
// pair). Characters against numbers are refused with 162; addresses with 17.
#ifndef QUENTH_COMPARISON_IDENTITY_H
#define QUENTH_COMPARISON_IDENTITY_H

#include <cmath>
#include <cstdint>

#include "logic/equivalence.h"
#include "logic/truthdegrees.h"
#include "dyadic/policy.h"
#include "number/arithmetics.h"

inline bool isident(double l, double r) { return l == r || (std::isnan(l) && std::isnan(r)); }

template <uint32_t L, uint32_t R>
inline bool identicalnumbers(const data& first, const data& second) {
    if constexpr (L == INTEGER && R == INTEGER) {
        return first.Integer.number == second.Integer.number;
    } else {
        constexpr int nl = componentcount<L>, nr = componentcount<R>;
        constexpr int common = nl < nr ? nl : nr;
        if constexpr (nl > nr) {
            if (!zerofrom<L>(first, common)) return false;
        } else if constexpr (nr > nl) {
            if (!zerofrom<R>(second, common)) return false;
        }
        for (int k = 0; k < common; ++k)
            if (!isident(component<L>(first, k), component<R>(second, k))) return false;
        return true;
    }
}

// Negated false for identical, true for notidentical.
template <class Policy, bool Negated>
struct exactcomparison : dyadicdefaults<Policy> {
    static constexpr uint32_t reject = ISADDRESS;
    static constexpr bool commutative = true;
    static constexpr uint32_t numbers = NUMBERTYPES;
    static constexpr characterrules characters = characterrules::pairs;
    static constexpr bool octonionresults = false;

    template <uint32_t L, uint32_t R>
    static elementresult rule(const data& first, const data& second, double) {
        if constexpr (L == ASCII) return booleanresult((first.Ascii.character == second.Ascii.character) != Negated);
        else return booleanresult(identicalnumbers<L, R>(first, second) != Negated);
    }
};

struct identity : exactcomparison<identity, false> {};
struct nonidentity : exactcomparison<nonidentity, true> {};

#endif
