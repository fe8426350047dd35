// math_test.cpp: the number kernel.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/structures.h"
#include "number/math.h"

namespace {

constexpr double pi = 3.141592653589793;
constexpr double inf = std::numeric_limits<double>::infinity();

// Relative closeness for values computed by different routes.
::testing::AssertionResult near(double actual, double expected, double tolerance = 1e-12) {
    // A NaN is expected only by naming it: `expected` NaN asks for a NaN, and otherwise a NaN in
    // `actual` fails because its difference compares false. The bound is relative above 1 and
    // absolute below: 100 allows 1e-10 by default, while 0.001 allows 1e-12. Infinities are
    // compared with EXPECT_EQ instead, since inf - inf is NaN.
    if (std::isnan(expected) ? std::isnan(actual)
                             : std::fabs(actual - expected) <= tolerance * std::fmax(1.0, std::fabs(expected)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not " << expected;
}

// ---------------------------------------------------------------------------
// Forms and signs.

TEST(KernelPolar, ComplexAnglesOfTheRealAxis) {
    // In `expected`, `real` holds the magnitude and `imaginary` the angle. The origin has no
    // direction, so its angle is taken as 0. The last row keeps the sign and size of a tiny angle:
    // -1e-17 / 2 = -5e-18.
    struct {
        complex_number argument, expected;
    } cases[] = {
        {{-1, 0}, {1, pi}},
        {{0, 0}, {0, 0}},
        {{-1, 1e-17}, {1, pi}},     // pi - 1e-17 rounds to pi
        {{3, 4}, {5, std::atan2(4.0, 3.0)}},
        {{2, -1e-17}, {2, -5e-18}},
    };
    for (auto& c : cases) {
        complex_number result;
        polarcomplex(&result, &c.argument);
        EXPECT_TRUE(near(result.real, c.expected.real)) << c.argument.real << " " << c.argument.imaginary;
        EXPECT_TRUE(near(result.imaginary, c.expected.imaginary));
    }
}

// The polar form keeps the magnitude in `real` and the angles in `i`, `j` and `k`. For 1 - j, the
// first angle sets the length of the tail, 1, against the real part, 1, giving pi / 4. The last
// angle in use carries the sign, atan2(-1, 0) = -pi / 2, and the unused one is 0.
TEST(KernelPolar, QuaternionDimensionFollowsTheLastComponent) {
    quaternion_number q{1, 0, -1, 0};
    polarquat(&q, &q);   // in place
    EXPECT_TRUE(near(q.real, std::sqrt(2.0)));
    EXPECT_TRUE(near(q.i, std::atan2(1.0, 1.0)));
    EXPECT_TRUE(near(q.j, std::atan2(-1.0, 0.0)));
    EXPECT_EQ(q.k, 0.0);
}

// In double precision cos(pi / 2) is about 6e-17, not 0, so 2 cos(pi / 2) would leave about 1e-16
// in the real part. The exact comparisons hold only if the conversion turns such remainders into a
// true 0 while leaving the full components, 2 and 3, untouched.
TEST(KernelCartesian, SmallCosinesAndSinesAreZero) {
    complex_number z{2, pi / 2};
    cartesiancomplex(&z, &z);
    EXPECT_EQ(z.real, 0.0);
    EXPECT_EQ(z.imaginary, 2.0);

    quaternion_number q{3, pi / 2, pi / 2, 0};   // along j
    cartesianquat(&q, &q);
    EXPECT_EQ(q.real, 0.0);
    EXPECT_EQ(q.i, 0.0);
    EXPECT_EQ(q.j, 3.0);
    EXPECT_EQ(q.k, 0.0);
}

TEST(KernelForms, RoundTripsInPlaceAndApart) {
    // One row serves three widths: the first two numbers make the complex value, the first four
    // the quaternion, and all eight the octonion. The rows mix signs, inner zeros and trailing
    // zeros, because the number of angles in use depends on the last component that is not zero.
    const double samples[][8] = {
        {1, 2, 3, 4, 5, 6, 7, 8},       {-1, 0.5, -2, 0.25, 3, -1, 2, -0.5},
        {0.3, -0.7, 0, 0, 0, 1.5, 0, 0}, {-2, 0, 0, 0, 0, 0, 0, 0},
        {5, -3, 2, 0, 0, 0, 0, 4},       {0.1, 0.2, -0.3, 0.4, -0.5, 0.6, -0.7, 0},
    };
    for (const auto& s : samples) {
        complex_number z{s[0], s[1]}, zp;
        polarcomplex(&zp, &z);
        cartesiancomplex(&zp, &zp);
        EXPECT_TRUE(near(zp.real, z.real, 1e-14));
        EXPECT_TRUE(near(zp.imaginary, z.imaginary, 1e-14));

        // Here the forward conversion overwrites its argument and the way back writes to a
        // separate result, so both calling styles are covered.
        quaternion_number q{s[0], s[1], s[2], s[3]}, qp = q;
        polarquat(&qp, &qp);
        EXPECT_TRUE(near(qp.real, std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2] + s[3] * s[3])));
        quaternion_number back;
        cartesianquat(&back, &qp);
        EXPECT_TRUE(near(back.real, q.real, 1e-14) && near(back.i, q.i, 1e-14) &&
                    near(back.j, q.j, 1e-14) && near(back.k, q.k, 1e-14))
            << back.real << " " << back.i << " " << back.j << " " << back.k;

        octonion o{s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]}, op = o;
        polarocto(&op, &op);
        cartesianocto(&op, &op);
        // Walking from `real` with an index relies on the octonion being eight doubles laid out in
        // order without gaps.
        const double* a = &o.real;
        const double* b = &op.real;
        for (int k = 0; k < 8; ++k) EXPECT_TRUE(near(b[k], a[k], 1e-14)) << "component " << k;
    }
}

