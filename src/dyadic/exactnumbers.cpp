// exactnumbers.cpp: big integers over a common power of two, and what the
// element rules build of them (exactnumbers.h).

#include "dyadic/exactnumbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using u128 = unsigned __int128;

/* Magnitudes: limb arrays, least significant first. */

void trim(bignum& n) {
    while (n.size > 0 && n.limb[n.size - 1] == 0) --n.size;
    if (n.size == 0) n.negative = false;
}

int comparemagnitudes(const bignum& a, const bignum& b) {
    if (a.size != b.size) return a.size < b.size ? -1 : 1;
    for (int k = a.size - 1; k >= 0; --k)
        if (a.limb[k] != b.limb[k]) return a.limb[k] < b.limb[k] ? -1 : 1;
    return 0;
}

bignum addmagnitudes(const bignum& a, const bignum& b) {
    const bignum& longer = a.size >= b.size ? a : b;
    const bignum& shorter = a.size >= b.size ? b : a;
    bignum sum;
    uint64_t carry = 0;
    for (int k = 0; k < longer.size; ++k) {
        const u128 s = u128(longer.limb[k]) + (k < shorter.size ? shorter.limb[k] : 0) + carry;
        sum.limb[k] = uint64_t(s);
        carry = uint64_t(s >> 64);
    }
    sum.size = longer.size;
    if (carry && sum.size < bignum::CAPACITY) sum.limb[sum.size++] = carry;
    return sum;
}

// a - b for |a| >= |b|.
bignum subtractmagnitudes(const bignum& a, const bignum& b) {
    bignum difference;
    uint64_t borrow = 0;
    for (int k = 0; k < a.size; ++k) {
        const uint64_t subtrahend = k < b.size ? b.limb[k] : 0;
        const u128 d = u128(a.limb[k]) - subtrahend - borrow;
        difference.limb[k] = uint64_t(d);
        borrow = uint64_t(d >> 64) ? 1 : 0;
    }
    difference.size = a.size;
    trim(difference);
    return difference;
}

bignum negated(bignum n) {
    if (n.size > 0) n.negative = !n.negative;
    return n;
}

// Magnitude division: q = |a| / |b| and r = |a| mod |b|, for b not zero
// (long division on 64-bit limbs with a normalised divisor).
void dividemagnitudes(const bignum& a, const bignum& b, bignum& q, bignum& r) {
    q = bignum{};
    r = bignum{};
    if (comparemagnitudes(a, b) < 0) {
        r = a;
        r.negative = false;
        return;
    }
    if (b.size == 1) {
        const uint64_t divisor = b.limb[0];
        u128 remainder = 0;
        for (int k = a.size - 1; k >= 0; --k) {
            const u128 current = (remainder << 64) | a.limb[k];
            q.limb[k] = uint64_t(current / divisor);
            remainder = current % divisor;
        }
        q.size = a.size;
        trim(q);
        r.limb[0] = uint64_t(remainder);
        r.size = 1;
        trim(r);
        return;
    }
    // Normalise so that the divisor's top limb has its top bit set.
    const int shift = __builtin_clzll(b.limb[b.size - 1]);
    uint64_t u[bignum::CAPACITY + 1], v[bignum::CAPACITY];
    const int n = b.size, m = a.size - b.size;
    for (int k = n - 1; k > 0; --k)
        v[k] = shift ? (b.limb[k] << shift) | (b.limb[k - 1] >> (64 - shift)) : b.limb[k];
    v[0] = b.limb[0] << shift;
    u[a.size] = shift ? a.limb[a.size - 1] >> (64 - shift) : 0;
    for (int k = a.size - 1; k > 0; --k)
        u[k] = shift ? (a.limb[k] << shift) | (a.limb[k - 1] >> (64 - shift)) : a.limb[k];
    u[0] = a.limb[0] << shift;
    for (int j = m; j >= 0; --j) {
        const u128 top = (u128(u[j + n]) << 64) | u[j + n - 1];
        u128 qhat = top / v[n - 1], rhat = top % v[n - 1];
        while (qhat >> 64 || qhat * v[n - 2] > ((rhat << 64) | u[j + n - 2])) {
            --qhat;
            rhat += v[n - 1];
            if (rhat >> 64) break;
        }
        // u[j .. j+n] -= qhat * v
        uint64_t borrow = 0, carry = 0;
        for (int k = 0; k < n; ++k) {
            const u128 product = qhat * v[k] + carry;
            carry = uint64_t(product >> 64);
            const u128 d = u128(u[j + k]) - uint64_t(product) - borrow;
            u[j + k] = uint64_t(d);
            borrow = uint64_t(d >> 64) ? 1 : 0;
        }
        const u128 d = u128(u[j + n]) - carry - borrow;
        u[j + n] = uint64_t(d);
        if (uint64_t(d >> 64)) {
            // qhat was one too large: add the divisor back.
            --qhat;
            uint64_t c = 0;
            for (int k = 0; k < n; ++k) {
                const u128 s = u128(u[j + k]) + v[k] + c;
                u[j + k] = uint64_t(s);
                c = uint64_t(s >> 64);
            }
            u[j + n] += c;
        }
        q.limb[j] = uint64_t(qhat);
    }
    q.size = m + 1;
    trim(q);
    for (int k = 0; k < n; ++k)
        r.limb[k] = shift ? (u[k] >> shift) | (u[k + 1] << (64 - shift)) : u[k];
    r.size = n;
    trim(r);
}

}  // namespace

