// circular.h: the element formulas of CIRCULAR.
//
// The selector (-7 ... 7, `circulars`) names one of fifteen functions. Each has
// a real form, for INTEGER and REAL values, and a complex form, for COMPLEX
// values and for the first two components of QUATERNION and OCTONION values.
// The complex forms are written out here rather than taken from <complex>:
// their branches on the axes of their cuts and their signed zeros are this
// system's own (a zero part of either sign lies on the axis, and the inverse
// cosines keep a non-negative real part there), while a part that is not
// zero, however small, puts the value on its side of a cut. Where a form
// loses its value (squares beyond the range of doubles, sums that cancel
// for large values, logarithms of 1 plus a small part, tangents far from
// their axis), an equal form that keeps it stands in, with the same branch.
//
// No domain is checked: NaNs and infinities come as the library gives them.
// Every result cell is a _NUMBER_ with subdetail 0, in place or in a new
// block alike; the components of a QUATERNION or OCTONION value beyond the
// first two pass through unchanged.
#ifndef QUENTH_DYADIC_CIRCULAR_H
#define QUENTH_DYADIC_CIRCULAR_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/structures.h"
#include "dyadic/resultcells.h"
#include "number/hypercomplex.h"
#include "number/math.h"

namespace circularformulas {

// The logarithms are complexlog (math.h): a part that is not zero counts
// however small it is, and an imaginary part that is zero, of either sign,
// puts a negative real on the angle pi.

// The principal square root. A zero imaginary part, of either sign, leaves
// a real root of a positive x and an imaginary one of a negative x; any
// other y takes the side of its sign. The root is the stable half-sum form,
// t = sqrt((|x| + |z|) / 2) and |y| / 2t, on values scaled by an even power
// of two where |x| + |z| would leave the range of doubles.
inline complex_number root(double x, double y) {
    if (y == 0.0) return x > 0.0 ? complex_number{std::sqrt(x), 0.0} : complex_number{0.0, std::sqrt(-x)};
    double ax = std::fabs(x), ay = std::fabs(y);
    int half = 0;  // the root is 2^half times that of the scaled parts
    const double largest = std::fmax(ax, ay);
    // (A NaN part leaves fmax the other one, which may be 0: that is not scaled.)
    if ((largest > 0x1p1020 || (largest < 0x1p-1000 && largest > 0.0)) && std::isfinite(largest)) [[unlikely]] {
        half = std::ilogb(largest) / 2;
        ax = std::ldexp(ax, -2 * half);
        ay = std::ldexp(ay, -2 * half);
    }
    double t = std::sqrt((ax + magnitudeof(ax, ay)) * 0.5);
    double other = ay / (2.0 * t);
    if (half) {
        t = std::ldexp(t, half);
        other = std::ldexp(other, half);
    }
    return x >= 0.0 ? complex_number{t, std::copysign(other, y)} : complex_number{other, std::copysign(t, y)};
}

inline complex_number root(const complex_number& z) { return root(z.real, z.imaginary); }

// -i times l, and i times l.
inline complex_number timesminusi(const complex_number& l) { return {l.imaginary, -l.real}; }
inline complex_number timesi(const complex_number& l) { return {-l.imaginary, l.real}; }

// The sign rule of the inverse cosines on the real axis: a real part of at
// least 0, and a zero real part with a non-negative imaginary part.
inline complex_number nonnegative(complex_number r) {
    if (r.real < 0.0) return {-r.real, -r.imaginary};
    if (r.real == 0.0) return {0.0, std::fabs(r.imaginary)};
    return r;
}

// one + a a - b b, the squares exact and their rounding errors added back,
// so that the sum keeps its digits where it cancels (z beside +-i).
inline double squaresplusone(double a, double b, double one) {
    double aa, at, bb, bt, sum, e1, total, e2;
    exactsquare(a, aa, at);
    exactsquare(b, bb, bt);
    exactsum(aa, -bb, sum, e1);
    exactsum(sum, one, total, e2);
    return total + (((e1 + e2) + at) - bt);
}

// z z + one and one - z z (one being 1 or -1).
inline complex_number squareplus(double a, double b, double one) {
    return {squaresplusone(a, b, one), a * b + b * a};
}
inline complex_number oneminussquare(double a, double b) { return {squaresplusone(b, a, 1.0), -(a * b + b * a)}; }

// sqrt(z z + one), or sqrt(one - z z) when negated. Where a square of the
// parts overflows, z is first scaled by a power of two (the root scales back
// by its square root, exactly), so that a large z keeps its value; one beside
// such a square is lost anyway.
inline complex_number rootofsquare(double a, double b, double one, bool negated) {
    const complex_number plain = negated ? oneminussquare(a, b) : squareplus(a, b, one);
    if (std::isfinite(plain.real) && std::isfinite(plain.imaginary)) [[likely]]
        return root(plain);
    if (!std::isfinite(a) || !std::isfinite(b)) return root(plain);  // IEEE decides
    const int exponent = std::ilogb(std::max(std::fabs(a), std::fabs(b)));
    const double x = std::ldexp(a, -exponent), y = std::ldexp(b, -exponent);
    const double scaledone = std::ldexp(one, -2 * exponent);
    const complex_number square = {x * x - y * y, x * y + y * x};
    const complex_number r = negated ? root(scaledone - square.real, -square.imaginary)
                                     : root(square.real + scaledone, square.imaginary);
    complex_number result = {std::ldexp(r.real, exponent), std::ldexp(r.imaginary, exponent)};
    if (square.imaginary == 0.0 && a != 0.0 && b != 0.0) [[unlikely]] {
        // 2ab fell below the range when scaled: its sign still picks the
        // side of the cut, and the root's small part is |ab| over its large
        // one, formed without underflow from the larger of a and b.
        const bool below = (std::signbit(a) != std::signbit(b)) != negated;
        const double large = std::fmax(std::fabs(result.real), std::fabs(result.imaginary));
        const double small = (std::fmax(std::fabs(a), std::fabs(b)) / large) * std::fmin(std::fabs(a), std::fabs(b));
        if (result.real != 0.0) result.imaginary = below ? -small : small;
        else result = {small, below ? -large : large};
    }
    return result;
}

// The real sqrt(x x + one): |x| where the square overflows; below 2, x x - 1
// as (x - 1)(x + 1), whose x - 1 is exact, so that it keeps its digits
// beside |x| = 1.
inline double rootofsquare(double x, double one) {
    const double square = x * x;
    if (std::isinf(square) && std::isfinite(x)) [[unlikely]]
        return std::fabs(x);
    return std::sqrt(one < 0.0 && std::fabs(x) < 2.0 ? (x - 1.0) * (x + 1.0) : square + one);
}

// The real sqrt(1 - x x); above 1/2 as (1 - x)(1 + x), whose 1 - x is exact.
inline double rootofcomplement(double x) {
    return std::sqrt(std::fabs(x) > 0.5 ? (1.0 - x) * (1.0 + x) : 1.0 - x * x);
}

// tan(a + bi) far from the real axis. The quotient of sine and cosine loses
// its real part there, sin a cos a (cosh^2 b - sinh^2 b) over the squares,
// and beyond |b| about 355 its squares overflow; the value is
// 2 sin 2a e^(-2|b|) + i sign b, exact to the last place from |b| = 20 on
// (sin 2a as 2 sin a cos a where 2a overflows). Infinite parts keep what
// IEEE arithmetic gives the quotient.
inline bool farfromaxis(double a, double b) { return std::fabs(b) > 20.0 && std::isfinite(a) && std::isfinite(b); }

// tan(a + bi) nearer the real axis, as (sin a cos a + i sinh b cosh b) /
// (cos^2 a + sinh^2 b): the denominator adds two squares, and each part is
// one product over it, so that a part small beside the other (the real
// part far from a pole, the imaginary one beside the real axis) keeps its
// digits where the quotient of sine and cosine subtracts them away.
inline complex_number neartangent(double a, double b) {
    const double sa = std::sin(a), ca = std::cos(a), sb = std::sinh(b), cb = std::cosh(b);
    const double denominator = ca * ca + sb * sb;
    return {(sa * ca) / denominator, (sb * cb) / denominator};
}
inline complex_number fartangent(double a, double b) {
    const double twice = 2.0 * a;
    const double sine = std::isinf(twice) ? 2.0 * std::sin(a) * std::cos(a) : std::sin(twice);
    return {2.0 * sine * std::exp(-2.0 * std::fabs(b)), std::copysign(1.0, b)};
}

// The inverse sine (c3 = 1/6, c5 = 3/40) or hyperbolic sine (-1/6, 3/40) of
// a small z: its series z (1 + c3 z^2 + c5 z^4), exact to the last place
// while both parts are below 1e-3, where the roots of 1 +- z lose the half
// of a subnormal part.
inline complex_number besidezero(double a, double b, double c3, double c5, const complex_number& formula) {
    if (!(std::fabs(a) < 1e-3 && std::fabs(b) < 1e-3)) [[likely]]
        return formula;
    const complex_number w = {a * a - b * b, 2.0 * a * b};
    const complex_number p = {c3 + c5 * w.real, c5 * w.imaginary};
    const complex_number q = {1.0 + (w.real * p.real - w.imaginary * p.imaginary),
                              w.real * p.imaginary + w.imaginary * p.real};
    return {a * q.real - b * q.imaginary, a * q.imaginary + b * q.real};
}

// The logarithm of w where w times other is 1 (both halved, and the
// logarithm raised by log 2, where shift is log 2). Where w is small beside
// other (|w| below 1/16), the sum that made it has cancelled (z + sqrt(z z -
// 1) for a z of negative real part, say), and the logarithm is that of other
// negated: the same value without the lost digits. The angle pi of the
// negative real axis stays pi.
inline complex_number logofeither(const complex_number& w, const complex_number& other, double shift = 0.0) {
    if (!(magnitudeof(w.real, w.imaginary) < 0.0625 * magnitudeof(other.real, other.imaginary))) [[likely]] {
        const complex_number l = complexlog(w);
        return {l.real + shift, l.imaginary};
    }
    const complex_number l = complexlog(other);
    return {-(l.real + shift), l.imaginary == PI ? PI : 0.0 - l.imaginary};
}

// Halves of the parts beyond 2^1020, whose sums below could overflow.
inline double halvingof(double a, double b) { return std::fabs(a) > 0x1p1020 || std::fabs(b) > 0x1p1020 ? 0.5 : 1.0; }

// log(z + sqrt(z z + one)) for one = 1 or -1, on an axis: the inverse
// hyperbolic sine of an imaginary z and, before its sign rule, the inverse
// hyperbolic cosine of a real one. The product of z + s and s - z is 1,
// that of z + s and z - s is 1 too.
inline complex_number logplusroot(double a, double b, double one) {
    const complex_number s = rootofsquare(a, b, one, false);
    const double h = halvingof(a, b), shift = h == 1.0 ? 0.0 : LN2;
    const complex_number w = {s.real * h + a * h, s.imaginary * h + b * h};
    if (one > 0.0) return logofeither(w, complex_number{s.real * h - a * h, s.imaginary * h - b * h}, shift);
    return logofeither(w, complex_number{a * h - s.real * h, b * h - s.imaginary * h}, shift);
}

// -i log(sqrt(1 - z z) + iz), the inverse sine of a real z beyond 1; s + iz
// times s - iz is 1.
inline complex_number arcsineofroot(double a, double b) {
    const complex_number s = rootofsquare(a, b, 1.0, true);
    const double h = halvingof(a, b), shift = h == 1.0 ? 0.0 : LN2;
    return timesminusi(logofeither(complex_number{s.real * h - b * h, s.imaginary * h + a * h},
                                   complex_number{s.real * h + b * h, s.imaginary * h - a * h}, shift));
}

/* The inverse sine and hyperbolic cosine off their cuts' axes, in the forms
 * that keep every digit: near 0 and near +-1, where the logarithm of a sum
 * near 1 loses the small parts, and on both sides of a cut, which the sign of
 * the imaginary part, however small, chooses. With p and q the principal
 * roots of 1 - z and 1 + z,
 *     asin z = atan(Re z / Re(p q)) + i asinh(Im(conj(p) q)),
 * and with p and q those of z - 1 and z + 1,
 *     acosh z = asinh(Re(conj(p) q)) + 2i atan(Im p / Re q);
 * each sum there adds two terms of one sign. Beyond 2^28 both are log 2z
 * (acosh) and its odd extension (asinh) to the last place, from the scaled
 * logarithm, so that no product overflows. */

inline constexpr double LARGEINVERSE = 0x1p28;

inline bool largeinverse(double a, double b) {
    return std::fmax(std::fabs(a), std::fabs(b)) > LARGEINVERSE && std::isfinite(a) && std::isfinite(b);
}

inline complex_number arcsine(double a, double b) {
    if (largeinverse(a, b)) [[unlikely]] {
        // -i asinh(iz), asinh(w) = +-log(+-2w) by the sign of Re w = -b.
        const double magnitude = LN2 + logmagnitudeof(a, b);
        return b < 0.0 ? complex_number{std::atan2(a, -b), -magnitude} : complex_number{std::atan2(a, b), magnitude};
    }
    const complex_number p = root(1.0 - a, -b), q = root(1.0 + a, b);
    return {std::atan2(a, p.real * q.real - p.imaginary * q.imaginary),
            std::asinh(p.real * q.imaginary - p.imaginary * q.real)};
}

inline complex_number hyperbolicarccosine(double a, double b) {
    if (largeinverse(a, b)) [[unlikely]]
        return {LN2 + logmagnitudeof(a, b), std::atan2(b, a)};
    const complex_number p = root(a - 1.0, b), q = root(a + 1.0, b);
    return {std::asinh(p.real * q.real + p.imaginary * q.imaginary), 2.0 * std::atan2(p.imaginary, q.real)};
}

/* The inverse hyperbolic tangent off its axes, in the form that keeps every
 * digit where the logarithms of 1 + z and 1 - z cancel or lie beside 1:
 *     Re atanh z = log1p(4a / ((1 - a)^2 + b^2)) / 4,
 *     Im atanh z = atan2(2b, (1 - a)(1 + a) - b^2) / 2,
 * the sign of b choosing the side of a cut; next to the poles the difference
 * of the two scaled logarithms, and beyond 2^500 1/z + i pi/2 sign b, to the
 * last place. The inverse tangent is -i atanh(iz). */
inline complex_number hyperbolicarctangent(double a, double b) {
    if (std::fmax(std::fabs(a), std::fabs(b)) > 0x1p500 && std::isfinite(a) && std::isfinite(b)) [[unlikely]] {
        const double m = magnitudeof(a, b);
        return {(a / m) / m, std::copysign(PI / 2, b)};
    }
    // atanh(-z) = -atanh(z): the form holds its digits for a >= 0, where
    // 4a over the squares is not near -1.
    if (std::signbit(a)) {
        const complex_number r = hyperbolicarctangent(-a, -b);
        return {-r.real, -r.imaginary};
    }
    const double below = 1.0 - a, above = 1.0 + a;
    double square, squaretail;
    exactsquare(b, square, squaretail);
    const double near = below * below + square;
    double real;
    if (near < 0x1p-900) [[unlikely]]
        real = 0.5 * (logmagnitudeof(above, b) - logmagnitudeof(below, b));
    else
        real = 0.25 * std::log1p(4.0 * a / near);
    const double product = below * above, producttail = std::fma(below, above, -product);
    return {real, 0.5 * std::atan2(2.0 * b, (product - square) + (producttail - squaretail))};
}

// The sines and cosines of the parts times their hyperbolic partners of x.
// Where the hyperbolic function has overflowed, a sine that is exactly 0
// (of a part 0) keeps its product 0 (sin(0i1e20) is 0 + inf i), and any
// other factor is multiplied by e^|x| / 2 as four factors e^(|x|/4), so
// that a small one keeps a product in range (sinh(1000i1e-300) has the
// imaginary part 9.85e133).
inline double timeshyperbolic(double trigonometric, double hyperbolic, double x) {
    if (std::isinf(hyperbolic)) [[unlikely]] {
        if (trigonometric == 0.0) return trigonometric * std::copysign(1.0, hyperbolic);
        if (std::isfinite(x) && std::isfinite(trigonometric)) {
            const double quarter = std::exp(std::fabs(x) / 4.0);
            const double product = (((0.5 * trigonometric) * quarter) * quarter) * quarter * quarter;
            return std::copysign(1.0, hyperbolic) * product;
        }
    }
    return trigonometric * hyperbolic;
}
inline complex_number sine(double a, double b) {
    return {timeshyperbolic(std::sin(a), std::cosh(b), b), timeshyperbolic(std::cos(a), std::sinh(b), b)};
}
inline complex_number cosine(double a, double b) {
    return {timeshyperbolic(std::cos(a), std::cosh(b), b), -timeshyperbolic(std::sin(a), std::sinh(b), b)};
}
inline complex_number hyperbolicsine(double a, double b) {
    return {timeshyperbolic(std::cos(b), std::sinh(a), a), timeshyperbolic(std::sin(b), std::cosh(a), a)};
}
inline complex_number hyperboliccosine(double a, double b) {
    return {timeshyperbolic(std::cos(b), std::cosh(a), a), timeshyperbolic(std::sin(b), std::sinh(a), a)};
}

}  // namespace circularformulas