TEST(KernelForms, OctonionDimensionLeavesTrailingAnglesZero) {
    octonion o{1, 1, 1, 1, 1, 0, 0, 0};   // dimension 5
    polarocto(&o, &o);
    EXPECT_TRUE(near(o.real, std::sqrt(5.0)));
    EXPECT_TRUE(near(o.l, std::atan2(1.0, 1.0)));   // angle 4 of 5 components
    EXPECT_EQ(o.m, 0.0);
    EXPECT_EQ(o.n, 0.0);
    EXPECT_EQ(o.o, 0.0);
}

// A zero of either sign is skipped, so -0.0 followed by 3 gives 1. A NaN counts as a component
// that is not zero and yields 1, and there is no tolerance: -1e-300 in the last place still
// decides the sign.
TEST(KernelSigns, FirstComponentThatIsNotZero) {
    EXPECT_EQ(csgnquat(0, 0, -2, 5), -1.0);
    EXPECT_EQ(csgnquat(0, 0, 0, 0), 0.0);
    EXPECT_EQ(csgnquat(-0.0, 3, -1, 0), 1.0);
    EXPECT_EQ(csgnocto(NaN(), -1, 0, 0, 0, 0, 0, 0), 1.0);
    EXPECT_EQ(csgnocto(0, 0, 0, 0, 0, 0, 0, -1e-300), -1.0);
    EXPECT_EQ(csgnocto(0, 0, 0, 0, 0, 0, 0, 0), 0.0);
}

// ---------------------------------------------------------------------------
// Contradiction measures.

TEST(KernelContradiction, ComplexMeasuresItsSignedValueAndWritesNothing) {
    // The four rows fit ||re + im| - 1|: 1 + 1 lies 1 away from 1, and 2 - 3 = -1 has size 1,
    // hence 0.
    struct {
        double re, im, measure;
    } cases[] = {
        {0.5, 0.5, 0.0},
        {1, 1, 1.0},
        {0, 0, 1.0},
        {2, -3, 0.0},
    };
    for (auto& c : cases) {
        data cell{};
        cell.Complex.type = COMPLEX;
        cell.Complex.number = {c.re, c.im};
        ::testing::internal::CaptureStdout();
        double measure = contradict_c(&cell);
        // Flushing moves whatever stdio still buffers into the capture before it is read.
        std::fflush(stdout);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(measure, c.measure);
    }
}

