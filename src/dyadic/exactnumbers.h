// exactnumbers.h: exact arithmetic on doubles, for the rare values whose
// result the plain double formulas get wrong.
//
// Every finite double is an integer times a power of two, so a few doubles
// taken over one common power of two are big integers (`bignum`), and sums,
// products and floors of them are exact. The element rules call these only
// where rounding decides the answer:
//   - the complex residue x - m * floor(x / m), whose floor and difference
//     must be those of the exact quotient (`exactcomplexresidue`);
//   - the difference of two magnitudes beside each other or beyond the range
//     of doubles (`magnitudedifference`);
//   - the angle of a power, the exponent times a logarithm or an angle: for
//     a huge exponent reduced modulo 2 pi to the precision it needs
//     (`reducedangle`), and beside a modulus beyond the range modulo pi / 2
//     to the digits of its distance from the nearest multiple
//     (`reducedquarter`).
// None of them allocates; each costs in proportion to the spread of the
// exponents of its operands, `reducedquarter` also to the nearness of its
// sum to a multiple of pi / 2.
#ifndef QUENTH_DYADIC_EXACTNUMBERS_H
#define QUENTH_DYADIC_EXACTNUMBERS_H

#include <cstdint>

#include "core/structures.h"

// A signed integer of up to 72 limbs of 64 bits, the magnitude least
// significant limb first, no leading zero limbs (zero has size 0).
struct bignum {
    static constexpr int CAPACITY = 72;
    uint64_t limb[CAPACITY];
    int size = 0;
    bool negative = false;

    // Only the limbs in use are set and copied.
    bignum() {}
    bignum(const bignum& other) : size(other.size), negative(other.negative) {
        for (int k = 0; k < size; ++k) limb[k] = other.limb[k];
    }
    bignum& operator=(const bignum& other) {
        size = other.size;
        negative = other.negative;
        for (int k = 0; k < size; ++k) limb[k] = other.limb[k];
        return *this;
    }

    bool iszero() const { return size == 0; }
    int bitlength() const;
};

// The double x (finite) as the integer x / 2^scale; every set bit of x must
// lie at or above 2^scale (see lowestbit).
bignum bigof(double x, int scale);
// The exponent of the lowest set bit of a finite nonzero x.
int lowestbit(double x);
// n * 2^scale rounded to the nearest double (ties to even), infinite beyond
// the range.
double doubleof(const bignum& n, int scale);

bignum operator+(const bignum& a, const bignum& b);
bignum operator-(const bignum& a, const bignum& b);
bignum operator*(const bignum& a, const bignum& b);
bignum shifted(const bignum& a, int bits);  // times 2^bits; a right shift truncates toward 0
int compare(const bignum& a, const bignum& b);
// q = floor(a / b) and r = a - q b, for b > 0 (so 0 <= r < b).
void floordivision(const bignum& a, const bignum& b, bignum& q, bignum& r);

// x - m * floor(x / m) for finite complex x and m, m not zero, with the
// complex floor that raises the part of the larger fraction when the two
// fractions add up to 1 or more, all of it exact and the parts rounded once.
// The imaginary part of a result that is exactly zero is -0.0 for a real x
// (realx, xi == 0), whose result is minus the product's, and +0.0 otherwise.
complex_number exactcomplexresidue(double xr, double xi, double mr, double mi, bool realx);

// |y| - |x| for the vectors x and y of n and m finite parts: the exact
// difference of the squared magnitudes over the sum of the two rounded
// roots, so within a few units in the last place even where the magnitudes
// cancel, its sign and its zero exact. Finite when it fits, also where the
// magnitudes themselves are beyond the range of doubles; a nonzero difference
// below the range keeps its sign as the least subnormal.
double magnitudedifference(const double* x, int n, const double* y, int m);

// (a * b + c * d) reduced modulo 2 pi into [-pi, pi], where a and c are
// doubles and b and d are given by a routine of this file: a natural
// logarithm of a positive double or an angle atan2(y, x) of two doubles.
struct angleterm {
    enum class kind : uint8_t { none, logarithm, halflogsquares, angle } what = kind::none;
    double factor = 0.0;   // the double that multiplies the term
    double x = 0.0, y = 0.0;  // logarithm: of x; halflogsquares: log |x + yi|; angle: atan2(y, x)
};
double reducedangle(const angleterm& first, const angleterm& second);

// The same sum as whole quarter turns and the rest: a b + c d = quadrant
// pi / 2 + remainder 2^scale, the quadrant 0 to 3 and the remainder within
// pi / 4 of 0, to `digits` bits or more however near the sum lies to a
// multiple of pi / 2 (the precision raised until it holds, as far as 2200
// fraction bits); a sum that is such a multiple, as u times the angle of a
// base on an axis for a whole u, has the remainder 0. scale is 0 but for a
// remainder below 2^-1000, then a mantissa in [0.5, 1) and its exponent.
struct quarterangle {
    int quadrant = 0;
    double remainder = 0.0;
    int scale = 0;
};
quarterangle reducedquarter(const angleterm& first, const angleterm& second, int digits = 60);

#endif
