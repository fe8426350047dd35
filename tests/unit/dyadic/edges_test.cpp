// edges_test.cpp: residue, binomial, power, logarithm and the comparisons at
// the edges of the double range, where the plain double formulas round away
// what decides the result.
//
// Each row is held to the value of exact arithmetic, rounded once (computed
// apart, with rational and 2300-bit arithmetic), within 1e-12 of its
// magnitude. Values read as in powers_test.cpp.
#include <cmath>
#include <complex>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "core/operationtable.h"
#include "core/structures.h"
#include "dyadic/logarithm.h"
#include "items.h"

namespace {

using testitems::C;
using testitems::dyadicfunction;
using testitems::I;
using testitems::item;
using testitems::O;
using testitems::Q;
using testitems::R;
using testitems::scalar;
using testitems::withsubtype;

using exact = std::complex<long double>;

class Edges : public testitems::DyadicStack {
public:
    Edges() { reading = testitems::unsignednan; }
    pointer tolerance() override { return scalar(withsubtype(R(1e-15), _LOGICAL_)); }

    struct row {
        item left, right;
        exact value;
        uint32_t type;
    };

    void rows(dyadicfunction op, const char* name, std::initializer_list<row> table) {
        for (const row& r : table) {
            pointer l = scalar(r.left), rt = scalar(r.right);
            const std::string operands = name + (" " + testitems::describe(l) + " " + testitems::describe(rt));
            pointer result = call(op, l, rt);
            const data& cell = result.data_pointer[0];
            EXPECT_EQ(cell.head.type, r.type) << operands;
            // Each part within 1e-12 of the whole value: a part that
            // rounding leaves below that is noise beside the other.
            const std::complex<long double> got(cell.Real.number, cell.head.type == COMPLEX ? cell.Complex.number.imaginary : 0.0);
            EXPECT_LE(double(std::abs(got - r.value)), 1e-12 * double(std::abs(r.value))) << operands << ": " << testitems::describe(result);
            testitems::drop(result);
        }
    }
};

// The complex floor is that of the exact quotient, however large or small,
// and a complex value on the real axis gets the real part the REAL residue
// gives.
TEST_F(Edges, ResidueWithAComplexOperandIsExact) {
    rows(residue, "residue", {
        {R(0.0), C(0, 1e-300), {0, 0}, COMPLEX},                // the quotient's norm underflowed: NaN
        {C(1e20, 0), I(3), {1, 0}, COMPLEX},                     // a quotient beyond 2^53: 0
        {I(1), C(-1e20, 0), {-1e20L, 0}, COMPLEX},               // the fraction 1 - 1e-20 rounded to 1: 1
        {C(-1e-20, 0), I(1), {1, 0}, COMPLEX},                   // as the REAL residue, no tolerance
        {C(1e300, 1e-300), C(1e-300, 3e-300), {4.443805683485154e-301L, 2.364603251038309e-300L}, COMPLEX},
        {R(1e300), C(0, 7), {-6, 0}, COMPLEX},
        {C(1, 1e300), C(1e-160, -1), {0, -1.0000000000000001e-20L}, COMPLEX},
        {R(-1), C(-1e-160, -1e-160), {8.277786231605334e-161L, 0}, COMPLEX},
        {R(1), C(1e-300, 1e-300), {8.963186528039712e-301L, 0}, COMPLEX},
        {C(3, 4), I(2), {1, 0}, COMPLEX},
        {C(0.6, 0.6), I(1), {-0.4L, 0.6L}, COMPLEX},
    });
    // Real values: the complex form agrees with the REAL one.
    for (double x : {-1e-20, 7.5, 1e300, -1e300, 5e-324, 1.0})
        for (double m : {1.0, -2.0, 3.0, 1e-300, -1e20, 1e300}) {
            pointer real = call(residue, scalar(R(x)), scalar(R(m)));
            const double expected = real.data_pointer[0].Real.number;
            testitems::drop(real);
            rows(residue, "residue", {{C(x, 0), C(m, 0), {expected, 0}, COMPLEX}, {R(x), C(m, 0), {expected, 0}, COMPLEX}});
        }
    // A zero modulus, an infinity or a NaN leave IEEE arithmetic to decide.
    textrows(residue, "residue", {
        {C(1, 1), C(0, 0), "C(nan,nan)"},
        {C(INFINITY, 0), I(2), "C(nan,-2)"},
        {R(3), C(1, 1), "C(-1,-0)"},
    });
}

// Beside the poles of the factorial, a pole is taken only where an index is
// one exactly.
TEST_F(Edges, BinomialBesideThePoles) {
    rows(binomial, "binomial", {
        {I(1), R(1e-20), {1e-20L, 0}, REAL},                       // b - a rounded onto the pole -1
        {I(30), R(1e-160), {-3.3333333333333334e-162L, 0}, REAL},
        {I(710), R(1e-320), {-1.5e-323L, 0}, REAL},                 // a subnormal b, rounded once
        {R(1000), R(-1e-8), {1.0000000748447113e-11L, 0}, REAL},
        {R(1.000000001), R(-0.999999999), {1.1102230549141859e-07L, 0}, REAL},  // b - a rounds to -2
        {C(0, 0), C(-1, -1e-20), {1, 0}, COMPLEX},                  // the #CT snap put b on the pole
        {C(200, 0.5), C(2, 0.5), {0, 0}, COMPLEX},                  // b - a = -198, a pole: inf * 0 was NaN
        {C(1e-20, -1), C(-1, -1), {1.076674047468581e-40L, -1e-20L}, COMPLEX},
        {C(1e-320, -1e-320), C(-1, 1e-320), {2, 1}, COMPLEX},
        {C(0, 1e-300), C(-1, 1e-320), {-1.0000111329412581e20L, 0}, COMPLEX},
        {C(1, 1e-300), C(-1e-20, 1e-20), {-1e-20L, 1e-20L}, COMPLEX},
        {I(2), C(5, 1), {9.5L, 4.5L}, COMPLEX},
    });
    // The poles themselves and the whole coefficients stay as they were.
    textrows(binomial, "binomial", {
        {C(-1, 0), C(2, 0), "C(0,0)"},
        {C(2, 0), C(5, 0), "C(10,0)"},
        {R(0.5), R(-2), "R0"},
        {R(-1), R(2.5), "R0"},
        {I(2), I(-3), "R6"},
    });
}

// Beside the pole -1 of b's factorial the coefficient lies beyond the range
// while its imaginary part does not: that part is a number, within 1e-13 of
// the coefficient's magnitude of its exact value (an angle of the order of
// 1e-320 decides it, which no double form keeps), not NaN or inf; on
// scalars and on vectors.
TEST_F(Edges, BinomialBesideAPoleKeepsANumberBesideTheInfinity) {
    constexpr long double magnitude = 3.67611883593441374132e320L;
    const struct {
        item left, right;
        long double imaginary;
    } table[] = {
        {C(1, -1), C(-1, -1e-320), 4.30787066330461597586L},
        {C(1, 1), C(-1, 1e-320), -4.30787066330461597586L},
        {C(1e-320, 1), C(-1, -1e-320), -9.12212156740439351224L},
        {C(-1e-160, 1), C(-1, -1e-320), 1.15920823280564023093e161L},
    };
    auto check = [&](const data& cell, long double imaginary, const std::string& where) {
        EXPECT_EQ(cell.Complex.number.real, INFINITY) << where;
        EXPECT_TRUE(std::isfinite(cell.Complex.number.imaginary)) << where;
        EXPECT_LE(std::fabs(cell.Complex.number.imaginary - imaginary), 1e-13L * magnitude) << where;
    };
    std::vector<item> lefts, rights;
    for (const auto& r : table) {
        pointer result = call(binomial, scalar(r.left), scalar(r.right));
        check(result.data_pointer[0], r.imaginary, "scalars, imaginary part " + testitems::number(double(r.imaginary)));
        testitems::drop(result);
        lefts.push_back(r.left);
        rights.push_back(r.right);
    }
    pointer result = call(binomial, testitems::vec(lefts), testitems::vec(rights));
    for (size_t k = 0; k < lefts.size(); ++k) check(result.data_pointer[k], table[k].imaginary, "vectors, element " + std::to_string(k));
    testitems::drop(result);
}

// A huge exponent's angle is reduced from the exact operands, so that a base
// on an axis, or one whose logarithm the exponent multiplies, lands where
// exact arithmetic puts it.
TEST_F(Edges, PowersWithHugeExponents) {
    rows(power, "power", {
        {I(-1), C(1e160, 0), {1, 0}, REAL},
        {C(0, 1), R(1e20), {1, 0}, REAL},
        {C(0, 1), R(1e15 + 1), {0, 1}, COMPLEX},
        {C(0, 1), C(1e20, 1e-20), {1, 0}, REAL},
        {R(1e20), C(1, 1e20), {2.3300385697663082e19L, -9.724758108220552e19L}, COMPLEX},
        {R(1e160), C(-1e-320, 1e160), {0.8018749861196404L, 0.5974918465013782L}, COMPLEX},
        {R(2), C(0, 1e300), {0.8594143636362208L, -0.5112797195036681L}, COMPLEX},
        {R(1.7e308), C(1, 1e20), {1.4345514528960474e308L, 9.121743961512182e307L}, COMPLEX},
        {I(-1), C(-1e20, 1), {0.04321391826377225L, 0}, REAL},
        {C(0.6, 0.8), I(1000), {-0.8651308138801383L, -0.5015462838812922L}, COMPLEX},
        {C(0.6, 0.8), C(1000, 1e-3), {-0.8643289540513323L, -0.5010814179779178L}, COMPLEX},
        // u log |a| and pi v overflow with opposite signs: the modulus is 0.
        {R(-1e20), C(-1.7e308, -1.7e308), {0, 0}, REAL},
    });
    // Beyond the range, a part whose cosine is 0 is 0, not inf * 0.
    textrows(power, "power", {{R(-1e20), R(170.5), "C(0,inf)"}});
}

// A logarithm as small as 1e-160i divides as any other.
TEST_F(Edges, LogarithmsDivideByScaledLogarithms) {
    const double tiny = 5e-321;  // log |1 + 1e-160i|, below the normal range
    const complex_number small{tiny, 1e-160}, argument{std::log(1e-300), 0.0};
    const elementresult quotient = logarithms::quotientof(argument, small);
    const exact expected = exact(argument.real, 0) / exact(tiny, 1e-160L);
    EXPECT_NEAR(double(quotient.part[0]), double(expected.real()), 1e-9 * std::fabs(double(expected.real())));
    EXPECT_NEAR(double(quotient.part[1]), double(expected.imag()), 1e-12 * std::fabs(double(expected.imag())));
    const complex_number large{700.0, 3.0}, one{1.0, 0.0};
    const elementresult inverse = logarithms::quotientof(one, large);
    EXPECT_DOUBLE_EQ(inverse.part[0], 700.0 / (700.0 * 700.0 + 9.0));
}

// Keys of one sign beside each other, or both beyond the range, are
// compared by the exact difference of their magnitudes.
TEST_F(Edges, ComparisonsOfKeysBesideEachOtherOrBeyondTheRange) {
    const double big = 1.7e308;
    textrows(equivalent, "equivalent", {
        {O({0, 0, 0, 0, 0, 0, 0, 1e160}), O({0, 0, 0, 0, 0, 0, 0, 1e160}), "R1"},
        {O({big, 1, 1, 1, 1, 1, 1, 1}), O({big, 1, 1, 1, 1, 1, 1, 1}), "R1"},
        {Q(big, -big, big, -big), Q(big, -big, big, -big), "R1"},
        {Q(big, big, big, 1), Q(1e20, big, big, big), "R1"},
        {R(1e300), C(1e160, -1e300), "R0"},     // the magnitudes differ by 5e19
        {C(1e300, 0), C(1e160, -1e300), "R0"},
        {R(1), C(1, 1e-320), "R1"},
        {C(1, 1e-8), I(1), "R1"},
    });
    textrows(notequivalent, "notequivalent", {{R(1e300), C(1e160, -1e300), "R1"}});
    textrows(less, "less", {
        {Q(1e-160, big, big, big), Q(big, -1, big, 1e20), "I0"},  // keys 2.9e308 and 2.4e308
        {Q(big, -1, big, 1e20), Q(1e-160, big, big, big), "I1"},
        {C(-big, big), C(-1e20, 0), "I1"},
        {C(big, big), C(big, big), "I0"},
    });
    textrows(greater, "greater", {{Q(1e-160, big, big, big), Q(big, -1, big, 1e20), "I1"}});
    textrows(notgreater, "notgreater", {{C(big, big), C(big, big), "I1"}});
    // minimum and maximum choose by the same exact difference.
    textrows(minimum, "minimum", {
        {R(1), C(1e-320, 1), "R1"},
        {C(big, big), C(big, 1e300), "C(1.6999999999999999e+308,1.0000000000000001e+300)"},
    });
    textrows(maximum, "maximum", {{C(big, big), C(big, 1e300), "C(1.6999999999999999e+308,1.6999999999999999e+308)"}});
}

}  // namespace