// The components are summed and compared with half their number n: |sum - n / 2| / (n / 2). For 1
// 1 0 0 that is |2 - 2| / 2 = 0, and for four ones |4 - 2| / 2 = 1. Trailing NaNs lower n instead
// of entering the sum.
TEST(KernelContradiction, QuaternionAndOctonionCountTheirComponents) {
    data q{};
    q.Quaternion.type = QUATERNION;
    q.Quaternion.number = {1, 1, 0, 0};
    EXPECT_EQ(contradict_q(&q), 0.0);
    q.Quaternion.number = {1, 1, 1, 1};
    EXPECT_EQ(contradict_q(&q), 1.0);
    q.Quaternion.number = {1, 1, 1, NaN()};
    EXPECT_EQ(contradict_q(&q), 1.0);   // |3 - 1.5| / 1.5

    octonion parts{0, 0, 0, 0, 0, 0, 0, 0};
    data o{};
    o.Subarray.type = OCTONION;
    // The cell holds the octonion by address, so assigning to `parts` below changes what the next
    // call reads without setting up the cell again.
    o.Subarray.pointer = &parts;
    EXPECT_EQ(contradict_o(&o), 1.0);
    parts = {1, 1, 1, 1, 0, 0, 0, 0};
    EXPECT_EQ(contradict_o(&o), 0.0);
    parts = {1, 1, 1, 1, 1, NaN(), NaN(), NaN()};   // five counted: |5 - 2.5| / 2.5
    EXPECT_EQ(contradict_o(&o), 1.0);
    parts = {1, 1, 1, 0, 0, 0, 1, NaN()};           // seven: |4 - 3.5| / 3.5
    EXPECT_TRUE(near(contradict_o(&o), 0.5 / 3.5));
}

// ---------------------------------------------------------------------------
// Factorial, gamma and binomial.

TEST(KernelFactor, TheApproximationAndItsScale) {
    constexpr double gameee = 0.886226925452758;
    // The stale 99 makes the check after the call prove that a successful `factor` resets `aplerr`
    // to 0.
    aplerr = 99;
    EXPECT_EQ(factor(4), 24.0);
    EXPECT_EQ(aplerr, 0);
    EXPECT_EQ(factor(0), 1.0);
    EXPECT_EQ(factor(1), 1.0);
    // Two steps down reach 0.5!: 2.5! = 2.5 * 1.5 * 0.5! = 3.75 * 0.5!. Likewise (-1.5)! = (-0.5)!
    // / -0.5, which is -2 sqrt(pi).
    EXPECT_TRUE(near(factor(2.5), 3.75 * gameee, 1e-15));
    EXPECT_TRUE(near(factor(-0.5), 1.772453850905516, 1e-15));
    EXPECT_EQ(factor(0.5), 0.886226925452758);  // sqrt(pi) / 2
    EXPECT_TRUE(near(factor(-1.5), -2 * 1.772453850905516, 1e-15));
    EXPECT_TRUE(near(factor(170), 7.257415615307994e306, 1e-14));
}

// Between 0 and 1 the factorial is evaluated where its approximation holds,
// not stepped down next to the pole at -1. Near 0, n! = 1 - gamma n +
// (gamma^2 / 2 + pi^2 / 12) n^2 - (gamma^3 / 6 + gamma pi^2 / 12 + zeta(3) / 3) n^3; elsewhere Gamma(n + 1) of the library
// and the recurrence n! = n (n - 1)! give the reference.
TEST(KernelFactor, AccurateBetweenZeroAndOne) {
    constexpr double euler = 0.5772156649015329, zeta3 = 1.2020569031595942;
    for (double n : {1e-300, 1e-10, 1e-5}) {
        // The series is used for tiny n because forming n + 1 for the library would drop digits of
        // n; at 1e-300 the sum is simply 1. Terms from n^4 on are about 1e-20 at n = 1e-5, far
        // below the tolerance.
        double series = 1.0 - euler * n + (euler * euler / 2 + pi * pi / 12) * n * n -
                        (euler * euler * euler / 6 + euler * pi * pi / 12 + zeta3 / 3) * n * n * n;
        EXPECT_TRUE(near(factor(n), series, 4e-16)) << n;
    }
    for (double n : {0.001, 0.05, 0.25, 0.5, 0.75, 0.999}) {
        EXPECT_TRUE(near(factor(n), std::tgamma(n + 1), 1e-15)) << n;
        EXPECT_TRUE(near(factor(n + 1), (n + 1) * factor(n), 1e-15)) << n;
    }
    double worst = 0;
    for (int i = 1; i < 1000; ++i) {
        double n = i / 1000.0;
        // Dividing by the reference gives a true relative error. `near` would be looser here,
        // since these factorials lie below 1 and its bound is then absolute.
        worst = std::fmax(worst, std::fabs(factor(n) - std::tgamma(n + 1)) / std::tgamma(n + 1));
    }
    EXPECT_LT(worst, 1e-15);
}

