// hypercomplex.h: products and quotients of complex numbers, quaternions and
// octonions, as plain functions over the number records.
//
// The left operand is always the left factor or the dividend, the right one
// the right factor or the divisor: quaternion and octonion products do not
// commute (and octonion products do not associate), so the order is part of
// every function's meaning. A quotient is division on the right,
// a / b = a * conj(b) / |b|^2, the numerators divided one by one by the plain
// sum of squares of the divisor's components, with no reciprocal and no test
// of the norm. Only where that plain form overflows or underflows although
// the operands are finite does `scaledquotient` form it again: the exact
// numerators over the exact norm, each part rounded at its own exponent
// (`rescuedquotient`).
//
// An operand of a lower type takes part with the components it has: a term
// that would need a missing component is never formed. So a real times an
// octonion with an infinite component gives a NaN only in that component's
// place, where the same real as a complex number 2 + 0i would also spread NaNs
// through its i terms. Every component that is a sum of several products is
// summed from left to right in the order written here, each product rounded
// on its own; a leading term written with a minus is the negated product
// (but where the plain form leaves the range, below).
//
// Two forms of the quaternion product and quotient exist. `product` and
// `quotient` leave out every term holding a k component that compares equal
// to 0.0 (the form multiplication and division use, and the reductions'
// inline folds with them: against a zero k an infinite or NaN k of the other
// operand is never met); `fullproduct` and `fullquotient` always form all
// terms. For finite operands the two agree up to the sign of a zero.
//
// A product whose plain form leaves the range although its parts do not
// (a term or a partial sum overflows: 1e20i1e20 times 1.7e308i1.7e308 has
// the real part 0, which the plain form makes inf - inf) is formed again:
// where a part of the plain product is not finite and the operands are
// finite, every part is the exact sum of its terms, taken at the exponent of
// its largest term, rounded once and given that exponent back
// (`exactproduct`). So a part that overflows is the infinity of its sign
// and every other part keeps its value. The plain form costs one test of
// its parts.
//
// Every function reads all of its operands before it returns its result, so
// the caller may store the result over either operand.
#ifndef QUENTH_NUMBER_HYPERCOMPLEX_H
#define QUENTH_NUMBER_HYPERCOMPLEX_H

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/structures.h"
#include "number/arithmetics.h"
#include "number/math.h"

/* Records as their parts, real part first (a real is a record of one). */

template <class T>
constexpr int partcount = sizeof(T) / sizeof(double);

template <class T>
inline void readparts(const T& value, double* parts) {
    if constexpr (std::is_same_v<T, double>) parts[0] = value;
    else std::memcpy(parts, &value, sizeof value);
}

template <class T>
inline T recordof(const double* parts) {
    T value;
    if constexpr (std::is_same_v<T, double>) value = parts[0];
    else std::memcpy(&value, parts, sizeof value);
    return value;
}

template <class T>
inline T scaledby(const T& value, int exponent) {
    double parts[partcount<T>];
    readparts(value, parts);
    for (double& part : parts) part = std::ldexp(part, exponent);
    return recordof<T>(parts);
}

// Whether every part is finite, by one test: x - x is 0 for a finite x and
// NaN for an infinite or NaN one. The parts of complex numbers and
// quaternions are taken in pairs, as the vector unit holds them, so that the
// test of a product in a loop stays beside its arithmetic.
template <class T>
inline bool finiterecord(const T& value) {
    double parts[partcount<T>];
    readparts(value, parts);
    double zero = 0.0;
    for (double part : parts) zero += part - part;
    return zero == 0.0;
}
using doublepair = double __attribute__((vector_size(16)));
// A pair of differences x - x, each 0 or NaN: both 0 (a NaN equals nothing).
inline bool bothzero(doublepair zero) { return zero[0] == zero[1]; }
inline bool finitepair(doublepair parts) { return bothzero(parts - parts); }
inline bool finiterecord(const complex_number& z) { return finitepair(doublepair{z.real, z.imaginary}); }
inline bool finiterecord(const quaternion_number& q) {
    const doublepair low{q.real, q.i}, high{q.j, q.k};
    return bothzero((low - low) + (high - high));
}

