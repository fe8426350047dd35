// circular.h: the element formulas of CIRCULAR.
//
// The selector (-7 ... 7, `circulars`) names one of fifteen functions. Each has
// a real form, for INTEGER and REAL values, and a complex form, for COMPLEX
// values and for the first two components of QUATERNION and OCTONION values.
// The complex forms are written out here rather than taken from <complex>:
// their branches on and near the real axis and their signed zeros are this
// system's own (a part negligible beside the other counts as none, and the
// inverse cosines keep a non-negative real part). Where a form loses its
// value (squares beyond the range of doubles, sums that cancel for large
// values, logarithms of 1 plus a small part, tangents far from their axis),
// an equal form that keeps it stands in, with the same branch.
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

// The logarithms are complexlog (math.h): the angle pi or 0 when the
// imaginary part is negligible.

// The principal square root, exact on the axes: a part negligible beside
// the other counts as none.
inline complex_number root(double x, double y) {
    if (negligiblebeside(y, x)) return x > 0.0 ? complex_number{std::sqrt(x), 0.0} : complex_number{0.0, std::sqrt(-x)};
    if (negligiblebeside(x, y)) {
        if (y > 0.0) {
            const double s = std::sqrt(y * 0.5);
            return {s, s};
        }
        const double s = std::sqrt(y * -0.5);
        return {s, -s};
    }
    const double magnitude = std::sqrt(magnitudeof(x, y));
    const double theta = std::atan2(y, x) * 0.5;
    return {zeroed(std::cos(theta)) * magnitude, sineof(theta) * magnitude};
}

inline complex_number root(const complex_number& z) { return root(z.real, z.imaginary); }

// -i times l.
inline complex_number timesminusi(const complex_number& l) { return {l.imaginary, -l.real}; }

// The inverse cosines keep a real part of at least 0, and a zero real part
// with a non-negative imaginary part.
inline complex_number nonnegative(complex_number r) {
    if (r.real < 0.0) return {-r.real, -r.imaginary};
    if (negligiblebeside(r.real, r.imaginary)) return {0.0, std::fabs(r.imaginary)};
    return r;
}

// z z - 1, z z + 1 and 1 - z z.
inline complex_number squareplus(double a, double b, double one) { return {a * a - b * b + one, a * b + b * a}; }
inline complex_number oneminussquare(double a, double b) { return {1.0 - (a * a - b * b), -(a * b + b * a)}; }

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
    return {std::ldexp(r.real, exponent), std::ldexp(r.imaginary, exponent)};
}

// The real sqrt(x x + one): |x| where the square overflows.
inline double rootofsquare(double x, double one) {
    const double square = x * x;
    if (std::isinf(square) && std::isfinite(x)) [[unlikely]]
        return std::fabs(x);
    return std::sqrt(square + one);
}

// tan(a + bi) far from the real axis. The quotient of sine and cosine loses
// its real part there, sin a cos a (cosh^2 b - sinh^2 b) over the squares,
// and beyond |b| about 355 its squares overflow; the value is
// 2 sin 2a e^(-2|b|) + i sign b, exact to the last place from |b| = 20 on.
// Infinite parts keep what IEEE arithmetic gives the quotient.
inline bool farfromaxis(double a, double b) { return std::fabs(b) > 20.0 && std::isfinite(a) && std::isfinite(b); }
inline complex_number fartangent(double a, double b) {
    return {2.0 * std::sin(2.0 * a) * std::exp(-2.0 * std::fabs(b)), std::copysign(1.0, b)};
}

// An odd inverse function (-7, -5, -3, -1) of a small z: its series
// z (1 + c3 z^2 + c5 z^4), exact to the last place while both parts are
// below 1e-3, where the formula's logarithm of 1 plus a small part loses
// that part's digits (all of them below 2^-53). A zero part keeps what the
// formula gives it, and its sign.
inline complex_number besidezero(double a, double b, double c3, double c5, const complex_number& formula) {
    if (!(std::fabs(a) < 1e-3 && std::fabs(b) < 1e-3)) [[likely]]
        return formula;
    const complex_number w = {a * a - b * b, 2.0 * a * b};
    const complex_number p = {c3 + c5 * w.real, c5 * w.imaginary};
    const complex_number q = {1.0 + (w.real * p.real - w.imaginary * p.imaginary),
                              w.real * p.imaginary + w.imaginary * p.real};
    return {a != 0.0 ? a * q.real - b * q.imaginary : formula.real,
            b != 0.0 ? a * q.imaginary + b * q.real : formula.imaginary};
}