// The factorial has poles at the negative integers. Code 36 reports them and the result is -0.0;
// as -0.0 == 0.0, only the sign bit tells the two zeros apart. Large arguments such as -1e20 count
// too, because doubles of that size are whole numbers.
TEST(KernelFactor, NegativeIntegersAreRefused) {
    for (double n : {-1.0, -3.0, -1e6, -1e20}) {
        aplerr = 0;
        double result = factor(n);
        EXPECT_EQ(aplerr, 36) << n;
        EXPECT_EQ(result, 0.0);
        EXPECT_TRUE(std::signbit(result));
    }
}

// Beyond the range where stepping by one can matter, and for the IEEE
// specials, factor answers at once with the IEEE value. Between -171 and
// -172 the factorial is still a normal number, though the product of the
// steps is not; far below the normal range it is a signed 0.
TEST(KernelFactor, ReturnsForEveryArgument) {
    // The sign alternates between neighbouring poles: (-0.5)! is positive, (-1.5)! negative,
    // (-2.5)! positive. So -179.5 underflows to -0.0 and -180.5 to 0.0. Overflow and underflow are
    // ordinary results here and leave `aplerr` at 0.
    struct {
        double n, expected;
    } cases[] = {
        {171, inf}, {171.5, inf}, {1e20, inf}, {1e300, inf}, {inf, inf}, {-inf, -inf},
        {-179.5, -0.0}, {-180.5, 0.0}, {-2000.5, 0.0}, {-2001.5, -0.0}, {5e15 + 0.5, inf},
        {9007199254740992.0, inf},
    };
    for (auto& c : cases) {
        double result = factor(c.n);
        EXPECT_EQ(aplerr, 0) << c.n;
        EXPECT_EQ(result, c.expected) << c.n;
        EXPECT_EQ(std::signbit(result), std::signbit(c.expected)) << c.n;
    }
    EXPECT_TRUE(std::isnan(factor(NaN())));
    EXPECT_EQ(aplerr, 0);
    // -171.5! = pi / (sin(-170.5 pi) 170.5!), the smallest normal factorial of its sign.
    EXPECT_NEAR(factor(-171.5) / -3.3127395215386074e-308, 1.0, 1e-13);
    EXPECT_NEAR(factor(-171.25) / factor(-170.25), 1.0 / -170.25, 1e-13);
}

// Below the normal range a factorial keeps every digit its subnormal holds:
// within one unit of the smallest subnormal of the exact value.
TEST(KernelFactor, SubnormalFactorialsToTheLastUnit) {
    // The reference is a long double so that, where that type is wider, it is not itself rounded
    // to the subnormal grid of double. At -178.2 the value is only about 11 units of that grid, so
    // a relative tolerance would mean little.
    const struct {
        double n;
        long double exact;
    } cases[] = {
        {-171.75, -1.29531017388359842804e-308L}, {-172.5, 1.93162654317119960047e-310L},
        {-173.5, -1.1197835032876519423e-312L},   {-175.5, -3.69861523921835773615e-317L},
        {-177.5, -1.19403573415279944348e-321L},  {-177.9, -4.87134938639172731187e-322L},
        {-178.2, 5.41522615332239488337e-323L},
    };
    for (auto& c : cases) {
        const double result = factor(c.n);
        EXPECT_EQ(aplerr, 0) << c.n;
        EXPECT_LE(std::fabs(result - c.exact), 4.9406564584124654e-324L) << c.n << ": " << result;
    }
}

