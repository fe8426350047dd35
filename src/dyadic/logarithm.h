// logarithm.h: the element rules of logarithm, the policy of `logarithm` on
// the dyadic engine, and the complex logarithm that power shares with it.
//
// The left operand is the base, the right one the argument, whichever is the
// scalar: the result is log(argument) / log(base).
// - Two integers or reals: the REAL quotient of their natural logarithms,
//   with the IEEE values for 0, negatives, infinities, NaN and base 1 (no
//   complex result for a negative real). It keeps the qualifiers of the cell
//   it overwrites.
// - With a COMPLEX operand: the complex quotient of the logarithms (the real
//   one of a real operand, the complex log |x| + pi i of a negative one),
//   always COMPLEX, _NUMBER_ with subdetail 0. A complex divisor is scaled
//   by a power of two, so that a logarithm as small as 1e-300i or as large
//   as the range divides as any other. A base whose logarithm is infinite
//   (0, an infinity) gives signed zeros beside a finite logarithm.
// - Quaternions and octonions are refused (994, or 162 as the grid says);
//   characters and addresses at the entry (17). Not commutative.
#ifndef QUENTH_DYADIC_LOGARITHM_H
#define QUENTH_DYADIC_LOGARITHM_H

#include <cmath>
#include <utility>

#include "dyadic/policy.h"
#include "number/arithmetics.h"
#include "number/hypercomplex.h"
#include "number/math.h"

// log |x + yi| in long double for finite parts, not both 0. Beside 1 it
// is half log1p of |z|^2 - 1, that difference formed from the exact square
// of the larger part and the square of the smaller one in long double (so
// that 1e-303 keeps its 1e-606), and a modulus of 1 + 1e-17 or of 1 +
// 1e-606 keeps its logarithm.
inline long double widelogmodulus(double x, double y) {
    const long double squares = static_cast<long double>(x) * x + static_cast<long double>(y) * y;
    if (!(squares > 0.5L && squares < 2.0L)) return 0.5L * std::log(squares);
    if (std::fabs(x) < std::fabs(y)) std::swap(x, y);
    double xx, xt;
    exactsquare(x, xx, xt);
    const long double minusone =
        ((static_cast<long double>(xx) - 1.0L) + xt) + static_cast<long double>(y) * static_cast<long double>(y);
    return 0.5L * std::log1p(minusone);
}

struct logarithms : complexgrid<logarithms> {

    // log(argument) / log(base) for finite nonzero operands, each logarithm
    // and the quotient in long double and the parts rounded once, so that
    // a part that the quotient makes small beside the other (products of
    // the logarithms' parts that cancel) keeps its digits; false for a base
    // of 1 and where an operand is 0 or not finite.
    static bool widequotient(double x, double y, double u, double v, complex_number& result) {
        if (!(std::isfinite(x) && std::isfinite(y) && std::isfinite(u) && std::isfinite(v)) || (x == 0.0 && y == 0.0) ||
            (u == 0.0 && v == 0.0))
            return false;
        constexpr long double PIWIDE = 3.14159265358979323846264338327950288L;
        auto angle = [](double a, double b) {
            return b == 0.0 ? (a < 0.0 ? PIWIDE : 0.0L) : std::atan2(static_cast<long double>(b), static_cast<long double>(a));
        };
        const long double br = widelogmodulus(x, y), bi = angle(x, y), wr = widelogmodulus(u, v), wi = angle(u, v);
        const long double norm = br * br + bi * bi;
        if (!(norm > 0.0L)) return false;
        result = {double((wr * br + wi * bi) / norm), double((wi * br - wr * bi) / norm)};
        return true;
    }

    // The parts of an INTEGER, REAL or COMPLEX cell.
    template <uint32_t T>
    static double realpart(const data& cell) {
        if constexpr (T == COMPLEX) return cell.Complex.number.real;
        else return realof<T>(cell);
    }
    template <uint32_t T>
    static double imaginarypart(const data& cell) {
        if constexpr (T == COMPLEX) return cell.Complex.number.imaginary;
        else return 0.0;
    }

    // The logarithm of a real operand: the complex one (log |x| + pi i) for
    // a negative x, which the real logarithm would make NaN.
    static complex_number logarithmof(double x) {
        if (x < 0.0) return complexlog(x, 0.0);
        return {std::log(x), 0.0};
    }

    // w / base for two complex logarithms, scaled where the plain quotient
    // would leave the range (scaledquotient: the logarithm 1e-300i of the
    // base 1i1e-300 has a sum of squares that underflows). An infinite base
    // (the logarithm of 0 or of an infinity) over a finite w gives the
    // signed zeros that the real quotient gives.
    static elementresult quotientof(const complex_number& w, const complex_number& base) {
        if (std::isinf(base.real) && std::isfinite(w.real) && std::isfinite(w.imaginary)) [[unlikely]]
            return hypercomplexresult(complex_number{w.real / base.real, w.imaginary / base.real}, numberqualifiers);
        return hypercomplexresult(scaledquotient(w, base), numberqualifiers);
    }

    template <uint32_t L, uint32_t R>
    static elementresult rule(const data& left, const data& right, double) {
        if constexpr (L <= REAL && R <= REAL) {
            return realresult(std::log(realof<R>(right)) / std::log(realof<L>(left)));
        } else {
            complex_number wide;
            if (widequotient(realpart<L>(left), imaginarypart<L>(left), realpart<R>(right), imaginarypart<R>(right),
                             wide)) [[likely]]
                return hypercomplexresult(wide, numberqualifiers);
            return doublequotient<L, R>(left, right);
        }
    }

    // The quotient of the logarithms in doubles, for the operands that
    // widequotient leaves.
    template <uint32_t L, uint32_t R>
    static elementresult doublequotient(const data& left, const data& right) {
        if constexpr (L <= REAL) {
            const complex_number w = complexlog(right.Complex.number.real, right.Complex.number.imaginary);
            const complex_number base = logarithmof(realof<L>(left));
            if (base.imaginary != 0.0 || std::isinf(base.real)) return quotientof(w, base);
            // A real base: the product over the square, not a division by a.
            const double a = base.real;
            return hypercomplexresult(complex_number{(w.real * a) / (a * a), (w.imaginary * a) / (a * a)},
                                      numberqualifiers);
        } else {
            const complex_number base = complexlog(left.Complex.number.real, left.Complex.number.imaginary);
            if constexpr (R <= REAL) {
                const complex_number w = logarithmof(realof<R>(right));
                if (w.imaginary != 0.0 || std::isinf(base.real)) return quotientof(w, base);
                const double a = w.real;
                const double norm = base.real * base.real + base.imaginary * base.imaginary;
                if (!(norm >= DBL_MIN && norm <= DBL_MAX)) [[unlikely]]
                    return quotientof(w, base);
                return hypercomplexresult(complex_number{(a * base.real) / norm, ((-a) * base.imaginary) / norm},
                                          numberqualifiers);
            } else {
                return quotientof(complexlog(right.Complex.number.real, right.Complex.number.imaginary), base);
            }
        }
    }
};

#endif
