// kerneledges_test.cpp: the dyadic scalar functions of numbers at the edges of the
// double range, as tables of values held to their exact results (edges.h).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/operationtable.h"
#include "dyadic/circular.h"
#include "edges.h"
#include "items.h"

namespace {

using testedges::INF;
using testitems::C;
using testitems::I;
using testitems::O;
using testitems::Q;
using testitems::R;

class DyadicEdges : public testedges::EdgeStack {};

// The dividend's products with the divisor's conjugate scaled with the
// divisor's norm: a tiny dividend keeps its digits (1e-280, not
// 9.99989e-281), a subnormal one is not lost (1e-320 over 1e-20i), and 0
// over a tiny divisor is 0, not NaN.
TEST_F(DyadicEdges, DivideWithTinyAndHugeOperands) {
    table(divide, "DIVIDE", {
        {C(1e-300, 0.0), C(1e-20, 0.0), {1.00000000000000007991e-280L, 0.0L}},
        {R(1e-320), C(0.0, 1e-20), {0.0L, -9.99988867182683060259e-301L}},
        {R(0.0), C(1e-300, 0.0), {0.0L, 0.0L}},
        {C(1e-320, 1e-320), C(1e-300, 0.0), {9.99988867182682980355e-21L, 9.99988867182682980355e-21L}},
        {R(1.0), C(1e+160, 0.0), {9.99999999999999993472e-161L, 0.0L}},
        {R(1.0), C(1e-300, 1e-300), {4.9999999999999998747e299L, -4.9999999999999998747e299L}},
        {C(1.7e+308, 1.7e+308), C(1.7e+308, -1.7e+308), {0.0L, 1.0L}},
        {C(1e-300, 1e-300), C(1e-300, -1e-300), {0.0L, 1.0L}},
        {C(1e+300, 1e+300), C(1e+160, 1e+160), {1.00000000000000004598e140L, 0.0L}},
        {C(3e-320, 0.0), C(0.0, 1e-320), {0.0L, -3.0L}},
        {Q(1e-300, 0.0, 0.0, 0.0), Q(1e-20, 0.0, 0.0, 0.0), {1.00000000000000007991e-280L, 0.0L, 0.0L, 0.0L}},
        {R(1.0), Q(0.0, 0.0, 1e-300, 0.0), {0.0L, 0.0L, -9.99999999999999974941e299L, 0.0L}},
        {R(0.0), Q(1e-300, 0.0, 0.0, 0.0), {0.0L, 0.0L, 0.0L, 0.0L}},
        {Q(1e-320, 1e-320, 0.0, 0.0), Q(0.0, 0.0, 1e-300, 0.0), {0.0L, 0.0L, -9.99988867182682980355e-21L, -9.99988867182682980355e-21L}},
        {Q(1.7e+308, 0.0, 0.0, 0.0), Q(0.0, 1.7e+308, 0.0, 0.0), {0.0L, -1.0L, 0.0L, 0.0L}},
        {O({1e-300, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}), O({1e-20, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}), {1.00000000000000007991e-280L, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L}},
        {R(1e-320), O({0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1e-20}), {0.0L, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L, -9.99988867182683060259e-301L}},
    });
}

// Through the logarithm of the base: its real part beyond the range
// (1.7e308i1.7e308) and near 1 (1i1e-8, whose logarithm's real part 5e-17
// a large exponent makes the whole modulus of the result), its angle on the
// side of the cut that the sign of the imaginary part gives.
TEST_F(DyadicEdges, PowerThroughTheLogarithmAtTheEdges) {
    table(power, "POWER", {
        {C(1.0, 1e-08), R(-1e+20), {0.0L, 0.0L}},
        {C(1.7e+308, 1.7e+308), R(0.5), {1.43250882301545728303e154L, 5.93364582712122091495e153L}},
        {C(1.7e+308, 1.7e+308), R(0.3333333333333333), {6.00618102828119887921e102L, 1.6093513561230773154e102L}},
        {C(1e-320, 1e-320), R(0.5), {1.09867799772602639902e-160L, 4.55087327339036616022e-161L}},
        {C(1e+160, 1e+160), R(-1.0), {4.99999999999999996736e-161L, -4.99999999999999996736e-161L}},
        {C(-8.0, -1e-300), R(0.3333333333333333), {1.00000000000000006221L, -1.73205080756887716875L}},
    });
}

// The square root of a value just off the negative real axis lies on the
// side of the imaginary axis that the sign of its tiny part gives.
TEST_F(DyadicEdges, PowerTakesTheSideOfTheCutFromTheSign) {
    for (double side : {1e-20, -1e-20, 1e-300, -1e-300}) {
        pointer result = call(power, testitems::scalar(C(-4.0, side)), testitems::scalar(R(0.5)));
        EXPECT_EQ(result.data_pointer[0].Complex.number.imaginary, std::copysign(2.0, side)) << side;
        testitems::drop(result);
    }
}

// The quotient of two logarithms, each beyond the range or near 1 formed as
// NATURALLOG forms it, with the side of the cut of the tiny part's sign; the
// quotient scaled where the base's logarithm has a sum of squares out of
// range (1i1e-300: its logarithm is 1e-300i).
TEST_F(DyadicEdges, LogarithmBeyondTheRangeAndBesideTheCut) {
    table(logarithm, "LOGARITHM", {
        {R(10.0), C(1.7e+308, 1.7e+308), {3.08380963919210264511e2L, 3.41094088460460336871e-1L}},
        {C(2.0, 0.0), C(1.7e+308, 1.7e+308), {1.02441938797167058015e3L, 1.13309003545679845241L}},
        {R(10.0), C(-1.0, -1e-20), {2.17147240951625890006e-41L, -1.36437635384184134748L}},
        {R(10.0), C(-1.0, 1e-20), {2.17147240951625890006e-41L, 1.36437635384184134748L}},
        {R(10.0), C(1.0, 1e-08), {2.17147240951625912055e-17L, 4.34294481903251822261e-9L}},
        {C(1.7e+308, 1.7e+308), R(2.0), {9.76161509953449589392e-4L, -1.07971295048869550695e-6L}},
        {R(10.0), C(1e-320, 1e-320), {-3.19849489837116051557e2L, 3.41094088460460336871e-1L}},
        {C(1.0, 1e-300), R(-1e+20), {3.14159265358979315974e300L, -4.60517018598809125263e301L}},
        {C(1.0, 1e-320), R(1.0), {0.0L, 0.0L}},
        {C(1.0, 1e-300), C(1.0, 1.0), {7.85398163397448289934e299L, -3.46573590279972646024e299L}},
        {C(1e-320, 0.0), C(1e+300, 1e+300), {-9.3797034519623158286e-1L, -1.06591901033374157739e-3L}},
    });
}

// The tangents and the inverse tangent without overflow inside; the inverse
// functions of values beyond the largest double as the logarithm of the
// scaled value plus the scale's logarithm; the sides of the cuts by the sign
// of a tiny imaginary part; acosh of a real value inside (-1, 1) with the
// positive angle the formula gives (0.5i0 -6: 1.047i); the sines and
// cosines of values beyond the range keep a part that is exactly 0, and a
// small sine beside an overflowed hyperbolic function its product in range;
// the real roots of 1 - x x and x x - 1 keep their digits beside |x| = 1.
TEST_F(DyadicEdges, CircularWithoutOverflowAndOnBothSidesOfTheCuts) {
    table(circular, {
        {C(0.0, 1e+160), -3, {1.57079632679489661923L, 9.99999999999999993472e-161L}},
        {C(1.7e+308, 1e+20), 3, {0.0L, 1.0L}},
        {C(1e+20, 1.7e+308), 7, {1.0L, 0.0L}},
        {C(1e-300, 1e+300), 3, {0.0L, 1.0L}},
        {C(-1.7e+308, -1.7e+308), 7, {-1.0L, 0.0L}},
        {C(1e+300, 1e-300), -3, {1.57079632679489661923L, 0.0L}},
        {C(1.7e+308, 1.7e+308), -1, {7.85398163397448309616e-1L, 7.10766557664068159002e2L}},
        {C(1.7e+308, 1.7e+308), -2, {7.85398163397448309616e-1L, -7.10766557664068159002e2L}},
        {C(1.7e+308, 1.7e+308), -5, {7.10766557664068159002e2L, 7.85398163397448309616e-1L}},
        {C(1.7e+308, 1.7e+308), -6, {7.10766557664068159002e2L, 7.85398163397448309616e-1L}},
        {C(-1.7e+308, 1.7e+308), -5, {-7.10766557664068159002e2L, 7.85398163397448309616e-1L}},
        {C(-1.7e+308, -1.7e+308), -6, {7.10766557664068159002e2L, -2.35619449019234492885L}},
        {C(-1.0, -1e-20), -7, {-2.33724245202204295223e1L, -7.85398163397448309618e-1L}},
        {C(-1.0, -1e-20), 0, {9.99999999999999972579e-11L, -9.99999999999999972574e-11L}},
        {C(-1.0, -1e-20), -6, {9.99999999999999972577e-11L, -3.14159265348979323846L}},
        {C(-2.0, -1e-20), -6, {1.31695789692481670863L, -3.14159265358979323846L}},
        {C(2.0, -1e-20), -1, {1.57079632679489661923L, -1.31695789692481670863L}},
        {C(-2.0, 1e-20), -2, {3.14159265358979323846L, -1.31695789692481670863L}},
        {C(0.0, -2.0), -3, {1.57079632679489661923L, -5.49306144334054845698e-1L}},
        {C(2.0, -1e-20), -7, {5.49306144334054845698e-1L, -1.57079632679489661923L}},
        {C(1.0, 1e-20), -7, {2.33724245202204295223e1L, 7.85398163397448309618e-1L}},
        {C(0.5, 0.0), -6, {0.0L, 1.04719755119659774615L}},
        {C(0.5, -0.0), -6, {0.0L, 1.04719755119659774615L}},
        {C(-0.5, 0.0), -6, {0.0L, 2.09439510239319549231L}},
        {C(1e-20, 1e-20), -6, {9.99999999999999945153e-21L, 1.57079632679489661922L}},
        {C(0.0, 1e+20), 1, {0.0L, INF}},
        {C(0.0, 1e+20), 2, {INF, 0.0L}},
        {C(1e+20, 0.0), 5, {INF, 0.0L}},
        {C(1e+20, 0.0), 6, {INF, 0.0L}},
        {C(-1e+300, 0.0), 5, {-INF, 0.0L}},
        {C(0.0, -800.0), 1, {0.0L, -INF}},
        {C(1000.0, 1e-300), 5, {INF, 9.85035557008523521629e133L}},
        {C(1000.0, -1e-300), 6, {INF, -9.85035557008523521629e133L}},
        {C(-1000.0, 1e-300), 5, {-INF, 9.85035557008523521629e133L}},
        {C(1e-300, 1000.0), 1, {9.85035557008523521629e133L, INF}},
        {C(1e-300, -1000.0), 2, {INF, 9.85035557008523521629e133L}},
        {C(1400.0, 1e-300), 6, {INF, 5.14333330425994604483e307L}},
        {R(1.000000001), -4, {4.47213614113070373069e-5L}},
        {R(0.999999999), 0, {4.47213589064122371701e-5L}},
        {R(-0.9999999999), 0, {1.41421362084401590649e-5L}},
        {R(1.0000000001), -4, {1.41421362091472659339e-5L}},
        {C(1.0000000001, 0.0), -4, {1.41421362091472659339e-5L, 0.0L}},
    });
}

// A product whose terms or partial sums overflow beside parts within the
// range: the parts that overflow are the infinities of their signs and the
// others keep their values (1e20i1e20 times 1.7e308 in every part has the
// parts 0, inf, 0, inf, where the plain form gives NaN beside inf), on every
// pair of kinds; the last row of each kind is still within the plain form.
TEST_F(DyadicEdges, ProductsBesideAnOverflowingPart) {
    table(multiply, "MULTIPLY", {
        {C(1e+20, 1e+20), Q(1.7e+308, 1.7e+308, 1.7e+308, 1.7e+308), {0.0L, INF, 0.0L, INF}},
        {Q(1.0, 1.0, 1.0, 1e-20), Q(1e-20, 1.7e+308, 1.7e+308, 1.7e+308),
         {-INF, INF, 1.69999999999999984559e+288L, 1.69999999999999993883e+308L}},
        {C(1e+300, 1e+300), C(1e+10, -1e+10), {INF, 0.0L}},
        {C(1e+300, 1e+300), C(-1e+160, 1e+160), {-INF, 0.0L}},
        {C(9e+153, 9e+153), C(9e+153, -9e+153), {1.62000000000000006612e+308L, 0.0L}},
        {O({1e-20, 1, 1, 1, 1, 1, 1, 1}), O({1e-20, 1.7e+308, 1.7e+308, 1.7e+308, 1.7e+308, 1.7e+308, 1.7e+308, 1.7e+308}),
         {-INF, 1.69999999999999984559e+288L, 1.69999999999999984559e+288L, 1.69999999999999984559e+288L,
          1.69999999999999984559e+288L, 1.69999999999999984559e+288L, 1.69999999999999984559e+288L,
          1.69999999999999984559e+288L}},
        {O({0.0, 1e-320, 1e+20, 1e+160, -1e-160, -1e+20, 1e-20, 0.0}), C(1e+300, -1e+160),
         {9.99988867182683011942e-161L, 9.99988867182683057918e-21L, 3.94479447650679670924e+303L, INF,
          1.00000000000000000653e+180L, -INF, 9.99999999999999997658e+279L, -9.99999999999999951682e+139L}},
        {Q(-1e+20, -1e+20, 0.0, 0.0), O({-1.7e+308, 1e-160, -1e+300, 1e+300, -1e+20, 1e+160, -1e+20, 1.0}),
         {INF, INF, INF, 0.0L, 1.00000000000000000653e+180L, -1.00000000000000000653e+180L,
          9.9999999999999999999e+39L, -1.00000000000000000001e+40L}},
        {O({1, 1, 1, 1, 1, 1, 1, 1e-20}), Q(1e+20, 1.7e+308, 1.7e+308, 1.7e+308),
         {-INF, 1.69999999999999993883e+308L, 1.69999999999999993883e+308L, 1.69999999999999993883e+308L, INF,
          -INF, -1.69999999999999984559e+288L, -1.69999999999999993883e+308L}},
    });
}

// A quotient whose numerator cancels far below its terms, beside numerators
// that overflow: the small one keeps its value, not noise carried beyond
// the range by the divisor's tiny norm.
TEST_F(DyadicEdges, QuotientsWhoseNumeratorsCancelBesideAnOverflow) {
    table(divide, "DIVIDE", {
        {O({1e-20, 1.7e+308, 1.7e+308, 1.7e+308, 1.7e+308, 1.7e+308, 1.7e+308, 1.7e+308}),
         O({1e-20, 1e-20, 1e-20, 1e-20, 1e-20, 1e-20, 1e-20, 1e-160}),
         {INF, 2.42857142857142872285e+187L, INF, INF, 2.42857142857142872285e+187L, 2.42857142857142872285e+187L,
          INF, INF}},
    });
}

// A modulus beyond the range beside an angle whose cosine or sine is small
// or 0: each part takes the exponent on its own (SQUARE and CUBE are the
// exponents 2.0 and 3.0); the part within the range keeps its digits, also
// where the angle lies within 1e-299 of a multiple of pi / 2 (the first two
// rows of complex exponents) or within 1e-600 of 0 (1e300i1e-300 squared
// is inf + 2i); where no part that is not 0 can be finite, each is the
// infinity of its sign (1e300i1e300 to the 1e300 + 1e-300i); 1e154i1e100
// squared is still finite.
TEST_F(DyadicEdges, PowersBesideAnOverflowingPart) {
    table(power, "POWER", {
        {C(1e+160, 0.0), I(2), {INF, 0.0L}},
        {C(1e+160, 0.0), I(3), {INF, 0.0L}},
        {C(1e+160, 0.0), R(2.0), {INF, 0.0L}},
        {C(1.5e+154, 1e+100), I(2), {INF, 3.00000000000000030741e+254L}},
        {C(1e+160, 1e-200), R(2.0), {INF, 1.99999999999999997726e-40L}},
        {C(1e+300, 1e-300), R(2.0), {INF, 2.00000000000000015513L}},
        {C(1e+300, 1e-300), R(3.0), {INF, 3.00000000000000039021e+300L}},
        {C(0.0, 1e+160), R(5.0), {0.0L, INF}},
        {R(-1e+300), R(2.5), {0.0L, INF}},
        {C(1e-320, -1e-20), C(-30.0, -1e-300), {-INF, -1.60520358444004494935e+301L}},
        {C(-1e+20, -1e-300), C(30.0, -1e-300), {INF, -4.60517018598809148341e+301L}},
        {R(-1e+20), C(30.0, -1e-300), {INF, -4.60517018598809148344e+301L}},
        {C(1e+300, 1e+300), C(1e+300, 1e-300), {INF, INF}},
        {C(1e+154, 1e+100), I(2), {1.0000000000000000739e+308L, 2.0000000000000001057e+254L}},
        {R(1e+20), C(1e+160, 0.0), {INF, 0.0L}},
        {C(0.5, 0.0), R(-1e+300), {INF, 0.0L}},
        {R(-1.7e+308), R(1.001), {-INF, -1.0859967576043757208e+306L}},
        {R(1e+300), C(1.03, 1e-300), {INF, 6.9077552789822647431e+11L}},
    });
}

// The poles +-i of the inverse tangent, and sqrt(z z - 1) of a z whose
// squares overflow though the root does not.
TEST_F(DyadicEdges, CircularAtThePolesAndBesideAnOverflow) {
    table(circular, {
        {C(0.0, -1.0), -3, {0.0L, -INF}},
        {C(0.0, 1.0), -3, {0.0L, INF}},
        {C(1.7e+308, 1.7e+308), -4, {1.69999999999999993883e+308L, 1.69999999999999993883e+308L}},
        {C(1e+200, 1e+200), -4, {9.99999999999999969733e+199L, 9.99999999999999969733e+199L}},
    });
}

}  // namespace