// The lower index comes first: binom(2, 5) is 5 over 2. A negative upper index follows the falling
// product, (-3)(-4) / 2 = 6, and with both negative the symmetric index is used: -1 over -3 equals
// -1 over 2, (-1)(-2) / 2 = 1.
TEST(KernelBinom, WholeNumbers) {
    struct {
        double a, b, expected;
    } cases[] = {
        {2, 5, 10}, {7, 5, 0}, {2, -3, 6}, {-3, -1, 1}, {-2, -1, -1}, {0, 9, 1}, {4, 4, 1},
        {-1, 3, 0}, {-2, -5, 0}, {3, -2, -4}, {1, 1e300, 1e300},
        {3, 1e17, 1e17 * (1e17 - 1) * (1e17 - 2) / 6},   // b - 1 == b in double precision
    };
    for (auto& c : cases) {
        aplerr = 99;
        EXPECT_TRUE(near(binom(c.a, c.b), c.expected)) << c.a << " " << c.b;
        EXPECT_EQ(aplerr, 0);
    }
}

// Past 170 the factorial of the lower index overflows, and below it the
// product of the factors may; the coefficient is then built from the smaller
// index, and is infinite once it overflows.
TEST(KernelBinom, LargeIndicesStayFinite) {
    EXPECT_TRUE(near(binom(200, 400), 1.0295250013541443e119, 1e-12));
    // The smaller index is 400 - 398 = 2, so the result is 400 * 399 / 2 = 79800.
    EXPECT_TRUE(near(binom(398, 400), 79800.0));
    EXPECT_EQ(binom(1e20, 2e20), inf);
    EXPECT_EQ(binom(5000, 10000), inf);
    EXPECT_TRUE(near(binom(201, -2), -202.0));   // (-1)^201 binom(201, 202)
    // Below 171 the product of the factors can overflow on its own.
    EXPECT_TRUE(near(binom(170, 200), 4.096817050221278e35, 1e-12));
    EXPECT_TRUE(near(binom(150, -100), 2.4252098371136425e71, 1e-12));  // binom(150, 249)
}

TEST(KernelBinom, RealArguments) {
    aplerr = 0;
    // The upper argument -2 is a pole of the factorial and the lower one is not whole, so the call
    // reports code 40 and gives 0.
    EXPECT_EQ(binom(0.5, -2), 0.0);
    EXPECT_EQ(aplerr, 40);
    EXPECT_TRUE(near(binom(0.5, 2.5), factor(2.5) / (factor(0.5) * factor(2.0))));
    EXPECT_TRUE(std::isnan(binom(NaN(), 3)));
    EXPECT_TRUE(std::isnan(binom(2, NaN())));
}

// The third argument selects the value (1) or its logarithm (0), and the fourth is a tolerance. An
// imaginary part of 1e-16 lies below 1e-15 and the argument counts as real: the result is 3! = 6
// with an exact 0 beside it. The 9s show that both parts are written.
TEST(KernelGammax, ARealArgumentGoesThroughFactor) {
    double z[2] = {3, 1e-16}, result[2] = {9, 9};
    gammax(z, result, 1, 1e-15);
    EXPECT_EQ(result[0], 6.0);
    EXPECT_EQ(result[1], 0.0);
    EXPECT_EQ(aplerr, 0);
    double pole[2] = {-2, 0};
    gammax(pole, result, 1, 1e-15);
    EXPECT_EQ(aplerr, 36);
}

