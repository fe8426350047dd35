// powers_test.cpp: power, logarithm and binomial on the dyadic engine.
//
// Values are built by hand on a small stack, left operand below right, and
// read back as the short texts of items.h: I5, R0.5 (17 digits), C(re,im),
// <v> a nested element, (a b) a vector. A NaN reads "nan" whatever its sign:
// no rule here promises one. Debug builds count the live blocks: every test
// ends with as many as it began with.
#include <cmath>
#include <complex>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/operationtable.h"
#include "core/structures.h"
#include "items.h"
#include "storage/references.h"

namespace {

using testitems::A;
using testitems::C;
using testitems::drop;
using testitems::dyadicfunction;
using testitems::I;
using testitems::item;
using testitems::N;
using testitems::O;
using testitems::Q;
using testitems::R;
using testitems::scalar;
using testitems::share;
using testitems::vec;
using testitems::withsubtype;

using namespace testitems::common;

class Powers : public testitems::DyadicStack {
public:
    Powers() { reading = testitems::unsignednan; }
    pointer tolerance() override { return scalar(withsubtype(R(1e-15), _LOGICAL_)); }

    // The REAL or COMPLEX value of op on two scalars, for results known only
    // to the last places of the library.
    std::pair<double, double> numeric(dyadicfunction op, item left, item right, uint32_t type) {
        pointer result = call(op, scalar(left), scalar(right));
        const data& cell = result.data_pointer[0];
        EXPECT_EQ(cell.head.type, type);
        std::pair<double, double> v{cell.Real.number, type == COMPLEX ? cell.Complex.number.imaginary : 0.0};
        drop(result);
        return v;
    }