// The exponent of the largest part, or INT_MIN when every part is zero;
// finite tells whether every part is finite (an infinite or NaN part leaves
// the exponent of the largest finite one, which nothing should scale by).
template <class T>
inline int largestexponent(const T& value, bool& finite) {
    double parts[partcount<T>];
    readparts(value, parts);
    double largest = 0.0;
    finite = true;
    for (double part : parts) {
        if (!std::isfinite(part)) finite = false;
        largest = std::fmax(largest, std::fabs(part));
    }
    return largest > 0.0 && std::isfinite(largest) ? std::ilogb(largest) : INT_MIN;
}

// The parts of a * b (conjugated: of a * conj(b)) for na and nb finite parts
// of a and b, into the larger count of parts: part c is mantissa[c] times
// 2^exponent[c], the exact sum of its terms (the products of the full
// octonion product that both operands have) taken at the exponent of its
// largest term and rounded once, so that neither a term beyond the range
// nor one far below it changes a digit (hypercomplex.cpp).
void exactcombination(const double* a, int na, const double* b, int nb, bool conjugated, double* mantissa,
                      int* exponent);

// The product of finite operands again, for a plain one with a part that
// is not finite: every part exactly, each with its own exponent, so that a
// part beyond the range is the infinity of its sign and every other keeps
// its value.
template <class X, class A, class B>
[[gnu::cold, gnu::noinline]] X exactproduct(A a, B b) {
    double pa[partcount<A>], pb[partcount<B>], px[partcount<X>];
    int exponent[partcount<X>];
    readparts(a, pa);
    readparts(b, pb);
    exactcombination(pa, partcount<A>, pb, partcount<B>, false, px, exponent);
    for (int c = 0; c < partcount<X>; ++c) px[c] = std::ldexp(px[c], exponent[c]);
    return recordof<X>(px);
}

// The plain product where its parts are finite or an operand is not (IEEE
// arithmetic decides infinite and NaN operands), else the exact one.
template <class X, class A, class B>
inline X inrange(const X& plain, const A& a, const B& b) {
    if (finiterecord(plain)) [[likely]]
        return plain;
    if (!finiterecord(a) || !finiterecord(b)) return plain;
    return exactproduct<X>(a, b);
}

/* Complex numbers and quaternions. */

// A real factor s scales every component, on either side.
inline complex_number product(double s, const complex_number& z) { return {s * z.real, s * z.imaginary}; }
inline complex_number product(const complex_number& z, double s) { return {z.real * s, z.imaginary * s}; }
inline quaternion_number product(double s, const quaternion_number& z) {
    return {s * z.real, s * z.i, s * z.j, s * z.k};
}
inline quaternion_number product(const quaternion_number& z, double s) {
    return {z.real * s, z.i * s, z.j * s, z.k * s};
}

// The plain forms of the products of two complex or quaternion factors.
struct plainproducts {
    static complex_number of(const complex_number& a, const complex_number& b) {
        return {a.real * b.real - a.imaginary * b.imaginary, a.real * b.imaginary + a.imaginary * b.real};
    }

    // The complex factor has no j or k, so no term of them is formed.
    static quaternion_number of(const complex_number& a, const quaternion_number& b) {
        const double ar = a.real, ai = a.imaginary;
        return {ar * b.real - ai * b.i, ar * b.i + ai * b.real, ar * b.j - ai * b.k, ar * b.k + ai * b.j};
    }

    static quaternion_number of(const quaternion_number& a, const complex_number& b) {
        const double br = b.real, bi = b.imaginary;
        return {a.real * br - a.i * bi, a.real * bi + a.i * br, a.j * br + a.k * bi, a.k * br - a.j * bi};
    }