TEST(KernelGammax, AgreesWithTheComplexGamma) {
    // The function is the factorial, not gamma at z itself: the expected values are Gamma(z + 1),
    // so the row (0, 1) holds Gamma(1 + i).
    struct {
        double re, im, expected_re, expected_im;
    } cases[] = {
        {2, 0.5, 1.7024242771188996739, 0.85317160381653221046},
        {-2.5, 0.7, 0.50984337526439301704, 0.28204327124973516545},   // reflected
        {0, 1, 0.49801566811835604271, -0.15494982830181068512},
        {10.3, -4.2, -2603304.8886882400585, 2070953.94446129406},
        {-7.2, -0.3, -0.00050195522350562209866, 0.0023821276690863544712},
        {0.5, 30, -6.0182953417191392664e-20, -2.5027616207525049931e-19},
        {150, 2, -4.6429667573994599236e+262, -3.1983574206046659562e+262},
    };
    for (auto& c : cases) {
        double z[2] = {c.re, c.im}, result[2];
        gammax(z, result, 1, 1e-15);
        EXPECT_EQ(aplerr, 0);
        // Both parts are measured against the modulus, since the smaller part may have lost digits
        // to cancellation. The sizes run from 1e-19 to 1e262, which rules out a fixed bound.
        double scale = std::hypot(c.expected_re, c.expected_im);
        EXPECT_NEAR(result[0], c.expected_re, 1e-12 * scale) << c.re << " " << c.im;
        EXPECT_NEAR(result[1], c.expected_im, 1e-12 * scale) << c.re << " " << c.im;
        EXPECT_EQ(z[0], c.re);   // the argument is only read
    }
}

TEST(KernelGammax, PoleAndLogarithm) {
    double z[2] = {-1, 0.1}, result[2] = {5, 5};
    // z + 1 = 0.1i has modulus 0.1, equal to the tolerance passed. The complex path reports 130,
    // where the real path above gave 36, and clears both parts.
    gammax(z, result, 1, 0.1);   // the shifted argument sits on the pole within #CT
    EXPECT_EQ(aplerr, 130);
    EXPECT_EQ(result[0], 0.0);
    EXPECT_EQ(result[1], 0.0);

    double w[2] = {2, 0.5}, value[2], logarithm[2];
    gammax(w, value, 1, 1e-15);
    gammax(w, logarithm, 0, 1e-15);
    EXPECT_TRUE(near(logarithm[0], std::log(std::hypot(value[0], value[1]))));
    // The angle matches atan2 directly because it is small here, about 0.46, so no multiple of 2
    // pi separates the two.
    EXPECT_TRUE(near(logarithm[1], std::atan2(value[1], value[0])));
}

TEST(KernelBinomC, ComplexCoefficients) {
    complex_number a{2, 0}, b{4, 0}, result;
    binomC(&a, &b, &result, 1e-15);
    EXPECT_TRUE(near(result.real, 6.0));
    EXPECT_EQ(result.imaginary, 0.0);

    // The result may be either operand.
    complex_number k{1, 1}, n{3, 0.5};
    complex_number expected;
    binomC(&k, &n, &expected, 1e-15);
    // `n` is both operand and result, so it must be read before it is written. The reference is
    // computed first, as this call destroys `n`; that is why `narg` spells out 3 + 0.5i again.
    binomC(&k, &n, &n, 1e-15);
    EXPECT_EQ(n.real, expected.real);
    EXPECT_EQ(n.imaginary, expected.imaginary);
    // k! (n - k)! C = n!
    double kf[2], df[2], nf[2], karg[2] = {1, 1}, darg[2] = {2, -0.5}, narg[2] = {3, 0.5};
    gammax(karg, kf, 1, 1e-15);
    gammax(darg, df, 1, 1e-15);
    gammax(narg, nf, 1, 1e-15);
    // `pre` and `pim` are the parts of k! (n - k)!, with n - k = 2 - 0.5i. Multiplying by the
    // coefficient must give back n!, which checks it without a table.
    double pre = kf[0] * df[0] - kf[1] * df[1], pim = kf[0] * df[1] + kf[1] * df[0];
    EXPECT_TRUE(near(pre * expected.real - pim * expected.imaginary, nf[0]));
    EXPECT_TRUE(near(pre * expected.imaginary + pim * expected.real, nf[1]));
}

// A NaN is the one value that differs from itself. The sign bit is tested separately because no
// comparison reveals it.
TEST(KernelNaNValue, IsUnequalToItself) {
    double x = NaN();
    EXPECT_NE(x, x);
    EXPECT_FALSE(std::signbit(x));
}

}  // namespace
