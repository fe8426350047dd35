// divide.cpp: DIVIDE, the left value divided by the right one element by element.
//
// The element rules of division, the policy of `divide` on the dyadic engine.
//
// - Two INTEGER cells give the real quotient, kept as an INTEGER only when it
//   is a whole number from 0 to 2147483647 (a negative zero counts as 0); a
//   fraction, a negative whole number, an infinity and NaN stay REAL. The
//   range is tested before the conversion, so no out-of-range real is ever
//   converted to an integer.
// - Any other pair of integers and reals gives the REAL quotient, also a
//   whole one. Two NaNs give 1.0; every other NaN, zero divisor or overflow
//   gives what IEEE arithmetic gives, and nothing is reported.
// - Hypercomplex quotients are hypercomplex.h's, the left operand divided on
//   the right by the right one, marked _NUMBER_ with subdetail 0; INTEGER and
//   REAL results keep the qualifiers of the cell they overwrite.
// - Characters and addresses are refused (17). Not commutative: the rule
//   always gets (left cell, right cell).

#include <cmath>

#include "core/operationtable.h"
#include "dyadic/policy.h"
#include "dyadic/scalarfunction.h"
#include "number/arithmetics.h"
#include "number/hypercomplex.h"

struct division : numericdefaults<division> {
    static constexpr bool commutative = false;

    static elementresult wholequotient(double left, double right) {
        const double q = left / right;
        if (q >= 0.0 && q <= 2147483647.0 && q == std::trunc(q)) return integerresult(static_cast<int32_t>(q));
        return realresult(q);
    }

    template <uint32_t L, uint32_t R>
    static elementresult rule(const data& left, const data& right, double) {
        if constexpr (L == INTEGER && R == INTEGER) {
            return wholequotient(left.Integer.number, right.Integer.number);
        } else if constexpr (L == REAL && R == REAL) {
            const double a = left.Real.number, b = right.Real.number;
            return realresult(std::isnan(a) && std::isnan(b) ? 1.0 : a / b);
        } else if constexpr (L <= REAL && R <= REAL) {
            return realresult(numberof<L>(left) / numberof<R>(right));
        } else {
            return hypercomplexresult(scaledquotient(numberof<L>(left), numberof<R>(right)), numberqualifiers);
        }
    }
};

QUENTH_DYADIC_SCALAR(divide, division)