/* Big integers. */

int bignum::bitlength() const { return size == 0 ? 0 : 64 * size - __builtin_clzll(limb[size - 1]); }

int lowestbit(double x) {
    int exponent;
    const double mantissa = std::frexp(std::fabs(x), &exponent);  // x = mantissa * 2^exponent
    const uint64_t bits = uint64_t(std::ldexp(mantissa, 53));
    return exponent - 53 + __builtin_ctzll(bits);
}

bignum bigof(double x, int scale) {
    bignum n;
    if (x == 0.0) return n;
    int exponent;
    const double mantissa = std::frexp(std::fabs(x), &exponent);
    n.limb[0] = uint64_t(std::ldexp(mantissa, 53));
    n.size = 1;
    n.negative = x < 0.0;
    return shifted(n, exponent - 53 - scale);
}

double doubleof(const bignum& n, int scale) {
    if (n.iszero()) return 0.0;
    const int length = n.bitlength();
    // The bits kept: 53, fewer where the value is subnormal.
    int low = length - 53;
    const int subnormalfloor = -1074 - scale;
    if (low < subnormalfloor) low = subnormalfloor;
    if (low <= 0) return (n.negative ? -1.0 : 1.0) * std::ldexp(double(n.limb[0]), scale);
    if (scale + length > 1100) return n.negative ? -HUGE_VAL : HUGE_VAL;
    // kept = n >> low, rounded to nearest, ties to even.
    bignum magnitude = n;
    magnitude.negative = false;
    const bignum kept = shifted(magnitude, -low);
    uint64_t value = kept.size ? kept.limb[0] : 0;
    const int halfbit = low - 1;
    const bool half = (magnitude.limb[halfbit / 64] >> (halfbit % 64)) & 1;
    bool below = false;
    for (int k = 0; k < halfbit / 64 && !below; ++k) below = magnitude.limb[k] != 0;
    if (!below && halfbit % 64) below = (magnitude.limb[halfbit / 64] & ((uint64_t(1) << (halfbit % 64)) - 1)) != 0;
    if (half && (below || (value & 1))) ++value;
    const double result = std::ldexp(double(value), low + scale);
    return n.negative ? -result : result;
}