    // Hamilton's product (i j = k, j k = i, k i = j, i i = j j = k k = -1),
    // all sixteen terms.
    static quaternion_number full(const quaternion_number& a, const quaternion_number& b) {
        const double ar = a.real, ai = a.i, aj = a.j, ak = a.k;
        const double br = b.real, bi = b.i, bj = b.j, bk = b.k;
        return {((ar * br - ai * bi) - aj * bj) - ak * bk, ((ar * bi + ai * br) + aj * bk) - ak * bj,
                ((ar * bj + aj * br) + ak * bi) - ai * bk, ((ar * bk + ak * br) + ai * bj) - aj * bi};
    }

    // Hamilton's product without the terms of a k that is 0.0 (-0.0
    // included; a NaN is not zero). The remaining terms keep the order of
    // the full form.
    static quaternion_number of(const quaternion_number& a, const quaternion_number& b) {
        const double ar = a.real, ai = a.i, aj = a.j, ak = a.k;
        const double br = b.real, bi = b.i, bj = b.j, bk = b.k;
        const bool leftzero = ak == 0.0, rightzero = bk == 0.0;
        if (leftzero && rightzero)
            return {(ar * br - ai * bi) - aj * bj, ar * bi + ai * br, ar * bj + aj * br, ai * bj - aj * bi};
        if (leftzero)
            return {(ar * br - ai * bi) - aj * bj, (ar * bi + ai * br) + aj * bk, (ar * bj + aj * br) - ai * bk,
                    (ar * bk + ai * bj) - aj * bi};
        if (rightzero)
            return {(ar * br - ai * bi) - aj * bj, (ar * bi + ai * br) - ak * bj, (ar * bj + aj * br) + ak * bi,
                    (ak * br + ai * bj) - aj * bi};
        return full(a, b);
    }

    template <bool Full, class A, class B>
    static auto form(const A& a, const B& b) {
        if constexpr (Full) return full(a, b);
        else return of(a, b);
    }
};

// The four parts of a complex number (the last two 0) or a quaternion, and
// the record again from them, named one by one: registers, not memory.
inline void fourparts(const complex_number& z, double& p0, double& p1, double& p2, double& p3) {
    p0 = z.real, p1 = z.imaginary, p2 = 0.0, p3 = 0.0;
}
inline void fourparts(const quaternion_number& q, double& p0, double& p1, double& p2, double& p3) {
    p0 = q.real, p1 = q.i, p2 = q.j, p3 = q.k;
}
template <class T>
inline T fromfourparts(double p0, double p1, double p2, double p3) {
    if constexpr (std::is_same_v<T, complex_number>) return {p0, p1};
    else return {p0, p1, p2, p3};
}

// Where the plain product has a part that is not finite: the plain one
// again for operands that are not finite, else the exact one, into parts.
// The operands come as eight doubles, which the calling convention passes
// in registers, and the result into an array of the caller's: the caller's
// loop around the plain form keeps its registers and holds the plain
// product in them, not in memory.
template <bool Full, class A, class B>
[[gnu::cold, gnu::noinline]] void rescuedproduct(double a0, double a1, double a2, double a3, double b0, double b1,
                                                 double b2, double b3, double* parts) {
    const A a = fromfourparts<A>(a0, a1, a2, a3);
    const B b = fromfourparts<B>(b0, b1, b2, b3);
    using X = decltype(plainproducts::form<Full>(a, b));
    const X x = !finiterecord(a) || !finiterecord(b) ? plainproducts::form<Full>(a, b) : exactproduct<X>(a, b);
    readparts(x, parts);
}

