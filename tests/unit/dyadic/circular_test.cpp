// circular_test.cpp: CIRCULAR on a small hand-built stack: the element
// formulas at the edges of their domains and branches, the five kernels held
// to one answer, their storage rules, the result's flags and the errors.
#include <cmath>
#include <complex>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/operationtable.h"
#include "core/structures.h"
#include "dyadic/circular.h"
#include "items.h"
#include "report/exception.h"
#include "storage/references.h"

namespace {

using testitems::C;
using testitems::describe;
using testitems::drop;
using testitems::H;
using testitems::I;
using testitems::integers;
using testitems::item;
using testitems::N;
using testitems::O;
using testitems::Q;
using testitems::R;
using testitems::scalar;
using testitems::share;
using testitems::value;
using testitems::vec;

constexpr double pi = 3.141592653589793;
constexpr uint32_t KINDS = uint32_t(HAS) | COMPLEXED | STRUCTURED | ISPROBABLE;

using namespace testitems::common;
const std::string E85 = "85 - right value to circular function must be integer -7 thru 7.";

class Circular : public testitems::DyadicStack {
protected:
    pointer tolerance() override { return scalar(R(1e-15)); }

    std::string text(pointer left, pointer right) { return DyadicStack::text(circular, left, right); }

    // Selector s on one value held to an exact value: each part within a
    // relative tolerance of its own value (exactly 0 where that is 0).
    void close(item value, int32_t selector, std::complex<long double> exact, double tolerance = 1e-12) {
        pointer v = scalar(value);
        const std::string where = describe(v) + " selector " + std::to_string(selector);
        pointer result = call(circular, v, scalar(I(selector)));
        testitems::expectparts(result.data_pointer[0], exact, tolerance, where);
        drop(result);
    }
};

using exact = std::complex<long double>;
const long double PIL = 3.141592653589793238462643383279502884L;

std::vector<int32_t> everyselector() {
    std::vector<int32_t> selectors;
    for (int32_t s = -7; s <= 7; ++s) selectors.push_back(s);
    return selectors;
}

/* The formulas. */

TEST_F(Circular, FormulasAtTheEdgesOfTheirDomainsAndBranches) {
    struct row {
        item value;
        int32_t selector;
        const char* expected;
    } rows[] = {
        {R(pi), 1, "R0"},                   // sin pi is about 1.2e-16: zeroed
        {R(pi / 2), 2, "R0"},
        {R(pi / 2), 3, "R16331239353195370"},  // the tangent is never zeroed
        {R(-0.0), 1, "R0"},                 // +0, not -0
        {I(0), 2, "R1"},
        {I(2), -4, "R1.7320508075688772"},
        {R(1.0), -7, "Rinf"},
        {R(-1.0), -7, "R-inf"},
        {I(1000000), 4, "R1000000.0000005"},
        {C(2, 0), -7, "C(0.54930614433405489,-1.5707963267948966)"},
        {C(-2, 0), -6, "C(1.3169578969248164,-3.1415926535897931)"},
        {C(0, 0), -6, "C(0,1.5707963267948966)"},
        {C(0, 0), -2, "C(1.5707963267948966,-0)"},
        {C(-2, 0), -4, "C(-1.7320508075688772,0)"},
        {C(-1, 0), -4, "C(0,0)"},
        {C(2, 0), 0, "C(0,1.7320508075688772)"},
        {C(-2, 0), 0, "C(0,1.7320508075688772)"},
        {C(4, 0), 1, "C(-0.7568024953079282,-0)"},  // cos 4 times +0
        {Q(1, 1, 5, 7), 1, "Q(1.2984575814159773,0.63496391478473613,5,7)"},
        {O({1, 1, 0, 0, 3}), 2, "O(0.83373002513114913,-0.98889770576286506,0,0,3,0,0,0)"},
    };
    for (const row& r : rows)
        EXPECT_EQ(text(scalar(r.value), scalar(I(r.selector))), r.expected) << "selector " << r.selector;

    // Outside the domains: NaN, with no message.
    for (auto [x, selector] : {std::pair{2.0, -7}, {0.5, -6}, {2.0, -1}, {2.0, -2}, {2.0, 0}, {0.5, -4}}) {
        pointer result = call(circular, scalar(R(x)), scalar(I(selector)));
        EXPECT_TRUE(std::isnan(result.data_pointer->Real.number)) << x << " " << selector;
        drop(result);
    }
}

TEST_F(Circular, ComplexValuesGiveThePrincipalValues) {
    using cx = std::complex<double>;
    const cx one(1.0, 0.0);
    const auto principal = [&](int32_t selector, cx z) -> cx {
        switch (selector) {
        case -7: return std::atanh(z);
        case -6: return std::acosh(z);
        case -5: return std::asinh(z);
        case -4: return (z + one) * std::sqrt((z - one) / (z + one));
        case -3: return std::atan(z);
        case -2: return std::acos(z);
        case -1: return std::asin(z);
        case 0: return std::sqrt(one - z * z);
        case 1: return std::sin(z);
        case 2: return std::cos(z);
        case 3: return std::tan(z);
        case 4: return std::sqrt(z * z + one);
        case 5: return std::sinh(z);
        case 6: return std::cosh(z);
        default: return std::tanh(z);
        }
    };
    for (cx z : {cx(0.5, 0.25), cx(-0.5, -1.5), cx(3.0, 2.0), cx(-0.25, 0.75)}) {
        for (int32_t selector : everyselector()) {
            pointer result = call(circular, scalar(C(z.real(), z.imag())), scalar(I(selector)));
            const complex_number got = result.data_pointer->Complex.number;
            const cx expected = principal(selector, z);
            EXPECT_NEAR(got.real, expected.real(), 1e-14 * std::abs(expected)) << selector << " at " << z;
            EXPECT_NEAR(got.imaginary, expected.imag(), 1e-14 * std::abs(expected)) << selector << " at " << z;
            drop(result);
        }
    }
}

// Squares beyond the range of doubles: the roots of z z + 1, z z - 1 and
// 1 - z z are taken from a scaled z.
TEST_F(Circular, SquaresThatOverflowKeepTheirRoots) {
    for (double x : {1e153, 1.3e154, 1.4e154, 1e200, 1e300, -1e300, 1.7976931348623157e308}) {
        close(R(x), 4, std::fabs(x));
        close(R(x), -4, std::fabs(x));
    }
    close(R(1e8), 4, std::sqrt(1e16L + 1));
    close(C(1e300, 0), 4, exact(1e300L, 0));
    close(C(1e200, 1e-8), 4, exact(1e200L, 1e-8L));  // sqrt(z z + 1) is z beyond 1e16
    close(C(1e200, 1e190), 4, std::sqrt(exact(1e200L, 1e190L) * exact(1e200L, 1e190L) + 1.0L));
    close(C(-3e160, 4e160), 4, std::sqrt(exact(-3e160L, 4e160L) * exact(-3e160L, 4e160L) + 1.0L));
    close(C(3e160, 4e160), 0, std::sqrt(1.0L - exact(3e160L, 4e160L) * exact(3e160L, 4e160L)));
    close(C(1e-200, 1e-200), 4, exact(1, 1e-400L));    // the imaginary part underflows to 0
    // A square root of a huge or tiny complex number.
    close(C(3e160, 4e160), -4, std::sqrt(exact(3e160L, 4e160L) * exact(3e160L, 4e160L) - 1.0L));
    // Beside -1 the quotient (z - 1) / (z + 1) still has a value.
    close(C(-1 + 1e-9, 0), -4, exact(0, std::sqrt((1 - (-1 + 1e-9L) * (-1 + 1e-9L)))), 1e-7);
    close(C(-1, 1e-10), -4, std::sqrt(exact(-1, 1e-10L) - 1.0L) * std::sqrt(exact(-1, 1e-10L) + 1.0L), 1e-9);
    EXPECT_EQ(text(scalar(C(-1, 0)), scalar(I(-4))), "C(0,0)");
    // A NaN part beside a zero one is not scaled (found by fuzzing: the scale
    // of 0 overflowed): its roots are NaN.
    const complex_number nanroot = circularformulas::root(0.0, std::nan(""));
    EXPECT_TRUE(std::isnan(nanroot.real) && std::isnan(nanroot.imaginary));
    const complex_number arccosine = circularformulas::hyperbolicarccosine(1.0, std::nan(""));
    EXPECT_TRUE(std::isnan(arccosine.real) && std::isnan(arccosine.imaginary));
}

// A small part counts as none only beside a large one, and a sine snaps to
// 0 only beside a nonzero multiple of pi.
TEST_F(Circular, SmallNumbersKeepTheirSmallParts) {
    for (double x : {1e-16, -1e-16, 9.9e-16, 1e-300, 5e-324}) close(R(x), 1, std::sin((long double)x));
    // The root of a small quotient keeps its imaginary part, and so does
    // the root of 1 plus a small part.
    const double above = 1 + std::ldexp(1.0, -30);
    close(C(above, 1e-20), -4, std::sqrt(exact(above, 1e-20L) - 1.0L) * std::sqrt(exact(above, 1e-20L) + 1.0L), 1e-9);
    close(C(1e-20, 1e-20), 4, exact(1, 1e-40L));
    // The odd inverse functions of a small z, where the logarithm of 1 plus
    // a small part lost that part's digits: on both sides of 1e-3, where
    // their series takes over. Each part that is 0 stays as it was.
    for (exact z : {exact(0, 4e-20L), exact(1e-20L, 0), exact(3e-10L, -4e-10L), exact(-1e-300L, 1e-300L),
                    exact(0, 4.9406564584124654e-324L), exact(1.5e-8L, -1.5e-8L), exact(-3e-8L, 1.5e-8L),
                    exact(1e-5L, 0.5e-5L), exact(-0.99e-3L, 0.5e-3L), exact(0.999e-3L, -0.999e-3L),
                    exact(1e-3L, 1e-4L), exact(2e-3L, -1e-3L), exact(0.1L, 0.05L)}) {
        const item value = C(double(z.real()), double(z.imag()));
        const double tolerance = std::abs(z) > 1e-3L ? 1e-11 : 1e-14;
        close(value, -7, std::atanh(z), tolerance);
        close(value, -5, std::asinh(z), tolerance);
        close(value, -3, std::atan(z), tolerance);
        close(value, -1, std::asin(z), tolerance);
    }
    EXPECT_EQ(text(scalar(C(0, 4e-20)), scalar(I(-1))), "C(0,3.9999999999999998e-20)");
    EXPECT_EQ(text(scalar(C(0, 0)), scalar(I(-1))), "C(0,-0)");
    // What is meant to snap still snaps: sin of pi and 2 pi, cos of pi/2;
    // a part beside 1 is kept (sqrt(z z + 1) of 1.5 + 1e-17i has the
    // imaginary part 1.5e-17 / 1.803).
    EXPECT_EQ(text(scalar(R(pi)), scalar(I(1))), "R0");
    EXPECT_EQ(text(scalar(R(2 * pi)), scalar(I(1))), "R0");
    EXPECT_EQ(text(scalar(R(-pi)), scalar(I(1))), "R0");
    EXPECT_EQ(text(scalar(R(pi / 2)), scalar(I(2))), "R0");
    EXPECT_EQ(text(scalar(R(-0.0)), scalar(I(1))), "R0");
    EXPECT_EQ(text(scalar(C(1.5, 1e-17)), scalar(I(4))), "C(1.8027756377319946,8.3205029433784375e-18)");
}

// The inverse functions of a large z: z + sqrt(z z +- 1) and sqrt(1 - z z)
// + iz cancel on one side of the plane, and their logarithms come from the
// other side's factor.
TEST_F(Circular, InverseFunctionsOfLargeValues) {
    for (double x : {4.0, 1e5, 1e8, 1e9, 1e15, 1e154, 1e200, 1e300}) {
        for (exact direction : {exact(-1, 0.5), exact(-1, -0.5), exact(1, 0.5), exact(0.25, -1), exact(-0.25, 1)}) {
            const exact z = direction * (long double)x;
            const item value = C(double(z.real()), double(z.imag()));
            close(value, -5, std::asinh(z));
            close(value, -6, std::acosh(z));
            close(value, -2, std::acos(z));
            close(value, -1, std::asin(z));
        }
        // On the real axis: the real inverse sine, and the branches the
        // formulas take at -2 + 0i (the sign rule makes acosh -pi there).
        const long double a = std::acosh((long double)x);
        close(C(-x, 0), -5, exact(-std::asinh((long double)x), 0));
        close(C(-x, 0), -6, exact(a, -PIL));
        close(C(-x, 0), -2, exact(PIL, a));
        close(C(-x, 0), -1, exact(-PIL / 2, a));
        close(C(0, x), -1, exact(0, std::asinh((long double)x)));
        close(C(0, -x), -5, exact(-a, -PIL / 2));   // as at -2i
    }
    EXPECT_EQ(text(scalar(C(-2, 0)), scalar(I(-6))), "C(1.3169578969248164,-3.1415926535897931)");
}

// Complex tangents far from the real axis and hyperbolic tangents far from
// the imaginary one tend to +-i and +-1; their quotients overflowed beyond
// about 355.
TEST_F(Circular, TangentsFarFromTheirAxes) {
    for (double b : {20.5, 100.0, 354.0, 356.0, 400.0, 710.0, 711.0, 1e300}) {
        for (double a : {0.0, 1.0, -2.5}) {
            // Below the normal range the real part is held to 1e-300 alone.
            const exact tangent = std::tan(exact(a, b)), hyperbolic = std::tanh(exact(b, a));
            for (int sign : {1, -1}) {
                const exact t = sign > 0 ? tangent : std::conj(tangent);
                const exact h = sign > 0 ? hyperbolic : -std::conj(hyperbolic);
                if (std::fabs(double(t.real())) >= 1e-300 || t.real() == 0) close(C(a, sign * b), 3, t);
                if (std::fabs(double(h.imag())) >= 1e-300 || h.imag() == 0) close(C(sign * b, a), 7, h);
            }
        }
    }
    EXPECT_EQ(text(scalar(C(0, 400)), scalar(I(3))), "C(0,1)");
    EXPECT_EQ(text(scalar(C(400, 0)), scalar(I(7))), "C(1,0)");
    EXPECT_EQ(text(scalar(C(-400, 0)), scalar(I(7))), "C(-1,0)");
    EXPECT_EQ(text(scalar(R(400)), scalar(I(7))), "R1");
    // Infinite parts keep what IEEE arithmetic gives the quotient.
    for (auto [value, selector] : {std::pair{C(0, INFINITY), 3}, {C(INFINITY, 1), 7}}) {
        pointer result = call(circular, scalar(value), scalar(I(selector)));
        EXPECT_TRUE(std::isnan(result.data_pointer->Complex.number.real)) << selector;
        EXPECT_TRUE(std::isnan(result.data_pointer->Complex.number.imaginary)) << selector;
        drop(result);
    }
}

/* The five kernels give one answer, in place and into a new block. */

// The values of a type, as items.
std::vector<item> valuesof(uint32_t type) {
    switch (type) {
    case INTEGER: return {I(0), I(1), I(-2)};
    case REAL: return {R(0.5), R(-2.5), R(0.0)};
    case COMPLEX: return {C(0.5, 0.25), C(-2, 0), C(0, -1.5)};
    case QUATERNION: return {Q(0.5, 0.25, 1, 2), Q(-2, 0, 3, 4), Q(0, 1, 0, 0)};
    default: return {O({0.5, 0.25, 1, 2, 3}), O({-2, 0, 0, 0, 0, 0, 0, 9}), O({0, 1})};
    }
}

TEST_F(Circular, EveryKernelGivesTheAnswerOfTheHomogeneousLoop) {
    for (uint32_t type : {INTEGER, REAL, COMPLEX, QUATERNION, OCTONION}) {
        const std::vector<item> values = valuesof(type);
        for (int32_t selector : everyselector()) {
            const std::string where = "type " + std::to_string(type) + " selector " + std::to_string(selector);
            // circular_LvRs, in place and into a new block.
            const std::string expected = text(vec(values), scalar(I(selector)));
            pointer kept = vec(values);
            pointer holder = share(kept);
            EXPECT_EQ(text(kept, scalar(I(selector))), expected) << where;
            drop(holder);
            // circular_LvcRs: the values taken as mixed.
            EXPECT_EQ(text(vec(values, true), scalar(I(selector))), expected) << where;
            // circular_LvRvs and circular_LvcRvs: a selector per value.
            const std::vector<int32_t> same(values.size(), selector);
            const auto selectors = [&] {
                std::vector<item> items;
                for (int32_t s : same) items.push_back(I(s));
                return vec(items);
            };
            EXPECT_EQ(text(vec(values), selectors()), expected) << where;
            EXPECT_EQ(text(vec(values, true), selectors()), expected) << where;
            pointer shared = selectors();
            holder = share(shared);
            EXPECT_EQ(text(vec(values), shared), expected) << where;  // into the values' block
            drop(holder);
            // circular_LsRvs: each value alone through the selectors.
            std::string each = "(";
            for (size_t k = 0; k < values.size(); ++k) {
                const std::string one = text(scalar(values[k]), selectors());
                each += (k ? " " : "") + one.substr(1, one.find(' ') - 1);
            }
            EXPECT_EQ(each + ")", expected) << where;
        }
    }
}

TEST_F(Circular, StreamedResultsAreThoseWrittenInPlace) {
    // A fresh block this large is streamed past the caches.
    const uint32_t n = STREAMBYTES / sizeof(data) + 3;
    const auto reals = [n] {
        pointer v = vec({R(0), R(0)});
        v.shape_pointer[0].Integer.number = int32_t(n);
        v.elements = n;
        releaseblock(v.data_pointer);
        v.data_pointer = testitems::cells(n);
        for (uint32_t k = 0; k < n; ++k) {
            v.data_pointer[k].Real.type = REAL;
            v.data_pointer[k].Real.number = k * 0.001 - 7.0;
        }
        return v;
    };
    pointer inplace = reals();
    pointer streamed = reals();
    pointer holder = share(streamed);
    pointer a = call(circular, inplace, scalar(I(_SIN)));
    pointer b = call(circular, streamed, scalar(I(_SIN)));
    ASSERT_NE(b.data_pointer, holder.data_pointer);
    for (uint32_t k = 0; k < n; ++k) {
        ASSERT_EQ(std::memcmp(&a.data_pointer[k], &b.data_pointer[k], 32), 0) << k;
        ASSERT_EQ(holder.data_pointer[k].Real.number, k * 0.001 - 7.0) << k;
    }
    drop(a);
    drop(b);
    drop(holder);
}

/* Results the formulas already gave accurately, recorded before the
 * formulas were mended for large, small and overflowing values: unchanged
 * bit for bit in every kernel. (The complex rows of -7 to 0 and 4 were
 * recorded again when the inverse functions took their forms that keep
 * every digit and the stable root: each part now within 2 units of the
 * last place, most of them nearer than before; 1.5 + 1e-17i keeps its
 * small imaginary parts, and its atanh, asin and acos moved to the side of
 * the cut above the axis, where the part 1e-17 puts them.) */

TEST_F(Circular, AccurateResultsAreUnchangedInEveryKernel) {
    const std::vector<item> reals = {I(3), R(0.5), R(-2.5), R(0.0), R(100.0), R(-0.75), R(1e-3), R(pi), R(-1e5)};
    const std::vector<item> complexes = {C(0.5, 0.25), C(-2, 0), C(0, -1.5), C(3, 2),    C(-0.25, 0.75),
                                         C(1e3, 2),    C(-4, -1e-3), C(0.0, 0.0), C(1.5, 1e-17), C(-30, 5)};
    struct row {
        bool complex;
        int32_t selector;
        const char* expected;
    } rows[] = {
        {false, -7, "(R-nan R0.54930614433405478 R-nan R0 R-nan R-0.97295507452765662 R0.0010000003333335333 R-nan R-nan)"},
        {false, -6, "(R1.7627471740390861 R-nan R-nan R-nan R5.2982923656104841 R-nan R-nan R1.811526272460853 R-nan)"},
        {false, -5, "(R1.8184464592320668 R0.48121182505960347 R-1.6472311463710958 R0 R5.2983423656105888 R-0.69314718055994529 R0.00099999983333340825 R1.8622957433108482 R-12.206072645555174)"},
        {false, -4, "(R2.8284271247461903 R-nan R2.2912878474779199 R-nan R99.994999874993752 R-nan R-nan R2.9781881070693568 R99999.999995000006)"},
        {false, -3, "(R1.2490457723982544 R0.46364760900080609 R-1.1902899496825317 R0 R1.5607966601082315 R-0.64350110879328437 R0.00099999966666686679 R1.2626272556789118 R-1.5707863267948969)"},
        {false, -2, "(Rnan R1.0471975511965979 Rnan R1.5707963267948966 Rnan R2.4188584057763776 R1.56979632662823 Rnan Rnan)"},
        {false, -1, "(Rnan R0.52359877559829893 Rnan R0 Rnan R-0.848062078981481 R0.0010000001666667416 Rnan Rnan)"},
        {false, 0, "(R-nan R0.8660254037844386 R-nan R1 R-nan R0.66143782776614768 R0.99999949999987503 R-nan R-nan)"},
        {false, 1, "(R0.14112000805986721 R0.47942553860420301 R-0.59847214410395655 R0 R-0.50636564110975879 R-0.68163876002333412 R0.00099999983333334168 R0 R-0.035748797972016508)"},
        {false, 2, "(R-0.98999249660044542 R0.87758256189037276 R-0.8011436155469337 R1 R0.86231887228768389 R0.7316888688738209 R0.99999950000004167 R-1 R-0.99936080743821243)"},
        {false, 3, "(R-0.1425465430742778 R0.54630248984379048 R0.74702229723866032 R0 R-0.58721391515692911 R-0.93159645994407247 R0.0010000003333334668 R-1.2246467991473532e-16 R0.035771662952898776)"},
        {false, 4, "(R3.1622776601683795 R1.1180339887498949 R2.6925824035672519 R1 R100.00499987500625 R1.25 R1.0000004999998751 R3.2969083094756151 R100000.00000499999)"},
        {false, 5, "(R10.017874927409903 R0.52109530549374738 R-6.0502044810397875 R0 R1.3440585709080678e+43 R-0.82231673193582999 R0.0010000001666666751 R11.548739357257748 R-inf)"},
        {false, 6, "(R10.067661995777765 R1.1276259652063807 R6.1322894796636858 R1 R1.3440585709080678e+43 R1.2946832846768448 R1.0000005000000416 R11.591953275521519 Rinf)"},
        {false, 7, "(R0.99505475368673046 R0.46211715726000974 R-0.98661429815143031 R0 R1 R-0.6351489523872873 R0.0009999996666668 R0.99627207622074998 R-1)"},
        {true, -7, "(C(0.50037000005253107,0.31439814320771647) C(-0.54930614433405489,1.5707963267948966) C(0,-0.98279372324732905) C(0.22907268296853878,1.4099210495965755) C(-0.15899719167999918,0.66290883183401628) C(0.00099999633334153337,1.5707943268008966) C(-0.25541279410521894,-1.5707296601330694) C(0,0) C(0.80471895621705014,1.5707963267948966) C(-0.032442861510050061,1.5653852826363648))"},
        // (the inverse functions -6, -5, -2 and -1 of -2, -4-0.001i, 3+2i,
        // 1e3+2i and -30+5i lost up to 5 digits to cancellation: now correctly
        // rounded, the signs and branches as before; the inverse tangent of
        // -1.5i is pi/2 - atanh(2/3) i to the last place)
        {true, -6, "(C(0.28139605624529274,1.069187473519396) C(1.3169578969248164,-3.1415926535897931) C(1.1947632172871094,-1.5707963267948966) C(1.9686379257930964,0.60613782238729375) C(0.70528944877916699,1.7706632459681693) C(7.6009042095409889,0.0019999983333324834) C(2.063437103322078,-3.1413344547063575) C(0,1.5707963267948966) C(0.96242365011920694,8.944271909999159e-18) C(4.1077883016949013,2.9763562536671988))"},
        {true, -5, "(C(0.49267568342077062,0.2243284526346675) C(-1.4436354751788103,0) C(-0.96242365011920705,-1.5707963267948966) C(1.9833870299165355,0.57065278432109945) C(-0.34657359027997264,0.78539816339744828) C(7.6009047095349889,0.0019999963333484833) C(-2.0947125757947034,-0.00024253562070034442) C(0,0) C(1.1947632172871094,5.5470019622522904e-18) C(-4.1082996238999625,0.16506108936691616))"},
        {true, -4, "(C(0.13709833477465219,0.91175432732616224) C(-1.7320508075688772,0) C(0,-1.802775637731995) C(2.885230548905366,2.079556520111141) C(-0.15192861746001426,1.2341322071817555) C(999.99950000187505,2.0000009999967499) C(-3.8729833548140458,-0.0010327955566935435) C(0,1) C(1.1180339887498949,1.3416407864998739e-17) C(-29.983779873205602,5.0027048168814918))"},
        {true, -3, "(C(0.4842544903299662,0.20058661813123432) C(-1.1071487177940904,-0) C(1.5707963267948966,-0.80471895621705014) C(1.3389725222944935,0.14694666622552977) C(-0.46364760900080609,0.80471895621705014) C(1.5697963311282057,1.9999900000606663e-06) C(-1.3258176775088621,-5.8823526222946093e-05) C(0,-0) C(0.98279372324732905,3.0769230769230773e-18) C(-1.5383743130182932,0.0053997779508654451))"},
        {true, -2, "(C(1.069187473519396,-0.28139605624529274) C(3.1415926535897931,1.3169578969248164) C(1.5707963267948966,1.1947632172871094) C(0.60613782238729375,-1.9686379257930964) C(1.7706632459681693,-0.70528944877916699) C(0.0019999983333324834,-7.6009042095409889) C(3.1413344547063575,2.063437103322078) C(1.5707963267948966,-0) C(8.944271909999159e-18,-0.96242365011920694) C(2.9763562536671988,-4.1077883016949013))"},
        {true, -1, "(C(0.50160885327550075,0.28139605624529274) C(-1.5707963267948966,1.3169578969248164) C(0,-1.1947632172871094) C(0.96465850440760281,1.9686379257930964) C(-0.19986691917327257,0.70528944877916699) C(1.568796328461564,7.6009042095409889) C(-1.570538127911461,-2.063437103322078) C(0,-0) C(1.5707963267948966,0.96242365011920694) C(-1.4055599268723022,4.1077883016949013))"},
        {true, 0, "(C(0.91175432732616224,-0.13709833477465219) C(0,1.7320508075688772) C(1.8027756377319946,0) C(2.079556520111141,-2.885230548905366) C(1.2341322071817555,0.15192861746001426) C(2.0000009999967499,-999.99950000187505) C(0.0010327955566935435,-3.8729833548140458) C(1,0) C(1.3416407864998739e-17,-1.1180339887498949) C(5.0027048168814918,29.983779873205602))"},
        {true, 1, "(C(0.49448578093319501,0.22168816414957482) C(-0.90929742682568171,-0) C(0,-2.1292794550948173) C(0.53092108624851975,-3.5905645899857799) C(-0.320309770609702,0.79675289615312805) C(3.1108826444347129,2.0396704060003286) C(0.75680287370920729,0.00065364372980422094) C(0,0) C(0.99749498660405445,7.0737201667702912e-19) C(73.321775964793815,11.445952817937629))"},
        {true, 2, "(C(0.90515015055960679,-0.12110879604381165) C(-0.41614683654714241,0) C(2.3524096152432472,0) C(-3.7245455049153224,-0.51182256998738462) C(1.2544347167045338,0.20344441524216456) C(2.1157801375764755,-2.9989766676142544) C(-0.65364394768544953,0.00075680262144168381) C(1,-0) C(0.070737201667702906,-9.9749498660405447e-18) C(11.446992156031504,-73.315118660077246))"},
        {true, 3, "(C(0.50450070269856395,0.3124206925025888) C(2.1850398632615189,0) C(0,-0.90514825364486651) C(-0.0098843750383224918,0.96538587902213302) C(-0.14842931880709936,0.65922124213452316) C(0.034521633603881365,1.0129596840630282) C(-1.1578185724162735,-0.0023405462040611506) C(0,0) C(14.101419947171721,1.9985004452649251e-15) C(2.7679155185436903e-05,1.0000864823212479))"},
        {true, 4, "(C(1.0956802658472555,0.11408437652506352) C(2.2360679774997898,0) C(0,1.1180339887498949) C(3.1157990841033651,1.9256697360916719) C(0.75,-0.25) C(1000.000499997875,1.9999990000047501) C(4.12310561848426,0.00097014250182377905) C(1,0) C(1.8027756377319946,8.3205029433784375e-18) C(30.016212308894843,-4.9972994079452793))"},
        {true, 5, "(C(0.50489571438799496,0.27897912835026151) C(-3.626860407847019,0) C(0,-0.99749498660405445) C(-4.1689069599665647,9.1544991469114301) C(-0.18483362034896397,0.70305114647373557) C(-inf,inf) C(-27.289903552170287,-0.027308228284644576) C(0,0) C(2.1292794550948173,2.3524096152432472e-17) C(-1515674367346.2227,-5123759943397.2061))"},
        {true, 6, "(C(1.0925708047319176,0.12892104172809826) C(3.7621956910836314,-0) C(0.070737201667702906,-0) C(-4.189625690968807,9.109227893755337) C(0.75467348439252613,-0.17219034639574149) C(-inf,inf) C(27.308219181901208,0.027289912648808444) C(1,0) C(2.3524096152432472,2.1292794550948173e-17) C(1515674367346.2227,5123759943397.2061))"},
        // (the hyperbolic tangents of 1e3+2i and -30+5i, far from the imaginary
        // axis, were NaN and -1+0i: now 1-0i and -1 + 2 sin 10 e^-60 i; the
        // tangents and sqrt(z z - 1) within a unit of the nearest doubles)
        {true, 7, "(C(0.4854872810241353,0.19805544995134955) C(-0.96402758007581679,0) C(0,-14.101419947171721) C(1.0032386273536096,-0.0037640256415042484) C(-0.43483922061207736,0.83238121312256974) C(1,-0) C(-0.99932930107911788,-1.3409497908571007e-06) C(0,0) C(0.90514825364486651,1.8070663892364859e-18) C(-1,-9.5274534252737662e-27))"},
    };
    // The elements of a vector's text, which hold no spaces.
    const auto elements = [](std::string text) {
        std::vector<std::string> parts;
        text = text.substr(1, text.size() - 2);
        for (size_t at = 0, next; at <= text.size(); at = next + 1) {
            next = text.find(' ', at);
            if (next == std::string::npos) next = text.size();
            parts.push_back(text.substr(at, next - at));
        }
        return parts;
    };
    std::vector<std::vector<std::string>> byvalue[2];  // [kind][value][selector + 7]
    for (const row& r : rows) {
        const std::vector<item>& values = r.complex ? complexes : reals;
        const std::string where = std::string(r.complex ? "complex" : "real") + " selector " + std::to_string(r.selector);
        std::vector<item> selectors(values.size(), I(r.selector));
        EXPECT_EQ(text(vec(values), scalar(I(r.selector))), r.expected) << where;         // in place
        pointer kept = vec(values);
        pointer holder = share(kept);
        EXPECT_EQ(text(kept, scalar(I(r.selector))), r.expected) << where;                // a new block
        drop(holder);
        EXPECT_EQ(text(vec(values, true), scalar(I(r.selector))), r.expected) << where;   // mixed
        EXPECT_EQ(text(vec(values), vec(selectors)), r.expected) << where;                // one per element
        EXPECT_EQ(text(vec(values, true), vec(selectors)), r.expected) << where;          // mixed, one per element
        const std::vector<std::string> parts = elements(r.expected);
        auto& table = byvalue[r.complex];
        table.resize(parts.size());
        for (size_t k = 0; k < parts.size(); ++k) table[k].push_back(parts[k]);
    }
    // One value with all selectors.
    for (int kind = 0; kind < 2; ++kind) {
        const std::vector<item>& values = kind ? complexes : reals;
        for (size_t k = 0; k < values.size(); ++k) {
            std::string expected = "(";
            for (size_t s = 0; s < byvalue[kind][k].size(); ++s) expected += (s ? " " : "") + byvalue[kind][k][s];
            EXPECT_EQ(text(scalar(values[k]), integers({-7, -6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7})),
                      expected + ")")
                << "value " << k << " of kind " << kind;
        }
    }
}

/* Storage. */

TEST_F(Circular, OperandBlocksAreWrittenOnlyWhenNothingElseHoldsThem) {
    // One selector, one value, two arrays: the unshared block takes the result.
    pointer values = vec({R(0.5), R(1.5)});
    data* block = values.data_pointer;
    pointer result = call(circular, values, scalar(I(2)));
    EXPECT_EQ(result.data_pointer, block);
    drop(result);

    pointer selectors = integers({1, 2});
    block = selectors.data_pointer;
    result = call(circular, scalar(R(0.5)), selectors);
    EXPECT_EQ(result.data_pointer, block);
    drop(result);

    // Two arrays: the values' block first, the selectors' next, else a new one.
    for (int shared = 0; shared < 4; ++shared) {
        pointer left = vec({R(0.5), R(1.5)});
        pointer right = integers({1, 2});
        pointer lefthold{}, righthold{};
        if (shared & 1) lefthold = share(left);
        if (shared & 2) righthold = share(right);
        result = call(circular, left, right);
        data* expected = !(shared & 1) ? left.data_pointer : !(shared & 2) ? right.data_pointer : nullptr;
        if (expected) {
            EXPECT_EQ(result.data_pointer, expected) << shared;
        } else {
            EXPECT_TRUE(result.data_pointer != left.data_pointer && result.data_pointer != right.data_pointer);
        }
        if (shared & 1) {
            EXPECT_EQ(describe(lefthold), "(R0.5 R1.5)");
        }
        if (shared & 2) {
            EXPECT_EQ(describe(righthold), "(I1 I2)");
        }
        drop(result);
        drop(lefthold);
        drop(righthold);
    }
}

TEST_F(Circular, ASharedOctonionBlockIsNeverWritten) {
    pointer values = vec({O({1, 1, 0, 0, 3}), O({0.5})});
    void* shared = values.data_pointer[0].Subarray.pointer;
    holdblock(shared);  // another cell holds it too
    pointer result = call(circular, values, scalar(I(_SIN)));
    EXPECT_NE(result.data_pointer[0].Subarray.pointer, shared);
    EXPECT_EQ(testitems::parts(static_cast<const double*>(shared), 8), "(1,1,0,0,3,0,0,0)");
    EXPECT_EQ(blockcount(shared), 1);
    drop(result);
    releaseblock(shared);
}

TEST_F(Circular, ResultsLoseTheNamesOfTheCellsTheyOverwrite) {
    pointer values = vec({R(0.5), R(1.5)});
    data& cell = values.data_pointer[0];
    cell.Real.subdetail = NAMED;
    cell.Real.name_pointer = stringdup("x");
    pointer result = call(circular, values, scalar(I(1)));
    EXPECT_EQ(result.data_pointer[0].head.subdetail & NAMED, 0);
    EXPECT_EQ(result.data_pointer[0].Real.name_pointer, nullptr);
    drop(result);
}

/* The result's flags. */

TEST_F(Circular, ResultFlags) {
    // A scalar value with a one-element vector of selectors: a one-element
    // vector on the selectors' shape.
    pointer selector = vec({I(1)});
    data* shape = selector.shape_pointer;
    pointer result = call(circular, scalar(R(0.5)), selector);
    EXPECT_EQ(result.rank, 1);
    EXPECT_EQ(result.element.depth, 1);
    EXPECT_EQ(result.shape_pointer, shape);
    EXPECT_EQ(result.type_details & (ISSCALAR | ISONEELEMENT), uint32_t(ISONEELEMENT));
    EXPECT_EQ(result.type_details & KINDS, uint32_t(HASREAL));
    drop(result);

    // Two kinds among two results are COMPLEXED; ISPROBABLE comes from either side.
    pointer values = vec({R(0.5), C(1, 2)});
    pointer selectors = integers({1, 2});
    selectors.type_details |= ISPROBABLE;
    operations = 0;
    result = call(circular, values, selectors);
    EXPECT_EQ(result.type_details & KINDS, HASREAL | HASCOMPLEX | COMPLEXED | ISPROBABLE);
    EXPECT_EQ(operations, 2.0);
    drop(result);

    result = call(circular, vec({I(0), N(integers({0, 1}))}), scalar(I(2)));
    EXPECT_EQ(describe(result), "(R1 <(R1 R0.54030230586813977)>)");
    EXPECT_EQ(result.type_details & KINDS, HASREAL | STRUCTURED);
    drop(result);
}

/* Nested elements. */

TEST_F(Circular, NestedValuesAndSelectors) {
    EXPECT_EQ(text(scalar(R(0.5)), vec({N(integers({-1, 1}))})),
              "(<(R0.52359877559829893 R0.47942553860420301)>)");
    EXPECT_EQ(text(vec({R(0.5), N(integers({0}))}), vec({N(integers({1, 2})), I(2)})),
              "(<(R0.47942553860420301 R0.87758256189037276)> <(R1)>)");
    // A nested value held elsewhere keeps its cells.
    pointer inner = integers({0, 1});
    pointer holder = share(inner);
    EXPECT_EQ(text(vec({N(inner), R(0.0)}), scalar(I(2))), "(<(R1 R0.54030230586813977)> R1)");
    EXPECT_EQ(describe(holder), "(I0 I1)");
    drop(holder);
    // Nested arrays that do not conform.
    EXPECT_EQ(failure(circular, vec({N(integers({1, 2})), R(0)}), vec({N(integers({1, 2, 3})), I(1)})), E17);
}

TEST_F(Circular, ANestedPairIsPushedOnlyBelowTheStackLimit) {
    // The caller's top (the right operand) at stacktop itself: the first push
    // is allowed, the second finds the top above stacktop.
    stacktop = &stack[2];
    EXPECT_EQ(failure(circular, vec({N(integers({0, 1})), R(0)}), scalar(I(1))), E806);
    stacktop = &stack[3];
    EXPECT_EQ(text(vec({N(integers({0, 1})), R(0)}), scalar(I(1))), "(<(R0 R0.8414709848078965)> R0)");
}

/* Errors. */

TEST_F(Circular, RefusalsLeaveTheOperandsOnTheStack) {
    EXPECT_EQ(failure(circular, vec({R(1), R(2)}), scalar(I(8))), E85);
    EXPECT_EQ(failure(circular, vec({R(1), R(2)}), scalar(I(-8))), E85);
    EXPECT_EQ(failure(circular, vec({R(1), R(2)}), scalar(R(2.0))), E85);
    EXPECT_EQ(failure(circular, vec({R(1), R(2)}), vec({I(1), R(2.0)})), E85);
    EXPECT_EQ(failure(circular, integers({1, 2, 3}), integers({1, 2})), E17);
    EXPECT_EQ(failure(circular, vec({testitems::A('a')}), scalar(I(1))), E17);
    EXPECT_EQ(failure(circular, scalar(I(1)), vec({testitems::A('a'), testitems::A('b')})), E17);
    // A file handle: 994 with a good selector, 85 with a bad one.
    EXPECT_EQ(failure(circular, vec({H(), H()}), scalar(I(1))), E994);
    EXPECT_EQ(failure(circular, vec({H(), H()}), scalar(I(9))), E85);
    EXPECT_EQ(failure(circular, scalar(H()), integers({9, 1})), E994);

    // An error at the third selector, which a walk over the selectors' own
    // block would meet after writing two results: the selectors are whole.
    EXPECT_EQ(failurekept(circular, scalar(R(0.5)), integers({1, 2, 9})), E85);
    EXPECT_EQ(describe(stack[2]), "(I1 I2 I9)");
    EXPECT_EQ(stack[2].type_details & (HASINTEGER | HASREAL | COMPLEXED), HASINTEGER);
    dereferencepoint(&stack[1]);
    dereferencepoint(&stack[2]);

    // An error in a new block gives it back (the fixture counts the blocks).
    pointer values = vec({R(0.5), H()}, true);
    pointer holder = share(values);
    EXPECT_EQ(failure(circular, values, scalar(I(2))), E994);
    EXPECT_EQ(describe(holder), "(R0.5 ?11)");
    drop(holder);
}

}  // namespace
