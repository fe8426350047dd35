// multiply.h: the element rules of multiplication, the policy of `multiply`
// on the dyadic engine.
//
// - Two INTEGER cells are multiplied exactly; the engine's one overflow step
//   makes a product beyond plus or minus MAXLONG a REAL, so a homogeneous
//   integer argument can give a mixed result.
// - A product with a REAL factor is always REAL. A zero factor (an INTEGER 0,
//   a REAL that compares equal to 0.0, so -0.0 too) gives +0.0 whatever the
//   other factor is, an infinity or a NaN included, and never -0.0.
// - A character times the boolean 1 is the character, times 0 a blank; times
//   any other integer it is error 149. A character with anything but an
//   INTEGER is 162 (the engine's grid), so characters pass the rejection mask,
//   and only 16-bit characters and addresses are refused with 17.
// - Hypercomplex products are hypercomplex.h's, left factor times right
//   factor, marked _NUMBER_ with subdetail 0; INTEGER, REAL and character
//   results keep the qualifiers of the cell they overwrite.
// Not commutative: the rule always gets (left cell, right cell).
#ifndef QUENTH_DYADIC_MULTIPLY_H
#define QUENTH_DYADIC_MULTIPLY_H

#include "dyadic/policy.h"
#include "number/hypercomplex.h"

// Refuses a character times a non-boolean integer (error 149) for the call of
// `multiply` that is running; never returns.


struct multiplication : dyadicdefaults<multiplication> {
    static constexpr uint32_t reject = ISADDRESS | HASUNICODE;
    static constexpr bool commutative = false;
    static constexpr uint32_t numbers = NUMBERTYPES;
    static constexpr characterrules characters = characterrules::withintegers;

    static constexpr qualifiers widenedqualifiers = keepqualifiers;
    static int64_t integers(int32_t left, int32_t right) { return int64_t(left) * right; }

    // A character times a boolean.
    static elementresult character(unsigned char letter, int32_t factor) {
        if (factor != 0 && factor != 1) [[unlikely]]
            refuseelement(149);
        elementresult v;
        v.type = ASCII;
        v.qualified = keepqualifiers;
        v.character = factor ? letter : ' ';
        return v;
    }

    template <uint32_t L, uint32_t R>
    static elementresult rule(const data& left, const data& right, double) {
        if constexpr (L == ASCII) {
            return character(left.Ascii.character, right.Integer.number);
        } else if constexpr (R == ASCII) {
            return character(right.Ascii.character, left.Integer.number);
        } else if constexpr (L <= REAL && R <= REAL) {
            const double a = numberof<L>(left), b = numberof<R>(right);
            return realresult(a == 0.0 || b == 0.0 ? 0.0 : a * b);
        } else {
            return hypercomplexresult(product(numberof<L>(left), numberof<R>(right)), numberqualifiers);
        }
    }
};

#endif