// The plain product, checked by one test of its parts; only the rare one
// that leaves the range goes to the cold path, which forms it again.
template <bool Full = false, class A, class B>
inline auto checkedproduct(const A& a, const B& b) {
    if constexpr (std::is_same_v<A, complex_number> && std::is_same_v<B, complex_number>) {
        // The products in pairs, as the vector unit forms them (the same
        // roundings as one by one), tested and stored as one pair.
        doublepair left, right;
        std::memcpy(&left, &a, sizeof left);
        std::memcpy(&right, &b, sizeof right);
        const doublepair first = __builtin_shufflevector(left, left, 0, 0) * right;
        const doublepair second =
            __builtin_shufflevector(left, left, 1, 1) * __builtin_shufflevector(right, right, 1, 0);
        const doublepair difference = first - second, sum = first + second;
        doublepair x = {difference[0], sum[1]};
        if (!finitepair(x)) [[unlikely]] {
            double parts[2];
            rescuedproduct<false, A, B>(a.real, a.imaginary, 0.0, 0.0, b.real, b.imaginary, 0.0, 0.0, parts);
            x = doublepair{parts[0], parts[1]};
        }
        return complex_number{x[0], x[1]};
    } else {
        const auto plain = plainproducts::form<Full>(a, b);
        if (finiterecord(plain)) [[likely]]
            return plain;
        double a0, a1, a2, a3, b0, b1, b2, b3, parts[4];
        fourparts(a, a0, a1, a2, a3);
        fourparts(b, b0, b1, b2, b3);
        rescuedproduct<Full, A, B>(a0, a1, a2, a3, b0, b1, b2, b3, parts);
        return recordof<std::remove_const_t<decltype(plain)>>(parts);
    }
}

inline complex_number product(const complex_number& a, const complex_number& b) { return checkedproduct(a, b); }
inline quaternion_number product(const complex_number& a, const quaternion_number& b) { return checkedproduct(a, b); }
inline quaternion_number product(const quaternion_number& a, const complex_number& b) { return checkedproduct(a, b); }
inline quaternion_number fullproduct(const quaternion_number& a, const quaternion_number& b) {
    return checkedproduct<true>(a, b);
}
inline quaternion_number product(const quaternion_number& a, const quaternion_number& b) {
    return checkedproduct(a, b);
}

// A real divisor divides every component directly.
inline complex_number quotient(const complex_number& a, double s) { return {a.real / s, a.imaginary / s}; }
inline quaternion_number quotient(const quaternion_number& a, double s) {
    return {a.real / s, a.i / s, a.j / s, a.k / s};
}

inline complex_number quotient(double s, const complex_number& b) {
    const double norm = b.real * b.real + b.imaginary * b.imaginary;
    return {(s * b.real) / norm, (-s * b.imaginary) / norm};
}

inline quaternion_number quotient(double s, const quaternion_number& b) {
    const double norm = ((b.real * b.real + b.i * b.i) + b.j * b.j) + b.k * b.k;
    return {(s * b.real) / norm, (-s * b.i) / norm, (-s * b.j) / norm, (-s * b.k) / norm};
}

inline complex_number quotient(const complex_number& a, const complex_number& b) {
    const double ar = a.real, ai = a.imaginary, br = b.real, bi = b.imaginary;
    const double norm = br * br + bi * bi;
    return {(ar * br + ai * bi) / norm, (ai * br - ar * bi) / norm};
}

inline quaternion_number quotient(const complex_number& a, const quaternion_number& b) {
    const double ar = a.real, ai = a.imaginary;
    const double br = b.real, bi = b.i, bj = b.j, bk = b.k;
    const double norm = ((br * br + bi * bi) + bj * bj) + bk * bk;
    const double xr = ar * br + ai * bi, xi = -ar * bi + ai * br;
    const double xj = -ar * bj + ai * bk, xk = -ar * bk - ai * bj;
    return {xr / norm, xi / norm, xj / norm, xk / norm};
}

inline quaternion_number quotient(const quaternion_number& a, const complex_number& b) {
    const double ar = a.real, ai = a.i, aj = a.j, ak = a.k;
    const double br = b.real, bi = b.imaginary;
    const double norm = br * br + bi * bi;
    const double xr = ar * br + ai * bi, xi = -ar * bi + ai * br;
    const double xj = aj * br - ak * bi, xk = ak * br + aj * bi;
    return {xr / norm, xi / norm, xj / norm, xk / norm};
}

