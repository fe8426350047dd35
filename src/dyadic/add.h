// add.h: the element rules of addition, the policy of `add` on the dyadic engine.
//
// Componentwise sums: the result has the larger of the two types (INTEGER <
// REAL < COMPLEX < QUATERNION < OCTONION), a component that only one operand
// has is copied, and every result cell is _NUMBER_ with subdetail 0. Two
// INTEGER cells are summed exactly; the engine turns a sum beyond plus or
// minus MAXLONG into a REAL. Characters and addresses are refused (17).
//
// A reduction of ADD does not go through these rules. Its row's role,
// leftfold(numbersonly, Inline::Add), has the reduction driver fold every
// argument that is not nested inline, with accumulators of its own
// (reduction/driver.h: AddStep in folduniform, and foldmixedsum for a mixed
// argument), and a nested one through `add` pair by pair; so ADD has no fold
// of runs (its row's form is `dyadicalone`), and the reductions' unit tests
// hold the inline folds to the pair-by-pair answer. A change of the rules
// here is a change of those folds too.
#ifndef QUENTH_DYADIC_ADD_H
#define QUENTH_DYADIC_ADD_H

#include "dyadic/policy.h"

struct addition : numericdefaults<addition> {
    static constexpr bool commutative = true;

    static constexpr qualifiers widenedqualifiers = numberqualifiers;
    static int64_t integers(int32_t left, int32_t right) { return int64_t(left) + right; }

    template <uint32_t L, uint32_t R>
    static elementresult rule(const data& left, const data& right, double) {
        return componentwise<L, R>(
            left, right, numberqualifiers, [](double l, double r) { return l + r; }, [](double r) { return r; });
    }
};

#endif