bignum operator+(const bignum& a, const bignum& b) {
    if (a.negative == b.negative) {
        bignum sum = addmagnitudes(a, b);
        sum.negative = a.negative;
        trim(sum);
        return sum;
    }
    if (comparemagnitudes(a, b) >= 0) {
        bignum difference = subtractmagnitudes(a, b);
        difference.negative = difference.size ? a.negative : false;
        return difference;
    }
    bignum difference = subtractmagnitudes(b, a);
    difference.negative = difference.size ? b.negative : false;
    return difference;
}

bignum operator-(const bignum& a, const bignum& b) { return a + negated(b); }

bignum operator*(const bignum& a, const bignum& b) {
    bignum product;
    if (a.iszero() || b.iszero()) return product;
    const int size = std::min(a.size + b.size, int(bignum::CAPACITY));
    std::memset(product.limb, 0, sizeof(uint64_t) * size);
    for (int i = 0; i < a.size; ++i) {
        uint64_t carry = 0;
        for (int j = 0; j < b.size && i + j < bignum::CAPACITY; ++j) {
            const u128 t = u128(a.limb[i]) * b.limb[j] + product.limb[i + j] + carry;
            product.limb[i + j] = uint64_t(t);
            carry = uint64_t(t >> 64);
        }
        if (i + b.size < bignum::CAPACITY) product.limb[i + b.size] = carry;
    }
    product.size = size;
    product.negative = a.negative != b.negative;
    trim(product);
    return product;
}

bignum shifted(const bignum& a, int bits) {
    bignum result;
    if (a.iszero()) return result;
    result.negative = a.negative;
    if (bits >= 0) {
        const int limbs = bits / 64, within = bits % 64;
        const int size = std::min(a.size + limbs + 1, int(bignum::CAPACITY));
        std::memset(result.limb, 0, sizeof(uint64_t) * size);
        for (int k = 0; k < a.size && k + limbs < size; ++k) {
            result.limb[k + limbs] |= a.limb[k] << within;
            if (within && k + limbs + 1 < size) result.limb[k + limbs + 1] |= a.limb[k] >> (64 - within);
        }
        result.size = size;
    } else {
        const int limbs = (-bits) / 64, within = (-bits) % 64;
        if (limbs >= a.size) return bignum{};
        result.size = a.size - limbs;
        for (int k = 0; k < result.size; ++k) {
            uint64_t v = a.limb[k + limbs] >> within;
            if (within && k + limbs + 1 < a.size) v |= a.limb[k + limbs + 1] << (64 - within);
            result.limb[k] = v;
        }
    }
    trim(result);
    return result;
}

int compare(const bignum& a, const bignum& b) {
    if (a.negative != b.negative) return a.negative ? -1 : 1;
    const int c = comparemagnitudes(a, b);
    return a.negative ? -c : c;
}

void floordivision(const bignum& a, const bignum& b, bignum& q, bignum& r) {
    dividemagnitudes(a, b, q, r);
    if (a.negative) {
        q.negative = q.size > 0;
        if (!r.iszero()) {
            bignum one;
            one.limb[0] = 1;
            one.size = 1;
            q = q - one;
            r = subtractmagnitudes(b, r);
        }
    }
}

/* The complex residue. */