// a * conj(b) / |b|^2 with every term formed.
inline quaternion_number fullquotient(const quaternion_number& a, const quaternion_number& b) {
    const double ar = a.real, ai = a.i, aj = a.j, ak = a.k;
    const double br = b.real, bi = b.i, bj = b.j, bk = b.k;
    const double norm = ((br * br + bi * bi) + bj * bj) + bk * bk;
    const double xr = ((ar * br + ai * bi) + aj * bj) + ak * bk;
    const double xi = ((-ar * bi + ai * br) - aj * bk) + ak * bj;
    const double xj = ((-ar * bj + aj * br) - ak * bi) + ai * bk;
    const double xk = ((-ar * bk + ak * br) - ai * bj) + aj * bi;
    return {xr / norm, xi / norm, xj / norm, xk / norm};
}

// The same without the terms of a k that is 0.0, in the numerators and in the
// norm alike; where the leading term goes the next one leads.
inline quaternion_number quotient(const quaternion_number& a, const quaternion_number& b) {
    const double ar = a.real, ai = a.i, aj = a.j, ak = a.k;
    const double br = b.real, bi = b.i, bj = b.j, bk = b.k;
    const bool leftzero = ak == 0.0, rightzero = bk == 0.0;
    if (!leftzero && !rightzero) return fullquotient(a, b);
    double norm, xr, xi, xj, xk;
    if (leftzero && rightzero) {
        norm = (br * br + bi * bi) + bj * bj;
        xr = (ar * br + ai * bi) + aj * bj;
        xi = -ar * bi + ai * br;
        xj = -ar * bj + aj * br;
        xk = -ai * bj + aj * bi;
    } else if (leftzero) {
        norm = ((br * br + bi * bi) + bj * bj) + bk * bk;
        xr = (ar * br + ai * bi) + aj * bj;
        xi = (-ar * bi + ai * br) - aj * bk;
        xj = (-ar * bj + aj * br) + ai * bk;
        xk = (-ar * bk - ai * bj) + aj * bi;
    } else {
        norm = (br * br + bi * bi) + bj * bj;
        xr = (ar * br + ai * bi) + aj * bj;
        xi = (-ar * bi + ai * br) + ak * bj;
        xj = (-ar * bj + aj * br) - ak * bi;
        xk = (ak * br - ai * bj) + aj * bi;
    }
    return {xr / norm, xi / norm, xj / norm, xk / norm};
}

/* Octonions: the Cayley-Dickson doubling of Hamilton's quaternions, units
 * r, i, j, k, l, m, n, o, with the unit triples u v = w of (i, j, k),
 * (i, l, m), (j, l, n), (k, l, o), (i, o, n), (j, m, o) and (k, n, m). Each
 * full product costs 64 multiplications and needs no temporary beyond the
 * result; they live out of line (hypercomplex.cpp). */

octonion product(double s, const octonion& b);
octonion product(const octonion& a, double s);
octonion product(const complex_number& a, const octonion& b);
octonion product(const octonion& a, const complex_number& b);
octonion product(const quaternion_number& a, const octonion& b);
octonion product(const octonion& a, const quaternion_number& b);
octonion product(const octonion& a, const octonion& b);

octonion quotient(const octonion& a, double s);     // each component divided by s
octonion quotient(double s, const octonion& b);
octonion quotient(const complex_number& a, const octonion& b);
octonion quotient(const octonion& a, const complex_number& b);
octonion quotient(const quaternion_number& a, const octonion& b);
octonion quotient(const octonion& a, const quaternion_number& b);
octonion quotient(const octonion& a, const octonion& b);

/* Bridges between element cells and the records, for element rules. */

// The value of a numeric cell of type Type as its record (a real for INTEGER
// and REAL, converted exactly from an INTEGER).
template <uint32_t Type>
inline auto numberof(const data& cell) {
    if constexpr (Type == INTEGER) return static_cast<double>(cell.Integer.number);
    else if constexpr (Type == REAL) return cell.Real.number;
    else if constexpr (Type == COMPLEX) return cell.Complex.number;
    else if constexpr (Type == QUATERNION) return cell.Quaternion.number;
    else {
        static_assert(Type == OCTONION, "a numeric cell type");
        return octonionof(cell);
    }
}

