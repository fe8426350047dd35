// powers_test.cpp: power, logarithm and binomial on the dyadic engine.
//
// Values are built by hand on a small stack, left operand below right, and
// read back as the short texts of items.h: I5, R0.5 (17 digits), C(re,im),
// <v> a nested element, (a b) a vector. A NaN reads "nan" whatever its sign:
// no rule here promises one. Debug builds count the live blocks: every test
// ends with as many as it began with.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/operationtable.h"
#include "core/structures.h"
#include "items.h"
#include "storage/refderef.h"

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

    struct row {
        item left, right;
        const char* expected;
    };

    void scalars(dyadicfunction op, const char* name, std::initializer_list<row> rows) {
        for (const row& r : rows) {
            pointer left = scalar(r.left), right = scalar(r.right);
            const std::string operands = testitems::describe(left) + " " + testitems::describe(right);
            EXPECT_EQ(text(op, left, right), r.expected) << name << " " << operands;
        }
    }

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
};

/* Power. */

TEST_F(Powers, PowersOfRealNumbersAreReal) {
    scalars(power, "power", {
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
    scalars(power, "power", {
        {C(0, 1), I(2), "R-1"},                 // the sine of pi is snapped: REAL
        {C(-1, 0), R(0.5), "C(0,1)"},
        {C(-2, -1e-17), R(0.5), text(power, scalar(C(-2, 0)), scalar(R(0.5))).c_str()},
        {C(-2, -0.0), R(0.5), text(power, scalar(C(-2, 0)), scalar(R(0.5))).c_str()},
        {C(0, 0), I(2), "R0"},
        {C(0, 0), I(0), "C(nan,nan)"},
        {C(0, 0), I(-1), "C(inf,nan)"},
        {I(-2), C(1, 1), "C(nan,nan)"},         // the real logarithm of a negative base
        {I(0), C(1, 1), "C(nan,nan)"},
    });
    EXPECT_NEAR(numeric(power, I(2), C(3, 0), REAL).first, 8.0, 1e-14);
    const auto square = numeric(power, C(1, 1), C(2, 0), COMPLEX);
    EXPECT_NEAR(square.first, 0.0, 1e-15);
    EXPECT_NEAR(square.second, 2.0, 1e-15);
    // i to the i is the real e^(-pi/2).
    EXPECT_NEAR(numeric(power, C(0, 1), C(0, 1), REAL).first, std::exp(-M_PI / 2), 1e-16);
}

/* Logarithm. */

TEST_F(Powers, LogarithmsToRealAndComplexBases) {
    scalars(logarithm, "logarithm", {
        {I(2), I(8), "R3"}, {I(10), I(1000), "R2.9999999999999996"}, {I(2), I(4), "R2"},
        {I(1), I(5), "Rinf"}, {I(1), R(0.5), "R-inf"}, {I(1), I(1), "Rnan"},
        {I(0), I(5), "R-0"}, {I(2), I(0), "R-inf"},
        {I(2), R(-8), "Rnan"}, {I(-2), I(8), "Rnan"},       // no complex result for negative reals
        {I(2), R(INF), "Rinf"}, {R(0.5), R(INF), "R-inf"}, {R(INF), I(5), "R0"},
        {I(2), C(-8, 0), "C(2.9999999999999996,4.5323601418271942)"},
        {I(2), C(-8, -1e-17), "C(2.9999999999999996,4.5323601418271942)"},   // angle +pi
        {C(0, 1), R(std::exp(1.0)), "C(0,-0.63661977236758138)"},
        {C(2, 1), C(2, 1), "C(1,0)"},
        {C(1, 0), C(1, 0), "C(nan,nan)"},
        {I(1), C(2, 1), "C(nan,nan)"},
    });
}

/* Binomial. */

TEST_F(Powers, BinomialCoefficients) {
    scalars(binomial, "binomial", {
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

// Indices that a loop stepping by one could never count down: each call
// returns at once with the value the mathematics implies.
TEST_F(Powers, BinomialReturnsForNaNInfiniteAndHugeIndices) {
    scalars(binomial, "binomial", {
        {R(1e300), I(5), "R0"}, {I(5), R(1e300), "Rinf"},
        {R(NAN_), I(5), "Rnan"}, {I(5), R(NAN_), "Rnan"},
        {R(INF), I(5), "R0"}, {I(5), R(INF), "Rinf"}, {I(5), R(-INF), "R-inf"},
        {R(0.5), R(INF), "Rnan"}, {R(0.5), R(1e300), "Rnan"}, {R(-1e300 - 0.5), R(0.5), "Rnan"},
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