namespace {

using i128 = __int128;

// floor(a / b) for b > 0, from the double quotient corrected by exact
// products where the quotient is small enough for the double to be within
// a few units of it.
inline i128 floorquotient(i128 a, i128 b) {
    const double estimate = std::floor(double(a) / double(b));
    if (!(std::fabs(estimate) < 0x1p50)) [[unlikely]] {
        const i128 q = a / b;
        return (q * b != a && a < 0) ? q - 1 : q;
    }
    i128 q = i128(estimate);
    while (q * b > a) --q;
    while ((q + 1) * b <= a) ++q;
    return q;
}

// A finite double as sign, 53-bit integer and the exponent of its unit.
struct dyadic {
    int64_t integer;
    int exponent;
};

inline dyadic dyadicof(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const int biased = int((bits >> 52) & 0x7FF);
    uint64_t mantissa = bits & ((uint64_t(1) << 52) - 1);
    if (biased != 0) mantissa |= uint64_t(1) << 52;
    const int64_t integer = (bits >> 63) ? -int64_t(mantissa) : int64_t(mantissa);
    return {integer, biased == 0 ? -1074 : biased - 1075};
}

// The residue of parts that are integers below 2^60 times 2^scale, scale
// not below the normal range: every product and sum of them fits in 128
// bits, so __int128 arithmetic is exact, and the result is rounded once.
complex_number smallresidue(const dyadic* parts, int scale, bool realx) {
    i128 v[4];
    for (int k = 0; k < 4; ++k) {
        const int shift = parts[k].exponent - scale;  // a right shift drops only zero bits
        const i128 integer = parts[k].integer;
        v[k] = integer == 0 ? 0 : shift >= 0 ? integer * (i128(1) << shift) : integer / (i128(1) << -shift);
    }
    const i128 Xr = v[0], Xi = v[1], Mr = v[2], Mi = v[3];
    const i128 norm = Mr * Mr + Mi * Mi, qr = Xr * Mr + Xi * Mi, qi = Xi * Mr - Xr * Mi;
    i128 flr = floorquotient(qr, norm), fli = floorquotient(qi, norm);
    const i128 remr = qr - flr * norm, remi = qi - fli * norm;
    if (remr + remi >= norm) {
        if (remr >= remi) ++flr;
        else ++fli;
    }
    const i128 real = Xr - (Mr * flr - Mi * fli), imaginary = Xi - (Mr * fli + Mi * flr);
    double im = std::ldexp(double(imaginary), scale);
    if (im == 0.0) im = realx ? -0.0 : 0.0;
    return {std::ldexp(double(real), scale), im};
}

}  // namespace

complex_number exactcomplexresidue(double xr, double xi, double mr, double mi, bool realx) {
    // The small case first: the parts' integers and units, the lowest set
    // bit and the highest over all four.
    const dyadic parts[4] = {dyadicof(xr), dyadicof(xi), dyadicof(mr), dyadicof(mi)};
    int low = 1 << 20, high = -(1 << 20);
    for (const dyadic& part : parts)
        if (part.integer != 0) {
            const uint64_t magnitude = part.integer < 0 ? uint64_t(-part.integer) : uint64_t(part.integer);
            low = std::min(low, part.exponent + __builtin_ctzll(magnitude));
            high = std::max(high, part.exponent + 63 - __builtin_clzll(magnitude));
        }
    if (high - low < 60 && low >= -1022) [[likely]] return smallresidue(parts, low, realx);
    int scale = low;
    const bignum Xr = bigof(xr, scale), Xi = bigof(xi, scale), Mr = bigof(mr, scale), Mi = bigof(mi, scale);
    // q = x conj(m) / |m|^2: floors and fractions of its two parts.
    const bignum norm = Mr * Mr + Mi * Mi;
    bignum flr, remr, fli, remi;
    floordivision(Xr * Mr + Xi * Mi, norm, flr, remr);
    floordivision(Xi * Mr - Xr * Mi, norm, fli, remi);
    if (compare(remr + remi, norm) >= 0) {
        bignum one;
        one.limb[0] = 1;
        one.size = 1;
        if (compare(remr, remi) >= 0) flr = flr + one;
        else fli = fli + one;
    }
    const bignum real = Xr - (Mr * flr - Mi * fli), imaginary = Xi - (Mr * fli + Mi * flr);
    double im = doubleof(imaginary, scale);
    if (im == 0.0) im = realx ? -0.0 : 0.0;
    return {doubleof(real, scale), im};
}

/* The difference of two magnitudes. */

