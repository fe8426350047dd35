// edges_test.cpp: the monadic scalar functions at the edges of the double
// range, as tables of values held to their exact results (edges.h): values
// beyond the largest double and subnormal ones, tiny parts beside large ones,
// the two sides of the cuts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/operationtable.h"
#include "edges.h"
#include "items.h"

namespace {

using testedges::INF;
using testitems::C;
using testitems::O;
using testitems::Q;
using testitems::R;

class MonadicEdges : public testedges::EdgeStack {};

// The conjugate over the sum of the squares, that sum scaled where it would
// leave the range of doubles: 1e160i0 has the reciprocal 1e-160, not 0, and
// 1e-300i0 the reciprocal 1e300, not inf and NaN; the reciprocals of
// subnormal values lie beyond the largest double.
TEST_F(MonadicEdges, ReciprocalOfHypercomplexValues) {
    table(reciprocal, "RECIPROCAL", {
        {C(1e+160, 0.0), {9.99999999999999993472e-161L, 0.0L}},
        {C(1e-300, 0.0), {9.99999999999999974941e299L, 0.0L}},
        {C(0.0, -1e-300), {0.0L, 9.99999999999999974941e299L}},
        {C(1.7e+308, 1.7e+308), {2.94117647058823539995e-309L, -2.94117647058823539995e-309L}},
        {C(1e-320, 1e-320), {INF, -INF}},
        {C(3e+154, 4e+154), {1.19999999999999997233e-155L, -1.59999999999999988372e-155L}},
        {C(-2e-160, 1e-160), {-4.00000000000000004545e159L, -2.00000000000000002273e159L}},
        {Q(1e+160, 0.0, 0.0, 0.0), {9.99999999999999993472e-161L, 0.0L, 0.0L, 0.0L}},
        {Q(1e-300, 1e-300, 0.0, 0.0), {4.9999999999999998747e299L, -4.9999999999999998747e299L, 0.0L, 0.0L}},
        {Q(0.0, 0.0, 0.0, 1.7e+308), {0.0L, 0.0L, 0.0L, -5.88235294117647079989e-309L}},
        {Q(1e-320, -1e-320, 1e-320, 1e-320), {INF, INF, -INF, -INF}},
        {O({1e+200, 1e+200, 1e+200, 1e+200, 1e+200, 1e+200, 1e+200, 1e+200}), {1.25000000000000003783e-201L, -1.25000000000000003783e-201L, -1.25000000000000003783e-201L, -1.25000000000000003783e-201L, -1.25000000000000003783e-201L, -1.25000000000000003783e-201L, -1.25000000000000003783e-201L, -1.25000000000000003783e-201L}},
        {O({1e-310, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, -1e-310}), {INF, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L, INF}},
        {O({0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1e-300}), {0.0L, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L, -9.99999999999999974941e299L}},
    });
}

// The norm of the vector part formed without overflow of its squares and
// to every digit its sine needs, so that parts of 1e160 or 1e300 have their
// sine and cosine (not NaN), even two of them or a norm beyond the largest
// double; subnormal and tiny parts keep their digits; a tiny sine keeps its
// product with an exponential that has overflowed.
TEST_F(MonadicEdges, ExponentialOfLargeAndTinyVectorParts) {
    table(exponential, "EXPONENTIAL", {
        {Q(0.0, 0.0, 0.0, 1e+160), {9.22281828934565999366e-1L, 0.0L, 0.0L, 3.8651808239345276272e-1L}},
        {Q(0.0, 1e-200, 1e-200, 0.0), {1.0L, 9.999999999999999821e-201L, 9.999999999999999821e-201L, 0.0L}},
        {Q(1.0, 1e-320, 0.0, 0.0), {2.71828182845904523536L, 2.71825156632403289479e-320L, 0.0L, 0.0L}},
        {Q(-1.0, 0.0, 1e+300, 0.0), {-2.11672721324752089874e-1L, 0.0L, -3.00881940773431155692e-1L, 0.0L}},
        {Q(2.0, 3e-300, -4e-300, 0.0), {7.38905609893065022723L, 2.21671682967919524621e-299L, -2.95562243957226016496e-299L, 0.0L}},
        {Q(0.0, 1e-160, 1e-160, 1e-160), {1.0L, 9.99999999999999988637e-161L, 9.99999999999999988637e-161L, 9.99999999999999988637e-161L}},
        {Q(700.0, 0.0, 0.0, 1e-20), {1.01423205473500450946e304L, 0.0L, 0.0L, 1.01423205473500445383e284L}},
        {Q(0.5, 1.0, 2.0, 2.0), {-1.63222168697867872892L, 7.75558530032255373932e-2L, 1.55111706006451074786e-1L, 1.55111706006451074786e-1L}},
        {O({0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1e+300}), {-5.75386111957549046688e-1L, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L, -8.17881912115908597046e-1L}},
        {O({1.0, 0.0, 1e-320, 0.0, 0.0, 0.0, 0.0, 0.0}), {2.71828182845904523536L, 0.0L, 2.71825156632403289479e-320L, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L}},
        {O({0.0, 1e-200, 0.0, 1e-200, 0.0, 0.0, 0.0, 1e-200}), {1.0L, 9.999999999999999821e-201L, 0.0L, 9.999999999999999821e-201L, 0.0L, 0.0L, 0.0L, 9.999999999999999821e-201L}},
        {O({0.0, 1e-20, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}), {1.0L, 9.99999999999999945153e-21L, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L}},
        {C(1000.0, 1e-300), {INF, 1.97007111401704704326e134L}},
        {Q(1.0, -1.7e+308, 1.7e+308, 1.0), {2.59210590282090091933L, -5.7881045580210987869e-1L, 5.7881045580210987869e-1L, 3.40476738707123470304e-309L}},
        {Q(0.0, -1e+20, 1e+300, -1e+300), {-7.70815798936151322269e-2L, 7.05002989369940233233e-281L, -7.05002989369940270249e-1L, 7.05002989369940270249e-1L}},
        {Q(0.0, 1.7e+308, -1e+300, 1.0), {-3.25156671589854010992e-1L, -9.45660160375072475501e-1L, 5.56270682573572093635e-9L, -5.56270682573572064428e-309L}},
        {Q(1000.0, 1e-300, 0.0, 0.0), {INF, 1.97007111401704704326e134L, 0.0L, 0.0L}},
        {O({0.0, 1e+160, 1e+160, 1e+160, 1e+160, 1e+160, 1e+160, 1e+160}), {9.70643926469312914545e-1L, -9.09084060298646058415e-2L, -9.09084060298646058415e-2L, -9.09084060298646058415e-2L, -9.09084060298646058415e-2L, -9.09084060298646058415e-2L, -9.09084060298646058415e-2L, -9.09084060298646058415e-2L}},
        {O({1.0, 0.0, 1e+20, 1.7e+308, 1e-20, 0.0, -1e-160, -1.7e+308}), {2.59210590282090091933L, 0.0L, 3.40476738707123470304e-289L, 5.7881045580210987869e-1L, 0.0L, 0.0L, 0.0L, -5.7881045580210987869e-1L}},
        {O({800.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1e-300, 1e-300}), {INF, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L, 2.72637457211256663569e47L, 2.72637457211256663569e47L}},
    });
}

// The logarithm of the magnitude, scaled where its squares would leave the
// range of doubles (-736.83 for 1e-320, 710.07 for 1.7e308i1.7e308) and
// near 1 formed from the exact squares less 1 (5e-41 for 1i1e-20, 2.2e-17
// for 0.6i0.8, whose squares sum to one ulp more than 1); the angle keeps a
// tiny vector part, whose sign decides the side of the negative real axis.
TEST_F(MonadicEdges, NaturalLogBeyondTheRangeAndNearOne) {
    table(naturallog, "NATURALLOG", {
        {C(1.7e+308, 1.7e+308), {7.10073410483508213692e2L, 7.85398163397448309616e-1L}},
        {C(1.0, 1e-20), {4.99999999999999945153e-41L, 9.99999999999999945153e-21L}},
        {C(-1.0, -1e-20), {4.99999999999999945153e-41L, -3.14159265358979323845L}},
        {C(-1.0, 1e-20), {4.99999999999999945153e-41L, 3.14159265358979323845L}},
        {C(1e-320, 0.0), {-7.36827240890973906151e2L, 0.0L}},
        {C(1e-320, 1e-320), {-7.36480667300693933496e2L, 7.85398163397448309616e-1L}},
        {C(1.0, 1e-08), {4.99999999999999995923e-17L, 9.99999999999999987589e-9L}},
        {C(0.6, 0.8), {2.2204460492503131548e-17L, 9.27295218001612276837e-1L}},
        {Q(1e-320, 0.0, 0.0, 0.0), {-7.36827240890973906151e2L}},
        {Q(1e+200, 0.0, 0.0, 0.0), {4.60517018598809136773e2L}},
        {Q(1.7e+308, 1.7e+308, 1.7e+308, 1.7e+308), {7.10419984073788186347e2L, 6.04599788078072616865e-1L, 6.04599788078072616865e-1L, 6.04599788078072616865e-1L}},
        {Q(1.0, 1e-20, 1e-20, 1e-20), {1.49999999999999983546e-40L, 9.99999999999999945153e-21L, 9.99999999999999945153e-21L, 9.99999999999999945153e-21L}},
        {Q(-1.0, 1e-20, 0.0, 0.0), {4.99999999999999945153e-41L, 3.14159265358979323845L, 0.0L, 0.0L}},
        {Q(-1.0, -1e-20, 0.0, 0.0), {4.99999999999999945153e-41L, -3.14159265358979323845L, 0.0L, 0.0L}},
        {Q(1e-300, 0.0, 1e-300, 0.0), {-6.90428954307933732526e2L, 0.0L, 7.85398163397448309616e-1L, 0.0L}},
        {Q(0.6, 0.0, 0.8, 0.0), {2.2204460492503131548e-17L, 0.0L, 9.27295218001612276837e-1L, 0.0L}},
        {Q(0.7, 0.1, -0.7, 0.1), {-6.10622663543836114489e-17L, 1.11378114076603336887e-1L, -7.79646798536223265467e-1L, 1.11378114076603336887e-1L}},
        {O({0.7, 0.0, 0.0, 0.0, 0.1, -0.7, 0.1, 0.0}), {-6.10622663543836114489e-17L, 0.0L, 0.0L, 0.0L, 1.11378114076603336887e-1L, -7.79646798536223265467e-1L, 1.11378114076603336887e-1L, 0.0L}},
        {Q(1.0, 1e-160, 0.0, 1e-160), {9.99999999999999977273e-321L, 9.99999999999999988637e-161L, 0.0L, 9.99999999999999988637e-161L}},
        {O({1.7e+308, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.7e+308}), {7.10073410483508213692e2L, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L, 7.85398163397448309616e-1L}},
        {O({1e-320, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}), {-7.36827240890973906151e2L}},
        {O({1.0, 0.0, 0.0, 0.0, 1e-20, 0.0, 0.0, 1e-20}), {9.99999999999999890307e-41L, 0.0L, 0.0L, 0.0L, 9.99999999999999945153e-21L, 0.0L, 0.0L, 9.99999999999999945153e-21L}},
        {O({-1.0, 0.0, 0.0, 0.0, 0.0, 0.0, -1e-300, 0.0}), {0.0L, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L, -3.14159265358979323846L, 0.0L}},
    });
}

// Each part over the norm of the scaled parts: the directions of values
// beyond the largest double and of subnormal ones lose no digit.
TEST_F(MonadicEdges, DirectionBeyondTheRangeAndOfSubnormals) {
    table(direction, "DIRECTION", {
        {C(1.7e+308, 1.7e+308), {7.07106781186547524401e-1L, 7.07106781186547524401e-1L}},
        {C(1e-320, 1e-320), {7.07106781186547524401e-1L, 7.07106781186547524401e-1L}},
        {C(3e-320, -4e-320), {6.0e-1L, -8.0e-1L}},
        {C(-1e-310, 0.0), {-1.0L, 0.0L}},
        {C(1.7e+308, 1.0), {1.0L, 5.88235294117647079989e-309L}},
        {Q(1e-320, 1e-320, 1e-320, 1e-320), {5.0e-1L, 5.0e-1L, 5.0e-1L, 5.0e-1L}},
        {Q(1.7e+308, -1.7e+308, 1.7e+308, -1.7e+308), {5.0e-1L, -5.0e-1L, 5.0e-1L, -5.0e-1L}},
        {Q(0.0, 0.0, 0.0, 1e-320), {0.0L, 0.0L, 0.0L, 1.0L}},
        {O({1.7e+308, 1.7e+308, 1.7e+308, 1.7e+308, 1.7e+308, 1.7e+308, 1.7e+308, 1.7e+308}), {3.535533905932737622e-1L, 3.535533905932737622e-1L, 3.535533905932737622e-1L, 3.535533905932737622e-1L, 3.535533905932737622e-1L, 3.535533905932737622e-1L, 3.535533905932737622e-1L, 3.535533905932737622e-1L}},
        {O({1e-320, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, -1e-320}), {7.07106781186547524401e-1L, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L, -7.07106781186547524401e-1L}},
    });
}

// A value marked cartesian into its magnitude, without overflow or underflow
// of its squares, and its angles, with the side of the cut that the sign of
// a tiny part gives and without overflow of the norms of the tails.
TEST_F(MonadicEdges, PolarMagnitudesAndAnglesAtTheEdges) {
    table(polar, "POLAR", {
        {C(0.0, 1e+160, _CARTESIAN_), {1.00000000000000000653e160L, 1.57079632679489661923L}},
        {C(1e-320, 0.0, _CARTESIAN_), {9.99988867182683005413e-321L, 0.0L}},
        {C(-1.0, -1e-20, _CARTESIAN_), {1.0L, -3.14159265358979323845L}},
        {C(-1.0, 1e-20, _CARTESIAN_), {1.0L, 3.14159265358979323845L}},
        {C(3e-320, 4e-320, _CARTESIAN_), {4.99994433591341502707e-320L, 9.27295218001612232429e-1L}},
        {C(1e+200, -1e+200, _CARTESIAN_), {1.414213562373095006e200L, -7.85398163397448309616e-1L}},
        {Q(0.0, 0.0, 0.0, 1e+160, _CARTESIAN_), {1.00000000000000000653e160L, 1.57079632679489661923L, 1.57079632679489661923L, 1.57079632679489661923L}},
        {Q(1e-320, 0.0, 0.0, 0.0, _CARTESIAN_), {9.99988867182683005413e-321L, 0.0L, 0.0L, 0.0L}},
        {Q(1e-320, 1e-320, 1e-320, 1e-320, _CARTESIAN_), {1.99997773436536601083e-320L, 1.04719755119659774615L, 9.55316618124509278164e-1L, 7.85398163397448309616e-1L}},
        {Q(-1.0, 0.0, -1e-20, 0.0, _CARTESIAN_), {1.0L, 3.14159265358979323845L, -1.57079632679489661923L, 0.0L}},
        {O({0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1e+160}, _CARTESIAN_), {1.00000000000000000653e160L, 1.57079632679489661923L, 1.57079632679489661923L, 1.57079632679489661923L, 1.57079632679489661923L, 1.57079632679489661923L, 1.57079632679489661923L, 1.57079632679489661923L}},
        {O({1e-320, 0.0, 0.0, 0.0, 0.0, 1e-320, 0.0, 0.0}, _CARTESIAN_), {1.41419781819185793301e-320L, 7.85398163397448309616e-1L, 1.57079632679489661923L, 1.57079632679489661923L, 1.57079632679489661923L, 1.57079632679489661923L, 0.0L, 0.0L}},
        {Q(1.0, 1.7e+308, 1.7e+308, 1.7e+308, _CARTESIAN_), {INF, 1.57079632679489661923L, 9.55316618124509278164e-1L, 7.85398163397448309616e-1L}},
        {O({1e+160, -1e+300, -1.0, 1.7e+308, 1.7e+308, 0.0, 1e+160, -1e+300}, _CARTESIAN_), {INF, 1.57079632679489661923L, 1.57079633095434827327L, 1.57079632679489661923L, 7.85398163397448318266e-1L, 5.8823529411764710409e-9L, 1.57079632679489661923L, -1.57079632679489661923L}},
    });
}

// The fractional parts compared exactly: 0i-1e-20 lies in the cell of -1i,
// as -1e-20 lies above -1; -1e-20i1e-30 has fractional parts summing just
// below 1.
TEST_F(MonadicEdges, ComplexAndHypercomplexFloorOfTinyParts) {
    table(flooring, "FLOOR", {
        {C(0.0, -1e-20), {0.0L, -1.0L}},
        {C(-1e-20, 1e-30), {-1.0L, 0.0L}},
        {C(-1e-20, -1e-20), {0.0L, -1.0L}},
        {C(0.5, 0.5), {1.0L, 0.0L}},
        {C(1e-300, -1e-300), {0.0L, 0.0L}},
        {C(2.5, -1e-20), {2.0L, 0.0L}},
        {Q(0.0, -1e-20, 0.0, 0.0), {0.0L, 0.0L, 0.0L, 0.0L}},
        {Q(-1e-20, -1e-20, -1e-20, -1e-20), {0.0L, -1.0L, -1.0L, -1.0L}},
        {O({0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, -1e-20}), {0.0L, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L}},
    });
}

// The mirror of FLOOR: 0i1e-20 has the ceiling 1i.
TEST_F(MonadicEdges, ComplexAndHypercomplexCeilingOfTinyParts) {
    table(ceiling, "CEILING", {
        {C(0.0, 1e-20), {0.0L, 1.0L}},
        {C(1e-20, -1e-30), {1.0L, 0.0L}},
        {C(1e-20, 1e-20), {0.0L, 1.0L}},
        {C(-0.5, -0.5), {-1.0L, 0.0L}},
        {C(-2.5, 1e-20), {-2.0L, 0.0L}},
        {Q(0.0, 1e-20, 0.0, 0.0), {0.0L, 0.0L, 0.0L, 0.0L}},
        {Q(1e-20, 1e-20, 1e-20, 1e-20), {0.0L, 1.0L, 1.0L, 1.0L}},
    });
}

// Down to the smallest normal number and below: -171.5 has the factorial
// -3.3127e-308 (not 0), though the product of its steps lies below the
// normal range, and -177.5 the subnormal -1.194e-321.
TEST_F(MonadicEdges, FactorialDownToTheNormalRangeAndBelow) {
    table(factorial, "FACTORIAL", {
        {R(-171.5), {-3.31273952153860731481e-308L}},
        {R(-175.5), {-3.69861523921835773615e-317L}},
        {R(-177.5), {-1.19403573415279944348e-321L}},
        {R(-171.25), {-1.693838749651419141e-307L}},
        {R(-171.0000001), {-1.37790034152841602124e-300L}},
        {R(-170.5), {5.64822088422332547175e-306L}},
        {R(170.5), {9.48336756682479933625e307L}},
        {R(171.5), {INF}},
        {R(-0.5), {1.7724538509055160273L}},
        {R(-1e-20), {1.00000000000000000001L}},
    });
}

// A NaN in the vector part beside zeros (the largest of the other parts 0,
// or no other part), beside 1 and beside an infinity: the functions that
// scale a value by its largest part give NaN in every part, never a number
// made with a scale taken from 0 (nor undefined behaviour, which the
// sanitizer build would report); on scalars and on a vector. (A complex NaN
// on the real axis keeps its angle 0, as angleof gives it.)
TEST_F(MonadicEdges, ScaledFunctionsOfValuesWithANaNPart) {
    const double nan = std::nan("");
    const std::vector<testitems::item> values = {
        C(0, nan), C(1, nan), Q(1, 0, nan, 0), Q(0, 0, nan, 0), Q(0, nan, 0, 0), Q(1, INFINITY, nan, 0),
        O({0, 0, 0, 0, 0, 0, nan, 0}), O({1, 0, 0, 0, 0, 0, 0, nan}),
    };
    const std::pair<testedges::monadicfunction, const char*> functions[] = {
        {naturallog, "NATURALLOG"}, {exponential, "EXPONENTIAL"}, {direction, "DIRECTION"}, {reciprocal, "RECIPROCAL"}};
    auto allnan = [](const data& cell) {
        for (double part : testedges::partsof(cell))
            if (!std::isnan(part)) return false;
        return true;
    };
    for (const auto& [function, name] : functions) {
        for (const testitems::item& value : values) {
            pointer v = testitems::scalar(value);
            const std::string where = testitems::describe(v);
            pointer result = run(function, v);
            EXPECT_TRUE(allnan(result.data_pointer[0])) << name << " of " << where;
            testitems::drop(result);
        }
        for (uint32_t type : {COMPLEX, QUATERNION, OCTONION}) {
            std::vector<testitems::item> kind;
            for (const testitems::item& value : values)
                if (value.type == type) kind.push_back(value);
            pointer result = run(function, testitems::vec(kind));
            for (size_t k = 0; k < kind.size(); ++k)
                EXPECT_TRUE(allnan(result.data_pointer[k])) << name << " of element " << k << " of a vector";
            testitems::drop(result);
        }
    }
}

// RECIPROCAL z is 1 z DIVIDE to the last bit.
TEST_F(MonadicEdges, ReciprocalIsOneOverTheValue) {
    const testitems::item values[] = {
        C(1e160, 0), C(1e-300, 0), C(1.7e308, 1.7e308), C(3, 4), C(-1e-320, 2e-320), C(1e154, -1e-154),
        Q(1e160, 0, 0, 0), Q(1, -2, 3, -4), Q(1e-300, 1e-300, 0, 0), Q(0, 1.7e308, 0, 1e-300),
        O({1e200, 1e200, 1e200, 1e200, 1e200, 1e200, 1e200, 1e200}), O({1, 2, 3, 4, 5, 6, 7, 8}),
        O({1e-310, 0, 0, 0, 0, 0, 0, -1e-300}),
    };
    for (const testitems::item& value : values) {
        pointer v = testitems::scalar(value);
        const std::string where = testitems::describe(v);
        const std::string reciprocal = testitems::describe(run(::reciprocal, v));
        testitems::drop(stack[1]);
        EXPECT_EQ(reciprocal, text(divide, testitems::scalar(testitems::I(1)), testitems::scalar(value))) << where;
    }
}

}  // namespace
