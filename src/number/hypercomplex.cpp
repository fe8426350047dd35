// hypercomplex.cpp: the octonion products and quotients.
//
// All of them are one table: the eight terms of each component of the full
// product a * b, in the order in which they are summed. A product of
// operands of lower types forms exactly the terms whose two components both
// exist, in the same order; a quotient forms the terms of a * conj(b), which
// are the same terms with the sign of every one whose b factor is imaginary
// flipped, and divides each numerator by the sum of the squares of the
// divisor's own components.
#include "number/hypercomplex.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

enum unit : uint8_t { r, i, j, k, l, m, n, o };

struct term {
    int8_t sign;
    uint8_t left;   // component of a
    uint8_t right;  // component of b
};

// Row c: the terms of component c of a * b.
constexpr term octoniontable[8][8] = {
    {{+1, r, r}, {-1, i, i}, {-1, j, j}, {-1, k, k}, {-1, l, l}, {-1, m, m}, {-1, n, n}, {-1, o, o}},
    {{+1, r, i}, {+1, i, r}, {+1, j, k}, {-1, k, j}, {+1, l, m}, {-1, m, l}, {-1, n, o}, {+1, o, n}},
    {{+1, r, j}, {-1, i, k}, {+1, j, r}, {+1, k, i}, {+1, l, n}, {+1, m, o}, {-1, n, l}, {-1, o, m}},
    {{+1, r, k}, {+1, i, j}, {-1, j, i}, {+1, k, r}, {+1, l, o}, {-1, m, n}, {+1, n, m}, {-1, o, l}},
    {{+1, r, l}, {-1, i, m}, {-1, j, n}, {-1, k, o}, {+1, l, r}, {+1, m, i}, {+1, n, j}, {+1, o, k}},
    {{+1, r, m}, {+1, i, l}, {-1, j, o}, {+1, k, n}, {-1, l, i}, {+1, m, r}, {-1, n, k}, {+1, o, j}},
    {{+1, r, n}, {+1, i, o}, {+1, j, l}, {-1, k, m}, {-1, l, j}, {+1, m, k}, {+1, n, r}, {-1, o, i}},
    {{+1, r, o}, {-1, i, n}, {+1, j, m}, {+1, k, l}, {-1, l, k}, {-1, m, j}, {+1, n, i}, {+1, o, r}},
};

// The components of a record, real part first.
template <class Record>
struct parts {
    static constexpr int count = sizeof(Record) / sizeof(double);
    double x[count];
    explicit parts(const Record& record) { std::memcpy(x, &record, sizeof record); }
};

template <>
struct parts<double> {
    static constexpr int count = 1;
    double x[1];
    explicit parts(double s) : x{s} {}
};

// The numerators of a * b (Conjugated: of a * conj(b)) from the terms whose
// components both operands have. Left to right; a leading minus negates.
template <bool Conjugated, class Left, class Right>
octonion combine(const Left& left, const Right& right) {
    const parts<Left> a(left);
    const parts<Right> b(right);
    double x[8];
    for (int c = 0; c < 8; ++c) {
        bool started = false;
        double sum = 0.0;
        for (const term& t : octoniontable[c]) {
            if (t.left >= parts<Left>::count || t.right >= parts<Right>::count) continue;
            const bool minus = Conjugated && t.right != r ? t.sign > 0 : t.sign < 0;
            const double p = a.x[t.left] * b.x[t.right];
            if (!started) sum = minus ? -p : p;
            else sum = minus ? sum - p : sum + p;
            started = true;
        }
        x[c] = sum;
    }
    octonion result;
    std::memcpy(&result, x, sizeof result);
    return result;
}

// a / b: a * conj(b), each numerator divided by the divisor's squared norm.
template <class Left, class Right>
octonion divided(const Left& left, const Right& right) {
    octonion x = combine<true>(left, right);
    const parts<Right> b(right);
    double norm = b.x[0] * b.x[0];
    for (int c = 1; c < parts<Right>::count; ++c) norm = norm + b.x[c] * b.x[c];
    double q[8];
    std::memcpy(q, &x, sizeof q);
    for (double& numerator : q) numerator = numerator / norm;
    std::memcpy(&x, q, sizeof x);
    return x;
}

}  // namespace

// The terms of each component whose factors both operands have and are not
// zero, in the order of the table; each term a b becomes (a 2^(eb - E)) (b
// 2^-eb), eb the exponent of b and E that of the component's largest term,
// so that the products lie within [2^-1074, 4] and are exact (but for
// terms below 2^-1021 of the largest, whose low bits fall below the
// subnormals and move no rounded digit of a sum that the largest term
// bounds).
void exactcombination(const double* a, int na, const double* b, int nb, bool conjugated, double* mantissa,
                      int* exponent) {
    const int count = na > nb ? na : nb;
    for (int c = 0; c < count; ++c) {
        double left[8], right[8];
        int rightexponent[8], terms = 0, largest = INT_MIN;
        for (const term& t : octoniontable[c]) {
            if (t.left >= na || t.right >= nb || a[t.left] == 0.0 || b[t.right] == 0.0) continue;
            const bool minus = conjugated && t.right != r ? t.sign > 0 : t.sign < 0;
            left[terms] = minus ? -a[t.left] : a[t.left];
            right[terms] = b[t.right];
            rightexponent[terms] = std::ilogb(b[t.right]);
            largest = std::max(largest, std::ilogb(a[t.left]) + rightexponent[terms]);
            ++terms;
        }
        if (terms == 0) {
            mantissa[c] = 0.0;
            exponent[c] = 0;
            continue;
        }
        for (int k = 0; k < terms; ++k) {
            left[k] = std::ldexp(left[k], rightexponent[k] - largest);
            right[k] = std::ldexp(right[k], -rightexponent[k]);
        }
        mantissa[c] = exactdot(left, right, terms);
        exponent[c] = largest;
    }
}

// A real factor meets each component once: no sum to leave the range.
octonion product(double s, const octonion& b) { return combine<false>(s, b); }
octonion product(const octonion& a, double s) { return combine<false>(a, s); }
octonion product(const complex_number& a, const octonion& b) { return inrange(combine<false>(a, b), a, b); }
octonion product(const octonion& a, const complex_number& b) { return inrange(combine<false>(a, b), a, b); }
octonion product(const quaternion_number& a, const octonion& b) { return inrange(combine<false>(a, b), a, b); }
octonion product(const octonion& a, const quaternion_number& b) { return inrange(combine<false>(a, b), a, b); }
octonion product(const octonion& a, const octonion& b) { return inrange(combine<false>(a, b), a, b); }

octonion quotient(const octonion& a, double s) {
    double q[8];
    std::memcpy(q, &a, sizeof q);
    for (double& c : q) c = c / s;
    octonion x;
    std::memcpy(&x, q, sizeof x);
    return x;
}

octonion quotient(double s, const octonion& b) { return divided(s, b); }
octonion quotient(const complex_number& a, const octonion& b) { return divided(a, b); }
octonion quotient(const octonion& a, const complex_number& b) { return divided(a, b); }
octonion quotient(const quaternion_number& a, const octonion& b) { return divided(a, b); }
octonion quotient(const octonion& a, const quaternion_number& b) { return divided(a, b); }
octonion quotient(const octonion& a, const octonion& b) { return divided(a, b); }