namespace {

// n * 2^scale as mantissa * 2^exponent, the mantissa in [0.5, 1).
double splitof(const bignum& n, int scale, int& exponent) {
    const int length = n.bitlength();
    exponent = length + scale;
    return doubleof(n, -length);
}

// The square root of n * 2^scale as root * 2^exponent.
double rootof(const bignum& n, int scale, int& exponent) {
    int e;
    double mantissa = splitof(n, scale, e);
    if (e % 2 != 0) {
        mantissa *= 2.0;
        --e;
    }
    exponent = e / 2;
    return std::sqrt(mantissa);
}

}  // namespace

double magnitudedifference(const double* x, int n, const double* y, int m) {
    int scale = 1 << 20;
    for (int k = 0; k < n; ++k)
        if (x[k] != 0.0) scale = std::min(scale, lowestbit(x[k]));
    for (int k = 0; k < m; ++k)
        if (y[k] != 0.0) scale = std::min(scale, lowestbit(y[k]));
    bignum sx, sy;
    for (int k = 0; k < n; ++k) {
        const bignum part = bigof(x[k], scale);
        sx = sx + part * part;
    }
    for (int k = 0; k < m; ++k) {
        const bignum part = bigof(y[k], scale);
        sy = sy + part * part;
    }
    const bignum difference = sy - sx;
    if (difference.iszero()) return 0.0;
    // |y| - |x| = (|y|^2 - |x|^2) / (|y| + |x|), the sum taken in units of
    // the larger magnitude's power of two.
    int ex = 0, ey = 0, ed = 0;
    const double rx = sx.iszero() ? 0.0 : rootof(sx, 2 * scale, ex);
    const double ry = sy.iszero() ? 0.0 : rootof(sy, 2 * scale, ey);
    const int top = std::max(sx.iszero() ? ey : ex, sy.iszero() ? ex : ey);
    const double sum = std::ldexp(rx, ex - top) + std::ldexp(ry, ey - top);
    bignum magnitude = difference;
    magnitude.negative = false;
    const double mantissa = splitof(magnitude, 2 * scale, ed);
    // A difference below the range keeps its sign, as the least subnormal.
    double d = std::ldexp(mantissa / sum, ed - top);
    if (d == 0.0) d = std::numeric_limits<double>::denorm_min();
    return difference.negative ? -d : d;
}

/* Angles of huge powers: fixed point numbers of `bits` fraction bits. */

namespace {

bignum smallnumber(uint64_t n) {
    bignum b;
    if (n) {
        b.limb[0] = n;
        b.size = 1;
    }
    return b;
}

bignum quotient(const bignum& a, const bignum& b) {
    bignum q, r;
    floordivision(a, b, q, r);
    return q;
}

struct fixedpoint {
    int bits;  // fraction bits

    bignum one() const { return shifted(smallnumber(1), bits); }
    bignum times(const bignum& a, const bignum& b) const { return shifted(a * b, -bits); }
    bignum over(const bignum& a, const bignum& b) const { return quotient(shifted(a, bits), b); }

    // x + x^3/3 + x^5/5 + ... for a small x, until the terms vanish: atanh x,
    // or with alternating signs atan x.
    bignum oddpowers(const bignum& x, bool alternating) const {
        const bignum square = times(x, x);
        bignum sum = x, power = x;
        for (uint64_t k = 3;; k += 2) {
            power = times(power, square);
            const bignum term = quotient(power, smallnumber(k));
            if (term.iszero()) break;
            sum = (alternating && k % 4 == 3) ? sum - term : sum + term;
        }
        return sum;
    }

    // 2 atanh(s) = log((1 + s) / (1 - s)) for a small s.
    bignum twiceatanh(const bignum& s) const { return shifted(oddpowers(s, false), 1); }

    // log m for m (fixed) near 1, between 1/sqrt 2 and sqrt 2.
    bignum logarithm(const bignum& m) const { return twiceatanh(over(m - one(), m + one())); }

    bignum log2() const { return twiceatanh(quotient(one(), smallnumber(3))); }

