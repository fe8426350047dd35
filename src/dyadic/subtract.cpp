// subtract.cpp: SUBTRACT, the left value minus the right one element by element.
//
// The element rules of subtraction, the policy of `subtract` on the dyadic
// engine.
//
// Componentwise differences, left minus right: the result has the larger of
// the two types, a component that only the left operand has is copied, one
// that only the right operand has is negated (its sign flipped, so that a zero
// becomes -0.0), and every result cell is _NUMBER_ with subdetail 0. Two
// INTEGER cells are subtracted exactly; the engine turns a difference beyond
// plus or minus MAXLONG into a REAL. Not commutative: the rule always gets
// (left, right), also when the scalar of a scalar walk is on the right.

#include "core/operationtable.h"
#include "dyadic/policy.h"
#include "dyadic/scalarfunction.h"

struct subtraction : numericdefaults<subtraction> {
    static constexpr bool commutative = false;

    static constexpr qualifiers widenedqualifiers = numberqualifiers;
    static int64_t integers(int32_t left, int32_t right) { return int64_t(left) - right; }

    template <uint32_t L, uint32_t R>
    static elementresult rule(const data& left, const data& right, double) {
        return componentwise<L, R>(
            left, right, numberqualifiers, [](double l, double r) { return l - r; }, [](double r) { return -r; });
    }
};

QUENTH_DYADIC_SCALAR(subtract, subtraction)