// The real function of selector S.
template <int S>
inline double circularreal(double x) {
    using namespace circularformulas;
    if constexpr (S == _ATANH) return std::atanh(x);
    else if constexpr (S == _ACOSH) return std::acosh(x);
    else if constexpr (S == _ASINH) return std::asinh(x);
    else if constexpr (S == _SQRTX2m1) return rootofsquare(x, -1.0);
    else if constexpr (S == _ATAN) return std::atan(x);
    else if constexpr (S == _ACOS) return std::acos(x);
    else if constexpr (S == _ASIN) return std::asin(x);
    else if constexpr (S == _SQRT1mX2) return rootofcomplement(x);
    else if constexpr (S == _SIN) return sineof(x);
    else if constexpr (S == _COS) return zeroed(std::cos(x));
    else if constexpr (S == _TAN) return std::tan(x);
    else if constexpr (S == _SQRTX2p1) return rootofsquare(x, 1.0);
    else if constexpr (S == _SINH) return std::sinh(x);
    else if constexpr (S == _COSH) return std::cosh(x);
    else {
        static_assert(S == _TANH, "a selector from -7 to 7");
        return std::tanh(x);
    }
}

// The complex function of selector S. On the axis of a cut (a zero
// imaginary part for -6, -2 and -1, a zero real part for -5) the values
// follow the formulas' own conventions there: the real functions where they
// have real or imaginary values, and beyond the cut's end the formulas
// themselves (acosh of -2 + 0i is 1.317 - pi i). Off the axis every value is
// the principal one, on the side the imaginary part's sign gives.
template <int S>
inline complex_number circularcomplex(const complex_number& z) {
    using namespace circularformulas;
    const double a = z.real, b = z.imaginary;
    if constexpr (S == _ATANH) {
        if (b == 0.0) {
            if (std::fabs(a) < 1.0) return {std::atanh(a), 0.0};
            // (log(1 + z) - log(1 - z)) / 2: the angle pi of a negative 1 - z
            // makes atanh of 2 + 0i 0.549 - pi/2 i.
            const complex_number up = complexlog(a + 1.0, b), down = complexlog(1.0 - a, -b);
            return {(up.real - down.real) * 0.5, (up.imaginary - down.imaginary) * 0.5};
        }
        if (a == 0.0) return {0.0, std::atan(b)};
        return hyperbolicarctangent(a, b);
    } else if constexpr (S == _ACOSH) {
        if (b == 0.0) {
            if (std::fabs(a) <= 1.0) return {0.0, std::acos(a)};
            return nonnegative(logplusroot(a, b, -1.0));
        }
        return hyperbolicarccosine(a, b);
    } else if constexpr (S == _ASINH) {
        if (a == 0.0) {
            if (std::fabs(b) <= 1.0) return {0.0, std::asin(b)};
            return logplusroot(a, b, 1.0);
        }
        if (b == 0.0) return {std::asinh(a), 0.0};
        // -i asin(iz) for the asinh of z
        const complex_number r = arcsine(-b, a);
        return besidezero(a, b, -1.0 / 6.0, 0.075, {r.imaginary, -r.real});
    } else if constexpr (S == _SQRTX2m1) {
        // sqrt(z - 1) sqrt(z + 1), the value of (z + 1) sqrt((z - 1) / (z + 1))
        // on every branch, without the quotient that has none beside -1; 0
        // at z = -1 itself.
        if (a + 1.0 == 0.0 && b == 0.0) return {0.0, 0.0};
        const complex_number plain = product(root(a - 1.0, b), root(a + 1.0, b));
        if (a == 0.0 || b == 0.0 || !std::isfinite(a) || !std::isfinite(b)) return plain;
        // Off the axes the product of the two roots is sqrt(z z - 1) or its
        // negation, whose root of the exactly formed z z - 1 keeps a part
        // that the product cancels (sqrt(z - 1) sqrt(z + 1) of -0.0047 -
        // 165i has the real part -0.0047); the larger part of the product
        // gives the sign.
        const complex_number r = rootofsquare(a, b, -1.0, false);
        const bool same = std::fabs(plain.real) >= std::fabs(plain.imaginary)
                              ? std::signbit(plain.real) == std::signbit(r.real)
                              : std::signbit(plain.imaginary) == std::signbit(r.imaginary);
        return same ? r : complex_number{-r.real, -r.imaginary};
    } else if constexpr (S == _ATAN) {
        if (b == 0.0) return {std::atan(a), -0.0};
        if (a == 0.0) {
            if (std::fabs(b) < 1.0) return {0.0, std::atanh(b)};
            // The poles +-i: 0 and the infinity of b's sign (the quotient
            // below is 0 / 0 at -i).
            if (std::fabs(b) == 1.0) return {0.0, std::copysign(HUGE_VAL, b)};
            // -i log sqrt((1 + i z) / (1 - i z)): pi/2 + atanh(1/b) i on
            // both sides of the cut. The real part is the angle of that
            // root; the imaginary part, the logarithm of its magnitude
            // 1 - 2/(b + 1) and less, is atanh(1/b) itself, which keeps
            // the 1e-160 of 0i1e160.
            const complex_number t = root(scaledquotient(complex_number{1.0 - b, a}, complex_number{b + 1.0, -a}));
            return {timesminusi(complexlog(t)).real, std::atanh(1.0 / b)};
        }
        const complex_number r = hyperbolicarctangent(-b, a);
        return {r.imaginary, -r.real};
    } else if constexpr (S == _ACOS) {
        if (b == 0.0) {
            if (std::fabs(a) <= 1.0) {
                const double angle = std::acos(a);
                return {angle, angle == 0.0 ? 0.0 : -0.0};
            }
            return nonnegative(timesminusi(logplusroot(a, b, -1.0)));
        }
        // acosh z is i acos z above the real axis and -i acos z below it.
        const complex_number r = hyperbolicarccosine(a, b);
        return b > 0.0 ? timesminusi(r) : timesi(r);
    } else if constexpr (S == _ASIN) {
        if (b == 0.0) {
            if (std::fabs(a) <= 1.0) return {std::asin(a), -0.0};
            return arcsineofroot(a, b);
        }
        return besidezero(a, b, 1.0 / 6.0, 0.075, arcsine(a, b));
    } else if constexpr (S == _SQRT1mX2) {
        return rootofsquare(a, b, 1.0, true);
    } else if constexpr (S == _SIN) {
        return sine(a, b);
    } else if constexpr (S == _COS) {
        return cosine(a, b);
    } else if constexpr (S == _TAN) {
        if (farfromaxis(a, b)) [[unlikely]]
            return fartangent(a, b);
        if (std::isfinite(a) && std::isfinite(b)) [[likely]]
            return neartangent(a, b);
        return quotient(sine(a, b), cosine(a, b));
    } else if constexpr (S == _SQRTX2p1) {
        return rootofsquare(a, b, 1.0, false);
    } else if constexpr (S == _SINH) {
        return hyperbolicsine(a, b);
    } else if constexpr (S == _COSH) {
        return hyperboliccosine(a, b);
    } else {
        static_assert(S == _TANH, "a selector from -7 to 7");
        // tanh(a + bi) is tan(b + ai) with its parts swapped.
        if (farfromaxis(b, a)) [[unlikely]] {
            const complex_number t = fartangent(b, a);
            return {t.imaginary, t.real};
        }
        if (std::isfinite(a) && std::isfinite(b)) [[likely]] {
            const complex_number t = neartangent(b, a);
            return {t.imaginary, t.real};
        }
        return quotient(hyperbolicsine(a, b), hyperboliccosine(a, b));
    }
}