/* Quotients that the plain form loses: the divisor's sum of squares beyond
 * the range of normal doubles (1i1 / 1e200i1e200 would be 0, 1i1 / 1e-200i0
 * infinite, 0 / 1e-300i0 NaN), a numerator that overflows, or numerators
 * whose products fall below the normal range (1e-300i0 / 1e-20i0 would keep
 * only the digits of the subnormal 1e-320). Each numerator and the sum of
 * squares are then summed exactly at their own exponents (exactcombination)
 * and rounded once, divided, and the exponents restored part by part: a
 * numerator whose terms cancel far below the others keeps its value rather
 * than noise beyond the range. A zero dividend gives the signed zeros of
 * the plain form on the divisor scaled to magnitudes near 1. Every other
 * quotient is the plain one. */

// Below this the products of a numerator may have lost digits to underflow:
// a product that underflowed is then no longer below 2^-53 of it.
inline constexpr double SMALLESTNUMERATOR = 0x1p-969;

template <class X, class A, class B>
[[gnu::cold, gnu::noinline]] X rescuedquotient(const X& plain, const A& a, const B& b) {
    bool afinite, bfinite;
    const int ea = largestexponent(a, afinite), eb = largestexponent(b, bfinite);
    if (!afinite || !bfinite || eb == INT_MIN) return plain;  // IEEE decides
    if (ea == INT_MIN) return quotient(a, scaledby(b, -eb));  // a zero dividend: signed zeros
    double pa[partcount<A>], pb[partcount<B>], px[partcount<X>], norm[partcount<B>];
    int exponent[partcount<X>], normexponent[partcount<B>];
    readparts(a, pa);
    readparts(b, pb);
    exactcombination(pa, partcount<A>, pb, partcount<B>, true, px, exponent);
    exactcombination(pb, partcount<B>, pb, partcount<B>, true, norm, normexponent);  // b conj(b) = |b|^2
    for (int c = 0; c < partcount<X>; ++c) px[c] = std::ldexp(px[c] / norm[0], exponent[c] - normexponent[0]);
    return recordof<X>(px);
}

// The plain quotient of a by a divisor that is not real, or the rescued one
// where the plain form lost it.
template <class X, class A, class B>
inline X checkedquotient(const X& plain, const A& a, const B& b) {
    double parts[partcount<B>];
    readparts(b, parts);
    double norm = 0.0;
    for (double part : parts) norm += part * part;
    double result[partcount<X>];
    readparts(plain, result);
    bool overflowed = false;
    double largest = 0.0;
    for (double part : result) {
        overflowed |= !std::isfinite(part);
        largest = std::fmax(largest, std::fabs(part));
    }
    if ((norm >= DBL_MIN && norm <= DBL_MAX) && !overflowed && !(largest * norm < SMALLESTNUMERATOR)) [[likely]]
        return plain;
    return rescuedquotient(plain, a, b);
}

template <class A, class B>
inline auto scaledquotient(const A& a, const B& b) {
    if constexpr (std::is_same_v<B, double>) return quotient(a, b);  // a real divisor has no sum of squares
    else return checkedquotient(quotient(a, b), a, b);
}

// A hypercomplex result as an element rule returns it, with the qualifiers
// given: the parts in their order, the real part first (a complex number,
// a quaternion or an octonion is that many reals in a row).
template <typename Hypercomplex>
inline elementresult hypercomplexresult(const Hypercomplex& z, qualifiers qualified) {
    constexpr size_t parts = sizeof(Hypercomplex) / sizeof(double);
    static_assert(parts == 2 || parts == 4 || parts == 8, "a complex number, a quaternion or an octonion");
    elementresult v;
    v.type = parts == 2 ? COMPLEX : parts == 4 ? QUATERNION : OCTONION;
    v.qualified = qualified;
    std::memcpy(v.part, &z, sizeof z);
    return v;
}

#endif
