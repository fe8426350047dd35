// power.h: the element rules of power, the policy of `power` on the dyadic
// engine.
//
// The left operand is the base, the right one the exponent, whichever is the
// scalar. Results are REAL or COMPLEX, never INTEGER.
// - Two integers: 2 to an exponent from 1 to 30 exactly as a power of two,
//   every other pair pow of the two as reals.
// - A real exponent: the cube-root exponent (the real nearest 1/3) gives the
//   real cube root, a negative base too; else a negative base with a
//   fractional (or NaN) exponent gives the principal COMPLEX value; else the
//   square-root exponent 0.5 gives sqrt; else pow. These results keep the
//   qualifiers of the cell they overwrite.
// - With a COMPLEX operand: modulus and angle of the result from the complex
//   logarithm of the base (complexlog, math.h), its sine and cosine with
//   magnitudes below 1e-15 taken as 0. A zero imaginary part (a NaN is not
//   zero) makes the result REAL; either way it is _NUMBER_ with subdetail 0.
// - No numeric condition is an error: IEEE arithmetic decides zero bases,
//   overflow and NaN. Quaternions and octonions are refused (994, or 162 as
//   the grid says); characters and addresses at the entry (17).
// Not commutative: the rule always gets (left cell, right cell).
#ifndef QUENTH_DYADIC_POWER_H
#define QUENTH_DYADIC_POWER_H

#include <cmath>

#include "dyadic/logarithm.h"
#include "number/math.h"

inline constexpr double CUBEROOTEXPONENT = 1.0 / 3.0;  // 0x3FD5555555555555

struct exponentiation : restrictedgrid<exponentiation> {
    static constexpr uint32_t reject = ISADDRESS | HASASCII | HASUNICODE;
    static constexpr bool commutative = false;
    static constexpr uint32_t numbers = typebit(INTEGER) | typebit(REAL) | typebit(COMPLEX);
    static constexpr characterrules characters = characterrules::none;

    // The value of modulus and angle, REAL when its imaginary part is 0.
    static elementresult polarvalue(double modulus, double angle) {
        const double re = zeroed(std::cos(angle)) * modulus, im = zeroed(std::sin(angle)) * modulus;
        if (im == 0.0) return realresult(re, numberqualifiers);
        return hypercomplexresult(complex_number{re, im}, numberqualifiers);
    }

    // A real base to a real exponent.
    static elementresult realpower(double base, double exponent) {
        if (exponent == CUBEROOTEXPONENT) return realresult(std::cbrt(base));
        if (base < 0.0 && !(std::floor(exponent) == exponent)) {
            const double modulus = std::exp(std::log(std::fabs(base)) * exponent);
            const double angle = exponent * PI;
            return hypercomplexresult(
                complex_number{zeroed(std::cos(angle)) * modulus, zeroed(std::sin(angle)) * modulus}, keepqualifiers);
        }
        if (exponent == 0.5) return realresult(std::sqrt(base));
        return realresult(std::pow(base, exponent));
    }

    template <uint32_t L, uint32_t R>
    static elementresult rule(const data& left, const data& right, double) {
        if constexpr (L == INTEGER && R == INTEGER) {
            const int32_t base = left.Integer.number, exponent = right.Integer.number;
            if (base == 2 && exponent >= 1 && exponent <= 30) return realresult(double(int32_t(1) << exponent));
            return realresult(std::pow(double(base), double(exponent)));
        } else if constexpr (L <= REAL && R == INTEGER) {
            return realresult(std::pow(realof<L>(left), double(right.Integer.number)));
        } else if constexpr (L <= REAL && R == REAL) {
            return realpower(realof<L>(left), right.Real.number);
        } else if constexpr (L == COMPLEX && R <= REAL) {
            const complex_number base = complexlog(left.Complex.number.real, left.Complex.number.imaginary);
            const double a = realof<R>(right);
            return polarvalue(std::exp(base.real * a), base.imaginary * a);
        } else if constexpr (L <= REAL) {
            const double logarithm = std::log(realof<L>(left));
            const double u = right.Complex.number.real, v = right.Complex.number.imaginary;
            return polarvalue(std::exp(logarithm * u), logarithm * v);
        } else {
            const complex_number base = complexlog(left.Complex.number.real, left.Complex.number.imaginary);
            const double u = right.Complex.number.real, v = right.Complex.number.imaginary;
            return polarvalue(std::exp(base.real * u - base.imaginary * v), base.real * v + base.imaginary * u);
        }
    }
};

#endif