    // atan(1 / n) for a whole n > 1.
    bignum arccotangent(uint64_t n) const {
        const bignum square = smallnumber(n * n);
        bignum power = quotient(one(), smallnumber(n)), sum = power;
        for (uint64_t k = 3;; k += 2) {
            power = quotient(power, square);
            const bignum term = quotient(power, smallnumber(k));
            if (term.iszero()) break;
            sum = (k % 4 == 3) ? sum - term : sum + term;
        }
        return sum;
    }

    bignum pi() const {
        return shifted(arccotangent(5), 4) - shifted(arccotangent(239), 2);
    }

    // atan t for t (fixed) in [0, 1].
    bignum arctangent(const bignum& t, const bignum& quarterpi) const {
        // Beyond tan(pi / 8), atan t = pi / 4 - atan((1 - t) / (1 + t)).
        const bool folded = compare(t, quotient(shifted(smallnumber(4142), bits), smallnumber(10000))) > 0;
        const bignum sum = oddpowers(folded ? over(one() - t, one() + t) : t, true);
        return folded ? quarterpi - sum : sum;
    }

    // log |x| + ... as mantissa and exponent of a positive n * 2^scale:
    // log(n 2^scale) with the mantissa brought near 1.
    bignum logof(const bignum& n, int scale, const bignum& ln2) const {
        // n 2^scale = m 2^e, m = n / 2^(length - 1) in [1, 2); above sqrt 2 halved.
        const int length = n.bitlength();
        int e = length - 1 + scale;
        bignum m = shifted(n, bits - (length - 1));
        const bignum rootoftwo = smallnumber(0x16A09E667F3BCC90ull);  // sqrt 2 * 2^60
        if (compare(shifted(m, 60 - bits), rootoftwo) > 0) {
            m = shifted(n, bits - length);
            ++e;
        }
        bignum exponent = smallnumber(uint64_t(e < 0 ? -e : e));
        if (e < 0) exponent.negative = true;
        return logarithm(m) + exponent * ln2;
    }
};

// The fraction bits of the sums at most: a product of two fixed numbers of
// these bits (the terms of the series, below 1) stays within a bignum, and
// so do the quotients of parts as far apart as 2^-1074 and 2^1023.
constexpr int MOSTBITS = 2200;

// The integer bits of the largest product, each value below 2^12.
int largestbits(const angleterm& first, const angleterm& second) {
    int largest = 0;
    for (const angleterm* term : {&first, &second})
        if (term->what != angleterm::kind::none && term->factor != 0.0)
            largest = std::max(largest, std::ilogb(term->factor) + 12);
    return largest;
}

// pi / 2 and log 2 at `bits` fraction bits, cut from the most bits any sum
// takes, made once. Every multiple of pi a sum holds is twice the one pi / 2,
// so that a sum that is a whole multiple of pi / 2 reduces to 0 exactly.
void constantsat(int bits, bignum& halfpi, bignum& ln2) {
    static const bignum mosthalfpi = shifted(fixedpoint{MOSTBITS}.pi(), -1), mostln2 = fixedpoint{MOSTBITS}.log2();
    halfpi = shifted(mosthalfpi, bits - MOSTBITS);
    ln2 = shifted(mostln2, bits - MOSTBITS);
}

// a b + c d at fixed.bits fraction bits, within 2^(largest - bits), largest
// as largestbits gives it. A logarithm whose factor lies far below the
// largest is taken to fewer bits, as many as keep its product within that
// error (its series costs in proportion to the bits); an angle, which may
// be a multiple of the one pi / 2 that the reduction divides by, always to
// all of them.
bignum angletotal(const angleterm& first, const angleterm& second, const fixedpoint& fixed, int largest) {
    bignum halfpi, ln2;
    constantsat(fixed.bits, halfpi, ln2);
    const bignum pi = shifted(halfpi, 1);
    bignum total;
    for (const angleterm* term : {&first, &second}) {
        if (term->what == angleterm::kind::none || term->factor == 0.0) continue;
        fixedpoint own = fixed;
        bignum value;
        if (term->what != angleterm::kind::angle) {
            own.bits = std::clamp(fixed.bits - largest + std::ilogb(term->factor) + 16, 64, fixed.bits);
            bignum ownhalfpi, ownln2;
            constantsat(own.bits, ownhalfpi, ownln2);
            if (term->what == angleterm::kind::logarithm) {
                const int scale = lowestbit(term->x);
                value = own.logof(bigof(term->x, scale), scale, ownln2);
            } else {
                int scale = 1 << 20;
                for (double part : {term->x, term->y})
                    if (part != 0.0) scale = std::min(scale, lowestbit(part));
                const bignum x = bigof(term->x, scale), y = bigof(term->y, scale);
                value = shifted(own.logof(x * x + y * y, 2 * scale, ownln2), -1);
            }
        } else {
            // atan2(y, x), with +pi on the negative real axis.
            int scale = 1 << 20;
            for (double part : {term->x, term->y})
                if (part != 0.0) scale = std::min(scale, lowestbit(part));
            bignum x = bigof(term->x, scale), y = bigof(term->y, scale);
            const bool left = x.negative, below = y.negative;
            x.negative = y.negative = false;
            const bool steep = compare(y, x) > 0;
            value = fixed.arctangent(steep ? fixed.over(x, y) : fixed.over(y, x), shifted(halfpi, -1));
            if (steep) value = halfpi - value;
            if (left) value = pi - value;
            if (below) value = negated(value);
        }
        const int factorscale = lowestbit(term->factor);
        bignum product = bigof(term->factor, factorscale) * value;   // at 2^(factorscale - own.bits)
        product = shifted(product, factorscale + fixed.bits - own.bits);  // at 2^-bits (a right shift truncates)
        total = total + product;
    }
    return total;
}

}  // namespace