// The result of selector S on a value cell of numeric type T: REAL for
// INTEGER and REAL, else the value's type with its first two components
// replaced. Every component is read before the caller writes anything.
template <int S, uint32_t T>
inline elementresult circularresult(const data& value) {
    elementresult v;
    v.qualified = numberqualifiers;
    if constexpr (T == INTEGER || T == REAL) {
        v.type = REAL;
        v.part[0] = circularreal<S>(numberof<T>(value));
    } else {
        v.type = T;
        if constexpr (T == COMPLEX) {
            std::memcpy(v.part, &value.Complex.number, sizeof(complex_number));
        } else if constexpr (T == QUATERNION) {
            std::memcpy(v.part, &value.Quaternion.number, sizeof(quaternion_number));
        } else {
            static_assert(T == OCTONION, "a numeric cell type");
            std::memcpy(v.part, &octonionof(value), sizeof(octonion));
        }
        const complex_number z = circularcomplex<S>(complex_number{v.part[0], v.part[1]});
        v.part[0] = z.real;
        v.part[1] = z.imaginary;
    }
    return v;
}

// The one step of every kernel: selector S on one value cell, written into
// out (an operand's cell when inplace, whose contents the result replaces).
template <int S, uint32_t T>
[[gnu::always_inline]] inline void circularstep(const data& value, data& out, bool inplace, uint32_t& has) {
    storeresult(out, circularresult<S, T>(value), inplace, has);
}