    // A result held to an exact value: each part within a relative 1e-12 of
    // its own value (exactly 0 where that is 0), and of the type given.
    void close(dyadicfunction op, const char* name, item left, item right, std::complex<long double> exact,
               uint32_t type) {
        pointer l = scalar(left), r = scalar(right);
        const std::string operands = name + (" " + testitems::describe(l) + " " + testitems::describe(r));
        pointer result = call(op, l, r);
        const data& cell = result.data_pointer[0];
        EXPECT_EQ(cell.head.type, type) << operands;
        testitems::expectparts(cell, exact, 1e-12, operands);
        drop(result);
    }
};

using exact = std::complex<long double>;
// The exact values below come from the long double library on the identities
// named beside them, never from the rules under test.
const long double PIL = 3.141592653589793238462643383279502884L;
const long double LN2 = 0.693147180559945309417232121458176568L;

/* Power. */

TEST_F(Powers, PowersOfRealNumbersAreReal) {
    textrows(power, "power", {
        {I(2), I(10), "R1024"}, {I(3), I(2), "R9"},
        {I(2), I(30), "R1073741824"}, {I(2), I(31), "R2147483648"},
        {I(2), I(0), "R1"}, {I(2), I(-1), "R0.5"},
        {I(0), I(0), "R1"}, {I(0), I(-1), "Rinf"},
        {I(-2), I(3), "R-8"}, {R(-2.5), I(2), "R6.25"},
        {I(-8), R(1.0 / 3.0), "R-2"},           // the cube root, not the complex root
        {I(4), R(0.5), "R2"},                   // the square root
        {I(-8), R(2.0), "R64"},                 // a whole exponent stays real
        {I(-1), R(0.5), "C(0,1)"},              // the cosine of pi/2 is snapped
        {I(-1), R(NAN_), "C(nan,nan)"},         // NaN is not whole
        {R(INF), I(-1), "R0"}, {R(NAN_), I(0), "R1"},
    });
    const auto root = numeric(power, I(-8), R(0.5), COMPLEX);
    EXPECT_EQ(root.first, 0.0);
    EXPECT_NEAR(root.second, std::sqrt(8.0), 1e-15);
    const auto third = numeric(power, I(-8), R(0.34), COMPLEX);
    EXPECT_NEAR(std::hypot(third.first, third.second), std::pow(8.0, 0.34), 1e-14);
    EXPECT_NEAR(std::atan2(third.second, third.first), 0.34 * M_PI, 1e-15);
}

TEST_F(Powers, PowersWithComplexOperands) {
    textrows(power, "power", {
        {C(0, 1), I(2), "R-1"},                 // the sine of pi is snapped: REAL
        {C(-1, 0), R(0.5), "C(0,1)"},
        {C(-2, -1e-17), R(0.5), "C(3.5355339059327379e-18,-1.4142135623730951)"},  // below the negative axis: -i sqrt 2
        {C(-2, -0.0), R(0.5), text(power, scalar(C(-2, 0)), scalar(R(0.5))).c_str()},
        {C(0, 0), I(2), "R0"},
        {C(0, 0), I(0), "R1"},                  // as 0 to the real 0
        {C(0, 0), I(-1), "C(inf,nan)"},
        {I(0), C(1, 1), "R0"},
        {C(0, 0), C(1, 1), "R0"},
    });
    EXPECT_NEAR(numeric(power, I(2), C(3, 0), REAL).first, 8.0, 1e-14);
    const auto square = numeric(power, C(1, 1), C(2, 0), COMPLEX);
    EXPECT_NEAR(square.first, 0.0, 1e-15);
    EXPECT_NEAR(square.second, 2.0, 1e-15);
    // i to the i is the real e^(-pi/2).
    EXPECT_NEAR(numeric(power, C(0, 1), C(0, 1), REAL).first, std::exp(-M_PI / 2), 1e-16);
}

// A negative or zero real operand beside a complex one has the value the
// same number has as a complex cell: the logarithm log |x| + pi i.
TEST_F(Powers, NegativeAndZeroRealsBesideComplexOperands) {
    const auto expow = [](exact base, exact exponent) { return std::exp(exponent * std::log(base)); };
    close(power, "power", I(-2), C(1, 1), expow({-2, 0}, {1, 1}), COMPLEX);
    close(power, "power", R(-0.5), C(2.5, -1), expow({-0.5, 0}, {2.5, -1}), COMPLEX);
    close(power, "power", R(-1e-300), C(0.5, 0.5), expow({-1e-300L, 0}, {0.5, 0.5}), COMPLEX);
    close(logarithm, "logarithm", I(-8), C(1, 1), std::log(exact(1, 1)) / std::log(exact(-8, 0)), COMPLEX);
    close(logarithm, "logarithm", C(1, 1), I(-5), std::log(exact(-5, 0)) / std::log(exact(1, 1)), COMPLEX);
    textrows(power, "power", {
        {I(0), C(1, 1), "R0"}, {R(0), C(0.5, -3), "R0"}, {C(0, 0), C(1, 1), "R0"},
        {C(0, 0), I(0), "R1"}, {C(0, 0), R(0), "R1"}, {C(0, 0), C(0, 0), "R1"}, {I(0), C(0, 0), "R1"},
        {C(0, 0), I(-1), "C(inf,nan)"},               // no value: IEEE decides, as before
    });
    textrows(logarithm, "logarithm", {
        {R(-0.25), R(2), "Rnan"},                      // two reals stay real
        {I(0), C(2, 1), "C(-0,-0)"}, {C(0, 0), C(2, 1), "C(-0,-0)"}, {C(0, 0), I(5), "C(-0,-0)"},
    });
    // The real operand and the complex cell of the same number agree bit for bit.
    EXPECT_EQ(text(power, scalar(I(-2)), scalar(C(1, 1))), text(power, scalar(C(-2, 0)), scalar(C(1, 1))));
    EXPECT_EQ(text(logarithm, scalar(I(-8)), scalar(C(1, 1))), text(logarithm, scalar(C(-8, 0)), scalar(C(1, 1))));
    EXPECT_EQ(text(logarithm, scalar(C(1, 1)), scalar(I(-5))), text(logarithm, scalar(C(1, 1)), scalar(C(-5, 0))));
}

// The squares of a very large or very small complex number leave the range
// of doubles, its logarithm does not.
TEST_F(Powers, LogarithmsOfHugeAndTinyComplexNumbers) {
    close(power, "power", C(1e200, 1), R(0.5), std::sqrt(exact(1e200L, 1)), COMPLEX);
    close(power, "power", C(1e-200, 1e-200), R(0.5), std::sqrt(exact(1e-200L, 1e-200L)), COMPLEX);
    close(power, "power", C(1e154, 1e154), I(-1), 1.0L / exact(1e154L, 1e154L), COMPLEX);
    close(power, "power", C(3e-160, -4e-160), C(0.5, 0), std::sqrt(exact(3e-160L, -4e-160L)), COMPLEX);
    close(power, "power", C(5e-324, 0), R(0.5), exact(std::sqrt(4.9406564584124654e-324L), 0), REAL);
    // The imaginary part 1e-600 / log 2 is 0 in doubles: COMPLEX, with 0.
    close(logarithm, "logarithm", I(2), C(1e300, 1e-300), exact(std::log(1e300L) / LN2, 0), COMPLEX);
    close(logarithm, "logarithm", I(2), C(1e-300, 1e-300), std::log(exact(1e-300L, 1e-300L)) / LN2, COMPLEX);
    close(logarithm, "logarithm", C(1e-300, 1e-300), C(1e300, 1), std::log(exact(1e300L, 1)) /
          std::log(exact(1e-300L, 1e-300L)), COMPLEX);
    // Beside the edge of the range the plain squares serve, as before.
    close(logarithm, "logarithm", I(2), C(1e154, 1e-154), exact(std::log(1e154L) / LN2, 1e-308L / LN2), COMPLEX);
}

// Whether an imaginary part is noise, or a sine the rounding of a zero, is
// judged beside the number's own size.
TEST_F(Powers, SmallNumbersKeepTheirSmallParts) {
    close(power, "power", C(1e-17, 1e-17), I(2), exact(0, 2e-34L), COMPLEX);
    close(power, "power", C(0, 1e-17), I(2), exact(-1e-34L, 0), REAL);
    close(power, "power", C(0.5, 1e-16), I(2), exact(0.25, 1e-16L), COMPLEX);
    close(power, "power", C(1e-10, 1e-26), I(2), exact(1e-20L, 2e-36L), COMPLEX);
    close(logarithm, "logarithm", I(2), C(1e-17, 1e-17), std::log(exact(1e-17L, 1e-17L)) / LN2, COMPLEX);
    close(power, "power", R(-8), R(1e-17), exact(1, PIL * 1e-17L), COMPLEX);
    // A small part beside a part of 1 or more counts too, and its sign puts
    // the value on its side of the negative axis: the square root of
    // -2 - 1e-17i is 3.5e-18 - 1.414i, its real part kept by the half-angle
    // form of the root.
    close(power, "power", C(1, 1e-16), I(2), exact(1, 2e-16L), COMPLEX);
    close(power, "power", C(2, 1e-17), I(2), exact(4, 4e-17L), COMPLEX);
    close(power, "power", C(0.5, 5e-17), I(2), exact(0.25, 5e-17L), COMPLEX);
    close(power, "power", C(1, 1e-8), I(2), exact(1 - 1e-16L, 2e-8L), COMPLEX);
    textrows(power, "power", {{C(-2, -1e-17), R(0.5), "C(3.5355339059327379e-18,-1.4142135623730951)"}, {C(0, 1), I(2), "R-1"}});
}

// A negative base to an exponent whose fraction is exact: the angle is the
// exponent modulo 2 times pi, and the cosine of a multiple of pi/2 snaps.
TEST_F(Powers, NegativeBasesToLargeFractionalExponents) {
    const double twoto51 = 2251799813685248.0;
    struct row {
        double base, exponent;
        exact value;
    } rows[] = {
        {-1, 1e15 + 0.5, {0, 1}},
        {-1, 1e15 - 0.5, {0, -1}},            // 1e15 - 0.5 is 999999999999999.5: an odd whole part
        {-1, 1e6 + 0.5, {0, 1}},
        {-1, 1000.25, {std::sqrt(0.5L), std::sqrt(0.5L)}},
        {-1, twoto51 + 0.5, {0, 1}},
        {-1, twoto51 + 1.5, {0, -1}},
        {-1, -(twoto51 + 0.5), {0, -1}},
        {-2, 1000.5, {0, std::pow(2.0L, 1000.5L)}},
        {-0.5, -1000.5, {0, -std::pow(2.0L, 1000.5L)}},
        {-1, 10.5, {0, 1}},
    };
    for (const row& r : rows) close(power, "power", R(r.base), R(r.exponent), r.value, COMPLEX);
    // From 2^52 on every double is whole: the real power.
    textrows(power, "power", {
        {I(-1), R(4503599627370496.0), "R1"}, {I(-1), R(4503599627370497.0), "R-1"},
        {I(-1), R(9007199254740994.0), "R1"},
    });
}

// Results recorded bit for bit (value, kind, signed zeros): each part the
// nearest double or within a unit of it, now that powers take their
// angles by quarter turns and their moduli in long double. Exponents of magnitude 2 or more take the reduced angle instead.
// (Three rows held a small imaginary part dropped, or the side of the
// negative axis lost: -2 - 1e-17i to 0.5 and log2 of -8 - 1e-17i now lie
// below the axis, and the square of 2 + 1e-17i keeps its 4e-17i.)
TEST_F(Powers, AccurateResultsAreUnchanged) {
    reading = testitems::plain;
    const double third = 1.0 / 3.0;
    textrows(power, "power", {
        {I(2), I(10), "R1024"},
        {I(-8), R(third), "R-2"},
        {R(-8), R(0.5), "C(0,2.8284271247461903)"},
        {R(-1), R(0.5), "C(0,1)"},
        {R(-1), R(2.5), "C(0,1)"},
        {R(-2.5), R(1.5), "C(0,-3.9528470752104741)"},
        {R(-8), R(0.34), "C(0.97695740955822086,1.7770789308676069)"},
        {R(2), R(0.3), "R1.2311444133449163"},
        {R(-3), R(-0.75), "C(-0.31020161970069987,-0.31020161970069987)"},
        {R(-0.5), R(-3.5), "C(0,11.313708498984761)"},
        {R(-1), R(-0.5), "C(0,-1)"},
        {R(-2), R(NAN_), "C(nan,nan)"},
        {C(0, 1), I(2), "R-1"},
        {C(-1, 0), R(0.5), "C(0,1)"},
        {C(1, 1), I(2), "C(0,2)"},
        {C(1, 1), C(0.5, 0.25), "C(0.86706899296634321,0.45068113070770477)"},
        {C(-2, -1e-17), R(0.5), "C(3.5355339059327379e-18,-1.4142135623730951)"},
        {C(0, 0), I(2), "R0"},
        {C(0, 0), I(-1), "C(inf,-nan)"},
        {I(2), C(3, 0), "R8"},
        {R(2.5), C(1, -2), "C(-0.64701319954074277,-2.4148237864531752)"},
        {C(3, 4), C(-1, 0.5), "C(0.12485316907318547,-0.015381145605582498)"},
        {C(-3, 4), R(0.5), "C(1,2)"},
        {C(1e10, 1), R(2), "C(1e+20,20000000000)"},
        {C(2, 0), R(-1.5), "R0.35355339059327379"},
        {C(1e-3, 1e-3), I(3), "C(-2.0000000000000001e-09,2.0000000000000001e-09)"},
        {C(1, 1), R(-2), "C(0,-0.5)"},
        {C(-8, 0), R(third), "C(1,1.7320508075688772)"},
        {C(0, 1), C(0, 1), "R0.2078795763507619"},
        {I(3), C(0.5, -0.25), "C(1.667132412096229,-0.46975474509387238)"},
        {C(1e5, -1e5), R(0.5), "C(347.43442276011564,-143.91204994250742)"},
        {C(-1, 0), I(3), "R-1"},
        {C(2, 1e-17), I(2), "C(4,4.0000000000000003e-17)"},
        {C(-0.5, 0.5), C(2, 0), "C(0,-0.5)"},
    });
    textrows(logarithm, "logarithm", {
        {I(2), I(8), "R3"},
        {I(10), I(1000), "R2.9999999999999996"},
        {R(2.5), R(0.1), "R-2.5129415947320597"},
        {I(-2), I(8), "R-nan"},
        {I(1), I(5), "Rinf"},
        {I(2), C(-8, 0), "C(3,4.5323601418271942)"},
        {I(2), C(-8, -1e-17), "C(3,-4.5323601418271942)"},
        {C(0, 1), R(2.718281828459045), "C(0,-0.63661977236758127)"},
        {C(2, 1), C(2, 1), "C(1,0)"},
        {I(2), C(1, 1), "C(0.5,1.1330900354567985)"},
        {C(1, 1), R(2), "C(0.32596797216345985,-0.73870212227295085)"},
        {C(1, 1), C(2, 3), "C(1.6504971982602628,-0.90458059630469145)"},
        {R(0.5), C(-3, 4), "C(-2.3219280948873622,-3.1945559293762176)"},
        {C(-2, 0.5), I(10), "C(0.18688251346875553,-0.74824715062888392)"},
        {C(3, -4), C(1e10, 1e-3), "C(10.741126280696724,6.1886171309198872)"},
        {R(10), C(1e-5, 2), "C(0.30102999566940986,0.68218600544851116)"},
        {C(1e5, 1), C(-1, -1), "C(0.030102821803908168,-0.20465647922236618)"},
    });
    textrows(binomial, "binomial", {
        {I(2), I(5), "R10"},
        {R(1.5), R(2.5), "R2.5"},
        {I(-3), I(-1), "R1"},
        {R(0.5), R(-2), "R0"},
        {R(0.5), R(10.5), "R3.7001380920410156"},
        {R(-0.5), R(3.25), "R0.28182205043540132"},
        {R(100.5), R(150.25), "R1.8716368001556942e+40"},  // the factorials' steps in long double: 0.1 ulp
        {R(160.5), R(170.25), "R2170371835471724.5"},
        {R(-10.5), R(20.25), "R5.3832962356935952e-10"},  // and 0.6 ulp, from -0.3
        {C(2, 0), C(5, 0), "C(10,0)"},
        {I(2), C(5, 1), "C(9.5,4.5)"},  // (5+i)(4+i)/2 exactly, no longer through the factorials
        {C(0.5, 0.5), C(3, -1), "C(2.6047243787901007,1.1255584623808401)"},
        {C(1.5, 0), R(4.5), "C(6.5625,0)"},
        {C(-1.5, 0.5), C(2, 2), "C(-0.068635243886603636,0.0089089706602919743)"},
        {R(0.5), C(10, 0), "C(3.6131125074699004,0)"},
        {C(2, 1), C(20, 0), "C(-92.215320453517933,218.00226061506402)"},
    });
}

/* Logarithm. */

TEST_F(Powers, LogarithmsToRealAndComplexBases) {
    textrows(logarithm, "logarithm", {
        {I(2), I(8), "R3"}, {I(10), I(1000), "R2.9999999999999996"}, {I(2), I(4), "R2"},
        {I(1), I(5), "Rinf"}, {I(1), R(0.5), "R-inf"}, {I(1), I(1), "Rnan"},
        {I(0), I(5), "R-0"}, {I(2), I(0), "R-inf"},
        {I(2), R(-8), "Rnan"}, {I(-2), I(8), "Rnan"},       // no complex result for negative reals
        {I(2), R(INF), "Rinf"}, {R(0.5), R(INF), "R-inf"}, {R(INF), I(5), "R0"},
        {I(2), C(-8, 0), "C(3,4.5323601418271942)"},
        {I(2), C(-8, -1e-17), "C(3,-4.5323601418271942)"},  // angle -pi, below the axis
        {C(0, 1), R(std::exp(1.0)), "C(0,-0.63661977236758127)"},
        {C(2, 1), C(2, 1), "C(1,0)"},
        {C(1, 0), C(1, 0), "C(nan,nan)"},
        {I(1), C(2, 1), "C(nan,nan)"},
    });
}

/* Binomial. */

TEST_F(Powers, BinomialCoefficients) {
    textrows(binomial, "binomial", {
        {I(2), I(5), "R10"}, {I(5), I(2), "R0"}, {I(0), I(7), "R1"}, {I(7), I(7), "R1"},
        {I(-1), I(5), "R0"}, {I(6), I(5), "R0"},
        {I(2), I(-3), "R6"}, {I(3), I(-2), "R-4"}, {I(-3), I(-1), "R1"}, {I(-2), I(-1), "R-1"},
        {I(-1), I(-3), "R0"}, {R(0.5), I(-2), "R0"},
        {I(170), I(200), "R4.0968170502212781e+35"},
        {C(2, 0), C(5, 0), "C(10,0)"}, {I(2), C(5, 0), "C(10,0)"},
        {C(-1, 0), C(2, 0), "C(0,0)"},
        {C(2, 1e-16), C(5, 0), "C(10,0)"},     // within #CT the factorials are real
    });
    EXPECT_NEAR(numeric(binomial, R(1.5), R(2.5), REAL).first, 2.5, 1e-6);
    EXPECT_NEAR(numeric(binomial, I(100), I(400), REAL).first / 2.2418547915543375e96, 1.0, 1e-12);
}

// A negative whole lower index, or a negative whole difference, with an
// upper index that is not whole: the factorial of a pole stands in the
// denominator, and the coefficient is 0.
TEST_F(Powers, BinomialsWithAPoleBelowAreZero) {
    textrows(binomial, "binomial", {
        {I(-9), R(1.5), "R0"}, {R(4.5), R(2.5), "R0"}, {I(-300), R(-13.75), "R0"},
        {I(-1), R(0.5), "R0"}, {R(1.5), R(0.5), "R0"}, {I(-172), R(200.5), "R0"}, {R(200.5), R(-1.5), "R0"},
        {R(-0.5), R(-1.5), "R0"}, {R(2.5), R(-3.5), "R0"}, {R(1.5), R(-170.5), "R0"},
        {C(-1, 0), C(2, 0), "C(0,0)"}, {C(-9, 0), R(1.5), "C(0,0)"},
    });
    // Off the pole the coefficient is finite again: 1.5! / (0.5! 1!) and
    // 1.5! / ((-0.5)! 2!) = 0.75 sqrt(pi) / (2 sqrt(pi)).
    close(binomial, "binomial", R(0.5), R(1.5), exact(1.5L), REAL);
    close(binomial, "binomial", R(-0.5), R(1.5), exact(0.375L), REAL);
}

// Factorials beyond +-171 overflow or underflow while the coefficient does
// not: the products below give the exact values (b - a or a whole).
TEST_F(Powers, BinomialsBeyondTheRangeOfTheFactorials) {
    // (a + m over a) for whole m is the product of (a + k) / k, k = 1 ... m.
    const auto overlower = [](exact a, int m) {
        exact r = 1;
        for (int k = 1; k <= m; ++k) r *= (a + (long double)k) / (long double)k;
        return r;
    };
    // (b over m) for whole m is the product of (b - k) / (k + 1), k = 0 ... m - 1.
    const auto overwhole = [](exact b, int m) {
        exact r = 1;
        for (int k = 0; k < m; ++k) r *= (b - (long double)k) / (long double)(k + 1);
        return r;
    };
    close(binomial, "binomial", R(0.5), R(200.5), overlower(0.5L, 200), REAL);
    close(binomial, "binomial", I(100), R(-123.456), overwhole(-123.456L, 100), REAL);
    for (double b : {170.5, 171.5, 172.5, -170.5, -171.5, -172.5, 400.25})
        close(binomial, "binomial", I(3), R(b), overwhole((long double)b, 3), REAL);
    for (int m : {169, 170, 171, 172, 300}) close(binomial, "binomial", R(0.25), R(0.25 + m), overlower(0.25L, m), REAL);
    // Complex indices: b - a whole, and a real upper index beyond 171.
    close(binomial, "binomial", C(2.5, 1), C(202.5, 1), overlower(exact(2.5L, 1), 200), COMPLEX);
    close(binomial, "binomial", C(0.5, -0.5), C(180.5, -0.5), overlower(exact(0.5L, -0.5L), 180), COMPLEX);
    close(binomial, "binomial", I(2), C(200, 1), overwhole(exact(200, 1), 2), COMPLEX);
    const auto value = numeric(binomial, C(2, 1), C(200, 0), COMPLEX);
    EXPECT_NEAR(value.first / -8725.593802, 1.0, 1e-9);
    EXPECT_NEAR(value.second / -22563.47424, 1.0, 1e-9);
}

// Indices that a loop stepping by one could never count down: each call
// returns at once with the value the mathematics implies.
TEST_F(Powers, BinomialReturnsForNaNInfiniteAndHugeIndices) {
    textrows(binomial, "binomial", {
        {R(1e300), I(5), "R0"}, {I(5), R(1e300), "Rinf"},
        {R(NAN_), I(5), "Rnan"}, {I(5), R(NAN_), "Rnan"},
        {R(INF), I(5), "R0"}, {I(5), R(INF), "Rinf"}, {I(5), R(-INF), "R-inf"},
        {R(0.5), R(INF), "Rnan"}, {R(0.5), R(1e300), "Rnan"},
        {R(-1e300 - 0.5), R(0.5), "R0"},   // -1e300 is a negative whole lower index
        {R(2.0), R(1152921504606846976.0), "R6.6461399789245794e+35"},   // b - 1 == b
        {C(NAN_, 1), C(5, 0), "C(nan,nan)"}, {C(2, 1), C(INF, 1), "C(nan,nan)"},
    });
}

/* What the three share: qualifiers, order, refusals, nesting. */

TEST_F(Powers, RealResultsKeepTheQualifiersOfTheCellTheyOverwrite) {
    // Reused in place: a real result keeps the cell's subtype, a complex one
    // is _NUMBER_; in a new block both start from _GENERIC_ and 0.
    for (bool shared : {false, true}) {
        pointer bases = vec({withsubtype(R(4), _LOGICAL_), withsubtype(R(-4), _LOGICAL_)});
        pointer keep{};
        if (shared) keep = share(bases);
        pointer result = call(power, bases, scalar(R(0.5)));
        EXPECT_EQ(testitems::describe(result), "(R2 C(0,2))");
        EXPECT_EQ(result.data_pointer[0].head.subtype, shared ? _GENERIC_ : _LOGICAL_);
        EXPECT_EQ(result.data_pointer[1].head.subtype, shared ? _GENERIC_ : _LOGICAL_);
        EXPECT_EQ(result.type_details & (uint32_t(HAS) | COMPLEXED), HASREAL | HASCOMPLEX | COMPLEXED);
        drop(result);
        if (shared) drop(keep);
    }
    pointer result = call(logarithm, vec({withsubtype(I(2), _BOOLEAN_), withsubtype(I(4), _BOOLEAN_)}),
                          scalar(C(-8, 0)));
    EXPECT_EQ(result.data_pointer[0].head.subtype, _NUMBER_);
    drop(result);
    result = call(binomial, vec({withsubtype(I(1), _BOOLEAN_), withsubtype(I(0), _BOOLEAN_)}), scalar(I(4)));
    EXPECT_EQ(testitems::describe(result), "(R4 R1)");
    EXPECT_EQ(result.data_pointer[1].head.subtype, _NUMBER_);
    EXPECT_EQ(result.type_details & (uint32_t(HAS) | COMPLEXED), HASREAL);
    drop(result);
}

TEST_F(Powers, TheLeftOperandIsTheBaseOrLowerIndexOnEitherSide) {
    EXPECT_EQ(text(power, vec({I(2), I(3), I(4)}), scalar(I(2))), "(R4 R9 R16)");
    EXPECT_EQ(text(power, scalar(I(2)), vec({I(2), I(3), I(4)})), "(R4 R8 R16)");
    EXPECT_EQ(text(logarithm, vec({I(2), I(4), I(8)}), scalar(I(64))), "(R6 R3 R2)");
    EXPECT_EQ(text(binomial, vec({I(1), I(2), I(3)}), scalar(I(4))), "(R4 R6 R4)");
    EXPECT_EQ(text(binomial, scalar(I(2)), vec({I(3), I(4), I(5)})), "(R3 R6 R10)");
    // Nested values keep the order at every depth.
    EXPECT_EQ(text(binomial, scalar(I(2)), vec({I(5), N(vec({I(4), I(6)}))})), "(R10 <(R6 R15)>)");
    EXPECT_EQ(text(power, vec({N(vec({I(2), N(vec({I(3)}))})), I(4)}), scalar(I(2))), "(<(R4 <(R9)>)> R16)");
    EXPECT_EQ(text(logarithm, scalar(I(2)), vec({N(vec({I(8), I(4)})), I(2)})), "(<(R3 R2)> R1)");
}

TEST_F(Powers, QuaternionsOctonionsAndCharactersAreRefused) {
    for (dyadicfunction op : {power, logarithm, binomial}) {
        EXPECT_EQ(failure(op, scalar(Q(1, 1, 0, 0)), vec({I(1), I(2)})), E994);
        EXPECT_EQ(failure(op, vec({I(1), I(2)}), scalar(O({1, 1}))), E994);
        EXPECT_EQ(failure(op, vec({I(1), I(2)}), vec({Q(1, 1, 0, 0), Q(2, 1, 0, 0)})), E162);
        EXPECT_EQ(failure(op, vec({Q(1, 1, 0, 0), Q(2, 1, 0, 0)}), vec({I(1), I(2)})), E994);
        EXPECT_EQ(failure(op, vec({Q(1, 1, 0, 0), Q(2, 1, 0, 0)}), vec({R(1), R(2)})), E162);
        EXPECT_EQ(failure(op, vec({I(1), R(2)}), vec({I(1), O({1, 1})})), E994);
        EXPECT_EQ(failure(op, vec({A('a'), A('b')}), scalar(I(1))), E17);
        EXPECT_EQ(failure(op, scalar(I(1)), vec({I(1), N(vec({A('a')}))})), E17);  // inside the nesting
    }
}

}  // namespace