double reducedangle(const angleterm& first, const angleterm& second) {
    // The precision: the integer bits of the largest product, and 80 more.
    const int largest = largestbits(first, second);
    const fixedpoint fixed{largest + 80};
    bignum halfpi, ln2;
    constantsat(fixed.bits, halfpi, ln2);
    // total - 2 pi round(total / 2 pi), in [-pi, pi).
    const bignum pi = shifted(halfpi, 1), turn = shifted(halfpi, 2);
    bignum turns, remainder;
    floordivision(angletotal(first, second, fixed, largest) + pi, turn, turns, remainder);
    return doubleof(remainder - pi, -fixed.bits);
}

quarterangle reducedquarter(const angleterm& first, const angleterm& second, int digits) {
    const int largest = largestbits(first, second);
    for (int bits = largest + 80;; bits = std::min(MOSTBITS, 2 * bits)) {
        const fixedpoint fixed{bits};
        bignum halfpi, ln2;
        constantsat(bits, halfpi, ln2);
        // total - (pi / 2) round(total / (pi / 2)), in [-pi / 4, pi / 4).
        const bignum quarterpi = shifted(halfpi, -1);
        bignum turns, remainder;
        floordivision(angletotal(first, second, fixed, largest) + quarterpi, halfpi, turns, remainder);
        remainder = remainder - quarterpi;
        // The digits asked for above the error of the sum, or as far as the
        // bits go.
        if (remainder.bitlength() < largest + 4 + digits && bits < MOSTBITS) continue;
        quarterangle result;
        const int turn = turns.size ? int(turns.limb[0] & 3) : 0;
        result.quadrant = turns.negative ? (4 - turn) & 3 : turn;
        if (remainder.iszero()) return result;
        int exponent = 0;
        bignum magnitude = remainder;
        magnitude.negative = false;
        const double mantissa = splitof(magnitude, -bits, exponent);
        if (exponent < -1000) {
            result.remainder = remainder.negative ? -mantissa : mantissa;
            result.scale = exponent;
        } else {
            result.remainder = doubleof(remainder, -bits);
        }
        return result;
    }
}
