// edges_test.cpp: the pieces of the number kernel that the scalar functions
// use at the edges of the double range (the angle, the norm and its
// logarithm, the direction, the sine of a norm), as tables of values held to
// their exact results (edges.h).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "edges.h"
#include "number/math.h"

namespace {

using testedges::exacttext;
using testedges::INF;
using testedges::rightpart;

struct normrow {
    std::vector<double> parts;
    long double exact;
};

// The sign of a part decides the side of the negative real axis, however
// small the part; on the axis itself the angle is pi.
TEST(KernelEdges, AngleTakesTheSideOfTheCutFromTheSign) {
    struct {
        double x, y, angle;
    } rows[] = {
        {-1, 0.0, PI},           {-1, -0.0, PI},          {-1, 1e-300, PI},      {-1, -1e-300, -PI},
        {-1e-320, -1e-320, -0.75 * PI}, {1, -1e-300, -1e-300}, {1, 1e-320, 1e-320}, {0.0, 0.0, 0.0},
        {0.0, -1e-320, -PI / 2}, {NaN(), 0.0, 0.0},
    };
    for (const auto& r : rows) {
        EXPECT_TRUE(rightpart(angleof(r.x, r.y), r.angle)) << r.x << " " << r.y << ": " << angleof(r.x, r.y);
        EXPECT_EQ(complexlog(r.x, r.y).imaginary, angleof(r.x, r.y));
    }
}

// The logarithm of a norm beyond the largest double, of a subnormal one and
// of one beside 1 (0.6i0.8: the squares sum to one ulp above 1).
TEST(KernelEdges, LogarithmOfANorm) {
    const normrow rows[] = {
        {{1.7e+308, 1.7e+308}, 7.10073410483508213692e2L},
        {{1e-320, 0.0}, -7.36827240890973906151e2L},
        {{1.0, 1e-08}, 4.99999999999999995923e-17L},
        {{0.6, 0.8}, 2.2204460492503131548e-17L},
        {{1.0, 0.0}, 0.0L},
        {{3.0, 4.0}, 1.6094379124341003746L},
        {{1e-300, 1e-300}, -6.90428954307933732526e2L},
        {{0.0, -1e-320}, -7.36827240890973906151e2L},
        {{1.7e+308, 1.7e+308, 1.7e+308, 1.7e+308, 1.7e+308, 1.7e+308, 1.7e+308, 1.7e+308}, 7.10766557664068159002e2L},
        {{1.0, 1e-20, 1e-20, 1e-20}, 1.49999999999999983546e-40L},
        {{0.6, 0.0, 0.0, 0.8}, 2.2204460492503131548e-17L},
        {{1e-320, 1e-320, 1e-320, 1e-320}, -7.36134093710413960842e2L},
        {{0.5, 0.5, 0.5, 0.5}, 0.0L},
        {{0.7, 0.1, -0.7, 0.1}, -6.10622663543836114489e-17L},
    };
    for (const normrow& r : rows) {
        const int n = int(r.parts.size());
        const double got = logmagnitudeof(r.parts.data(), n);
        EXPECT_TRUE(rightpart(got, r.exact)) << n << " parts from " << r.parts[0] << ": " << got << ", exact "
                                             << exacttext(r.exact);
        if (n == 2) {
            EXPECT_EQ(logmagnitudeof(r.parts[0], r.parts[1]), got);
            EXPECT_EQ(complexlog(r.parts[0], r.parts[1]).real, got);
        }
    }
}

TEST(KernelEdges, NormWithoutOverflowOrUnderflowOfTheSquares) {
    const normrow rows[] = {
        {{1e-320, 1e-320, 1e-320, 1e-320}, 1.99997773436536601083e-320L},
        {{1e+200, 1e+200}, 1.414213562373095006e200L},
        {{1e-200, 1e-200}, 1.41421356237309502349e-200L},
        {{1.7e+308, 1.0}, 1.69999999999999993883e308L},
        {{3e-320, 4e-320}, 4.99994433591341502707e-320L},
        {{1e-160, 1e-160, 1e-160, 1e-160, 1e-160, 1e-160, 1e-160, 1e-160}, 2.82842712474619006546e-160L},
    };
    for (const normrow& r : rows) {
        const int n = int(r.parts.size());
        const double got = magnitudeof(r.parts.data(), n);
        EXPECT_TRUE(rightpart(got, r.exact)) << n << " parts from " << r.parts[0] << ": " << got;
        if (n == 2) {
            EXPECT_EQ(magnitudeof(r.parts[0], r.parts[1]), got);
        }
    }
}

TEST(KernelEdges, DirectionOfValuesBeyondTheRangeAndOfSubnormals) {
    struct {
        std::vector<double> parts;
        std::vector<long double> exact;
    } rows[] = {
        {{1e-320, 1e-320}, {7.07106781186547524401e-1L, 7.07106781186547524401e-1L}},
        {{1.7e+308, 1.7e+308}, {7.07106781186547524401e-1L, 7.07106781186547524401e-1L}},
        {{1.7e+308, 1.7e+308, 1.7e+308, 1.7e+308, 1.7e+308, 1.7e+308, 1.7e+308, 1.7e+308}, {3.535533905932737622e-1L, 3.535533905932737622e-1L, 3.535533905932737622e-1L, 3.535533905932737622e-1L, 3.535533905932737622e-1L, 3.535533905932737622e-1L, 3.535533905932737622e-1L, 3.535533905932737622e-1L}},
        {{3e-320, 0.0, -4e-320, 0.0}, {6.0e-1L, 0.0L, -8.0e-1L, 0.0L}},
        {{1e-300, 1e-310}, {9.99999999999999999995e-1L, 9.99999999999996919869e-11L}},
        {{1.7e+308, 1e-300}, {1.0L, 0.0L}},
    };
    for (const auto& r : rows) {
        const int n = int(r.parts.size());
        std::vector<double> unit(n), same = r.parts;
        unitof(r.parts.data(), n, unit.data());
        unitof(same.data(), n, same.data());   // in place
        for (int k = 0; k < n; ++k) {
            EXPECT_TRUE(rightpart(unit[k], r.exact[k])) << "part " << k << " of " << r.parts[0] << ": " << unit[k];
            EXPECT_EQ(same[k], unit[k]);
        }
    }
}

// A large norm has the sine of every digit of its exact value: the norm of
// 1e15i3e14 needs about 100 bits for it, that of 1e300i-1e300 about 1060,
// and a norm beyond the largest double has its sine too.
TEST(KernelEdges, SineAndCosineOfANorm) {
    struct {
        std::vector<double> parts;
        long double sine, cosine, norm;
    } rows[] = {
        {{1e+160}, 3.8651808239345276272e-1L, 9.22281828934565999366e-1L, 1.00000000000000000653e160L},
        {{0.0, 1e+160, 0.0}, 3.8651808239345276272e-1L, 9.22281828934565999366e-1L, 1.00000000000000000653e160L},
        {{3e+20, 4e+20}, 3.57106348317182744354e-1L, -9.340637322964461149e-1L, 5.0e20L},
        {{1e-200, 1e-200}, 1.41421356237309502349e-200L, 1.0L, 1.41421356237309502349e-200L},
        {{1e-320, 0.0, 1e-320}, 1.41419781819185793301e-320L, 1.0L, 1.41419781819185793301e-320L},
        {{1.0, 2.0, 2.0}, 1.41120008059867222101e-1L, -9.89992496600445457272e-1L, 3.0L},
        {{1e+300, 0.0, 0.0, 0.0, 0.0, 0.0, 10000000000.0}, -8.17881912115908597046e-1L, -5.75386111957549046688e-1L, 1.0000000000000000525e300L},
        {{1e+22, 1.0}, -8.52200849767188801773e-1L, 5.23214785395138945498e-1L, 1.0e22L},
        {{0.0, 0.0}, 0.0L, 1.0L, 0.0L},
        {{1000000000000000.0, 300000000000000.0}, 9.34748319628667883755e-1L, -3.55310538756426057555e-1L, 1.04403065089105501798e15L},
        {{7000000000000.0, 1000000000000.0, 3000000000000.0}, -4.93674539119340920395e-1L, -8.69646738293950212678e-1L, 7.68114574786860817577e12L},
        {{0.0, 0.0, 1e+25, 0.0, 1000000000.0}, -3.05257752521642418915e-1L, 9.52269764575897742725e-1L, 1.0000000000000000906e25L},
        {{1.7e+308, 1.7e+308}, 3.01131982735847319222e-1L, 9.5358247098695000712e-1L, INF},
        {{-1.7e+308, 1.7e+308, 1.0}, 3.01131982735847319222e-1L, 9.5358247098695000712e-1L, INF},
        {{1e+300, -1e+300}, -9.9702478908054449004e-1L, -7.70815798936151322269e-2L, 1.41421356237309512305e300L},
        {{1e+20, 1e+300, -1e+300}, -9.9702478908054449004e-1L, -7.70815798936151322269e-2L, 1.41421356237309512305e300L},
        {{1.7976931348623157e+308, 1e+300}, 9.05049940452824483648e-1L, -4.25305308321373830797e-1L, 1.7976931348623157e308L},
        {{1.7e+308, 1.7e+308, 1.7e+308, 1.7e+308, 1.7e+308, 1.7e+308, 1.7e+308}, -9.99137042538107026929e-1L, 4.15351685708016523918e-2L, INF},
        {{1e+160, 3e+159, 1e-300}, -6.23760529330291736358e-1L, 7.81615507810326305901e-1L, 1.04403065089105502928e160L},
        {{3e+25, 4e+25}, 4.82931181718053675889e-1L, 8.75658308773692970231e-1L, 5.00000000000000032414e25L},
        {{1000000000000000.0, 1000000000000000.0, 1000000000000000.0}, 1.54917969225011845583e-1L, 9.87927336807317161867e-1L, 1.73205080756887729353e15L},
    };
    for (const auto& r : rows) {
        double sine, cosine, norm;
        sinecosineofnorm(r.parts.data(), int(r.parts.size()), sine, cosine, norm);
        EXPECT_TRUE(rightpart(sine, r.sine, 1e-12)) << r.parts.size() << " parts from " << r.parts[0] << ": " << sine;
        EXPECT_TRUE(rightpart(cosine, r.cosine, 1e-12)) << r.parts.size() << " parts from " << r.parts[0] << ": " << cosine;
        EXPECT_TRUE(rightpart(norm, r.norm)) << r.parts.size() << " parts from " << r.parts[0] << ": " << norm;
    }
}

}  // namespace