// Calls f with the selector as a compile-time constant; the selector is
// one of -7 ... 7.
template <class F>
inline void withselector(int32_t selector, F&& f) {
    switch (selector) {
    case _ATANH: return f(std::integral_constant<int, _ATANH>{});
    case _ACOSH: return f(std::integral_constant<int, _ACOSH>{});
    case _ASINH: return f(std::integral_constant<int, _ASINH>{});
    case _SQRTX2m1: return f(std::integral_constant<int, _SQRTX2m1>{});
    case _ATAN: return f(std::integral_constant<int, _ATAN>{});
    case _ACOS: return f(std::integral_constant<int, _ACOS>{});
    case _ASIN: return f(std::integral_constant<int, _ASIN>{});
    case _SQRT1mX2: return f(std::integral_constant<int, _SQRT1mX2>{});
    case _SIN: return f(std::integral_constant<int, _SIN>{});
    case _COS: return f(std::integral_constant<int, _COS>{});
    case _TAN: return f(std::integral_constant<int, _TAN>{});
    case _SQRTX2p1: return f(std::integral_constant<int, _SQRTX2p1>{});
    case _SINH: return f(std::integral_constant<int, _SINH>{});
    case _COSH: return f(std::integral_constant<int, _COSH>{});
    default: return f(std::integral_constant<int, _TANH>{});
    }
}

// Calls f with a numeric cell type as a compile-time constant; false for any
// other type.
template <class F>
inline bool withnumbertype(uint32_t type, F&& f) {
    switch (type) {
    case INTEGER: f(std::integral_constant<uint32_t, INTEGER>{}); return true;
    case REAL: f(std::integral_constant<uint32_t, REAL>{}); return true;
    case COMPLEX: f(std::integral_constant<uint32_t, COMPLEX>{}); return true;
    case QUATERNION: f(std::integral_constant<uint32_t, QUATERNION>{}); return true;
    case OCTONION: f(std::integral_constant<uint32_t, OCTONION>{}); return true;
    default: return false;
    }
}

#endif
