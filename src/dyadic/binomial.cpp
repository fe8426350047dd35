// binomial.cpp: BINOMIAL, the binomial coefficient of the right value over the left one, element by element.
//
// The element rules of binomial, the policy of `binomial` on the dyadic
// engine.
//
// The left operand is the lower index k, the right one the upper index n,
// whichever is the scalar: the result is n! / (k! (n - k)!).
// - Two integers or reals: the REAL `binom`(k, n) of the number kernel, also
//   where the coefficient is whole. The kernel returns for every argument:
//   NaN, infinite and huge indices give their IEEE value at once; a pole in
//   the denominator gives 0, and factorials beyond the range of doubles are
//   taken through their logarithms.
// - With a COMPLEX operand: the COMPLEX `binomC`(k, n) with the #CT of the
//   call (a real operand taken as value + 0i); it stays COMPLEX when its
//   imaginary part is 0. Every result is _NUMBER_ with subdetail 0.
// - The kernel's error channel is not read: poles and overflow give values.
//   Quaternions and octonions are refused (994, or 162 as the grid says);
//   characters and addresses at the entry (17). Not commutative.

#include "core/operationtable.h"
#include "dyadic/policy.h"
#include "dyadic/scalarfunction.h"
#include "number/arithmetics.h"
#include "number/hypercomplex.h"
#include "number/math.h"

// A number cell of an index as a complex number.
template <uint32_t Type>
inline complex_number complexof(const data& cell) {
    if constexpr (Type == COMPLEX) return cell.Complex.number;
    else return {realof<Type>(cell), 0.0};
}

struct binomials : complexgrid<binomials> {

    template <uint32_t L, uint32_t R>
    static elementresult rule(const data& left, const data& right, double QuadCT) {
        if constexpr (L <= REAL && R <= REAL) {
            return realresult(binom(realof<L>(left), realof<R>(right)), numberqualifiers);
        } else {
            complex_number lower = complexof<L>(left), upper = complexof<R>(right), coefficient;
            binomC(&lower, &upper, &coefficient, QuadCT);
            return hypercomplexresult(coefficient, numberqualifiers);
        }
    }
};

QUENTH_DYADIC_SCALAR(binomial, binomials)
