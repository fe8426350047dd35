// exactnumbers_test.cpp: the big integers over a common power of two, and
// the exact residue, magnitude difference and angle reduction made of them.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "dyadic/exactnumbers.h"

namespace {

bignum big(double x) { return bigof(x, 0); }

// Floor division against long division done by hand in doubles where they
// are exact, with every sign, and across several limbs.
TEST(ExactNumbers, FloorDivisionOfEverySign) {
    struct row {
        double a, b, q, r;
    } rows[] = {
        {7, 2, 3, 1}, {-7, 2, -4, 1}, {6, 3, 2, 0}, {-6, 3, -2, 0}, {0, 5, 0, 0}, {1, 3, 0, 1}, {-1, 3, -1, 2},
    };
    for (const row& r : rows) {
        bignum q, rem;
        floordivision(big(r.a), big(r.b), q, rem);
        EXPECT_EQ(doubleof(q, 0), r.q) << r.a << " / " << r.b;
        EXPECT_EQ(doubleof(rem, 0), r.r) << r.a << " / " << r.b;
    }
    // (2^200 + 5) = (2^100 + 1) (2^100 - 1) + 6: divisor and quotient of two limbs and more.
    const bignum one = big(1), twoto100 = shifted(one, 100);
    bignum q, rem;
    floordivision(shifted(one, 200) + big(5), twoto100 + one, q, rem);
    EXPECT_EQ(compare(q, twoto100 - one), 0);
    EXPECT_EQ(doubleof(rem, 0), 6.0);
    // A quotient digit that the first estimate puts one too high.
    const bignum divisor = shifted(big(0x7FFFFFFF), 64) + big(1);
    floordivision(divisor * big(12345) + big(7), divisor, q, rem);
    EXPECT_EQ(doubleof(q, 0), 12345.0);
    EXPECT_EQ(doubleof(rem, 0), 7.0);
}

// Rounding to the nearest double, ties to even, subnormal and beyond the range.
TEST(ExactNumbers, DoublesAreRoundedOnce) {
    const bignum twoto53 = shifted(big(1), 53);
    EXPECT_EQ(doubleof(twoto53 + big(1), 0), 9007199254740992.0);  // a tie: to even
    EXPECT_EQ(doubleof(twoto53 + big(3), 0), 9007199254740996.0);  // a tie: to even, upwards
    EXPECT_EQ(doubleof(shifted(twoto53 + big(1), 1) + big(1), 0), 18014398509481988.0);  // 2^54 + 3: above the tie
    EXPECT_EQ(doubleof(big(3), -1076), 5e-324);   // 0.75 of the least subnormal: up
    EXPECT_EQ(doubleof(big(1), -1075), 0.0);      // half of it: to even, 0
    EXPECT_EQ(doubleof(big(1), 1024), HUGE_VAL);
    EXPECT_EQ(doubleof(big(-3), 1), -6.0);
    for (double x : {1e-320, -1.5, 1e300, 0.1, -5e-324})
        EXPECT_EQ(doubleof(bigof(x, lowestbit(x)), lowestbit(x)), x);
}

TEST(ExactNumbers, ComplexResidue) {
    struct row {
        double xr, xi, mr, mi;
        bool realx;
        double rr, ri;
    } rows[] = {
        {5, 3, 2, 1, false, 1, 1},
        {1, 1, 0, 1, false, 0, 0},
        {3, 0, 1, 1, true, -1, -0.0},  // fractions 0.5 and 0.5: the real part raised
        {0.6, 0.6, 1, 0, false, -0.4, 0.6},
        {1, 0, -1e20, 0, true, -1e20, -0.0},
        {1e20, 0, 3, 0, false, 1, 0},
    };
    for (const row& r : rows) {
        const complex_number z = exactcomplexresidue(r.xr, r.xi, r.mr, r.mi, r.realx);
        EXPECT_EQ(z.real, r.rr) << r.xr << "i" << r.xi << " mod " << r.mr << "i" << r.mi;
        EXPECT_EQ(z.imaginary, r.ri);
        EXPECT_EQ(std::signbit(z.imaginary), std::signbit(r.ri));
    }
}

TEST(ExactNumbers, MagnitudeDifference) {
    const double x[2] = {1e300, 0}, y[2] = {1e160, -1e300};
    EXPECT_NEAR(magnitudedifference(x, 2, y, 2), 5e19, 5e19 * 1e-15);
    const double big[4] = {1.7e308, 1.7e308, 1.7e308, 1.7e308};
    EXPECT_EQ(magnitudedifference(big, 4, big, 4), 0.0);
    const double three[4] = {1.7e308, 1.7e308, 1.7e308, 0};
    EXPECT_NEAR(magnitudedifference(three, 4, big, 4), (2 - std::sqrt(3.0)) * 1.7e308, 1e293);
    // below the range, the sign stays
    const double one[1] = {1}, beside[2] = {1, 1e-320};
    EXPECT_EQ(magnitudedifference(one, 1, beside, 2), std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(magnitudedifference(beside, 2, one, 1), -std::numeric_limits<double>::denorm_min());
}

// Values from 4000-bit arithmetic.
TEST(ExactNumbers, AnglesReducedModuloTwoPi) {
    const angleterm none;
    struct row {
        angleterm first, second;
        double expected;
    } rows[] = {
        {{angleterm::kind::logarithm, 1e20, 1e20, 0}, none, -1.3356309054289643},
        {{angleterm::kind::logarithm, 1.7e308, 1e160, 0}, none, 0.72068102156038359},
        {{angleterm::kind::angle, 1e20, 0, 1}, none, 0.0},
        {{angleterm::kind::angle, 1.0, -1, 1e-20}, none, 3.1415926535897932},
        {{angleterm::kind::angle, 1e300, 3, -7}, none, -0.24476005284877279},
        {{angleterm::kind::halflogsquares, -1e300, 1e-300, 1e300}, none, -1.8028863676959691},
        {{angleterm::kind::halflogsquares, 1.0, 3, 4}, {angleterm::kind::angle, 1.0, -1, 0}, std::log(5.0) + M_PI - 2 * M_PI},
    };
    for (const row& r : rows) EXPECT_NEAR(reducedangle(r.first, r.second), r.expected, 1e-15);
}

// Quarter turns and the rest to its own digits, from 5000-bit arithmetic:
// 15 pi and 1.6e-299 (-30 times an angle of -pi / 2 + 1e-300, with a
// logarithm times -1e-300); whole multiples of pi / 2 with no rest at all;
// a rest far below the doubles, as its mantissa and exponent.
TEST(ExactNumbers, AnglesAsQuarterTurnsAndTheirRest) {
    const angleterm none;
    struct row {
        angleterm first, second;
        int quadrant;
        double remainder;
        int scale;
    } rows[] = {
        {{angleterm::kind::angle, -30, 1e-320, -1e-20}, {angleterm::kind::halflogsquares, -1e-300, 1e-320, -1e-20}, 2,
         1.6052035844400423081e-299, 0},
        {{angleterm::kind::angle, 3, -1, 0}, none, 2, 0.0, 0},
        {{angleterm::kind::angle, 1e20, 0, 1}, none, 0, 0.0, 0},
        {{angleterm::kind::angle, -7, 0, 1}, none, 1, 0.0, 0},
        {{angleterm::kind::angle, 2, 1e300, 1e-300}, none, 0, 0.89697710568301132244, -1992},
        {{angleterm::kind::halflogsquares, 1.0, 3, 4}, {angleterm::kind::angle, 1.0, -1, 0}, 3, 0.038641585639203755369,
         0},
    };
    for (const row& r : rows) {
        const quarterangle t = reducedquarter(r.first, r.second);
        EXPECT_EQ(t.quadrant, r.quadrant) << r.remainder;
        EXPECT_EQ(t.scale, r.scale) << r.remainder;
        EXPECT_NEAR(t.remainder, r.remainder, std::fabs(r.remainder) * 1e-15) << r.remainder;
    }
}

}  // namespace