// The logarithm of w where w times other is 1. Where w is small beside
// other (|w| below 1/4), the sum that made it has cancelled (z + sqrt(z z - 1)
// for a z of negative real part, say), and the logarithm is that of other
// negated: the same value without the lost digits. The angle pi of the
// negative real axis stays pi.
inline complex_number logofeither(const complex_number& w, const complex_number& other) {
    if (!(magnitudeof(w.real, w.imaginary) < 0.0625 * magnitudeof(other.real, other.imaginary))) [[likely]]
        return complexlog(w);
    const complex_number l = complexlog(other);
    return {-l.real, l.imaginary == PI ? PI : 0.0 - l.imaginary};
}

// log(z + sqrt(z z + one)) for one = 1 or -1: the inverse hyperbolic sine
// and, before its sign rule, cosine. The product of z + s and s - z is 1,
// that of z + s and z - s is 1 too.
inline complex_number logplusroot(double a, double b, double one) {
    const complex_number s = rootofsquare(a, b, one, false);
    const complex_number w = {s.real + a, s.imaginary + b};
    if (one > 0.0) return logofeither(w, complex_number{s.real - a, s.imaginary - b});
    return logofeither(w, complex_number{a - s.real, b - s.imaginary});
}

inline complex_number sine(double a, double b) { return {std::sin(a) * std::cosh(b), std::cos(a) * std::sinh(b)}; }
inline complex_number cosine(double a, double b) {
    return {std::cos(a) * std::cosh(b), -(std::sin(a) * std::sinh(b))};
}
inline complex_number hyperbolicsine(double a, double b) {
    return {std::sinh(a) * std::cos(b), std::cosh(a) * std::sin(b)};
}
inline complex_number hyperboliccosine(double a, double b) {
    return {std::cosh(a) * std::cos(b), std::sinh(a) * std::sin(b)};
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
    else if constexpr (S == _SQRT1mX2) return std::sqrt(1.0 - x * x);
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

// The complex function of selector S.
template <int S>
inline complex_number circularcomplex(const complex_number& z) {
    using namespace circularformulas;
    const double a = z.real, b = z.imaginary;
    if constexpr (S == _ATANH) {
        const complex_number up = complexlog(a + 1.0, b), down = complexlog(1.0 - a, -b);
        return besidezero(a, b, 1.0 / 3.0, 0.2, {(up.real - down.real) * 0.5, (up.imaginary - down.imaginary) * 0.5});
    } else if constexpr (S == _ACOSH) {
        return nonnegative(logplusroot(a, b, -1.0));
    } else if constexpr (S == _ASINH) {
        return besidezero(a, b, -1.0 / 6.0, 0.075, logplusroot(a, b, 1.0));
    } else if constexpr (S == _SQRTX2m1) {
        // (z + 1) sqrt((z - 1) / (z + 1)), which keeps the branch of z; 0 at
        // z = -1 itself, where the quotient has no value.
        const double up = a + 1.0;
        if (up == 0.0 && b == 0.0) return {0.0, 0.0};
        const complex_number s = root(scaledquotient(complex_number{a - 1.0, b}, complex_number{up, b}));
        return {up * s.real - b * s.imaginary, up * s.imaginary + b * s.real};
    } else if constexpr (S == _ATAN) {
        // -i log sqrt((1 + i z) / (1 - i z))
        const complex_number t = root(quotient(complex_number{1.0 - b, a}, complex_number{b + 1.0, -a}));
        return besidezero(a, b, -1.0 / 3.0, 0.2, timesminusi(complexlog(t)));
    } else if constexpr (S == _ACOS) {
        return nonnegative(timesminusi(logplusroot(a, b, -1.0)));
    } else if constexpr (S == _ASIN) {
        // -i log(sqrt(1 - z z) + i z)
        // s + iz times s - iz is 1.
        const complex_number s = rootofsquare(a, b, 1.0, true);
        return besidezero(a, b, 1.0 / 6.0, 0.075,
                          timesminusi(logofeither(complex_number{s.real - b, s.imaginary + a},
                                                  complex_number{s.real + b, s.imaginary - a})));
    } else if constexpr (S == _SQRT1mX2) {
        return rootofsquare(a, b, 1.0, true);
    } else if constexpr (S == _SIN) {
        return sine(a, b);
    } else if constexpr (S == _COS) {
        return cosine(a, b);
    } else if constexpr (S == _TAN) {
        if (farfromaxis(a, b)) [[unlikely]]
            return fartangent(a, b);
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
