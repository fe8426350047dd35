// multiply_test.cpp: the hypercomplex products and quotients, and MULTIPLY and
// DIVIDE on a small hand-built stack.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/operationtable.h"
#include "number/hypercomplex.h"
#include "report/exception.h"
#include "storage/references.h"
#include "values.h"

namespace {

// Exercises hypercomplex arithmetic at two levels: the product and quotient kernels called
// directly on plain numbers, and the interpreter operations run on cells of a hand-built stack.
// Results are flattened to vectors of doubles, so one comparison serves complex, quaternion and
// octonion values, with NaNs matching each other and zero signs checked unless a test waives them.
// The stack tests build operands from counted blocks, push left then right, run the operation and
// inspect the cell that replaces them. Operands belong to the stack once pushed, and the fixture's
// teardown releases what is left and compares the live block count with the one taken at setup.
constexpr double inf = std::numeric_limits<double>::infinity();
const double nan = std::nan("");

// Equal values, NaNs alike and zeros by their signs.
bool same(double a, double b) {
    // NaN never equals itself under ==, so it has to be settled before the ordinary comparison.
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    // 0.0 == -0.0 is true in IEEE arithmetic, so the sign bits are compared as well; for other
    // equal values they agree anyway.
    return a == b && std::signbit(a) == std::signbit(b);
}

// Reads a record as a run of doubles in memory order, with the count taken from its size: 2 for a
// complex number, 4 for a quaternion, 8 for an octonion. It holds only for trivially copyable
// records made of doubles alone; any other field would turn up as a meaningless component.
template <class Record>
std::vector<double> partsof(const Record& record) {
    std::vector<double> parts(sizeof(Record) / sizeof(double));
    std::memcpy(parts.data(), &record, sizeof(Record));
    return parts;
}

// std::to_string prints six decimals, so two values that differ by less than that look alike in a
// failure message although the comparison told them apart.
std::string show(const std::vector<double>& parts) {
    std::string text = "(";
    for (size_t c = 0; c < parts.size(); ++c) text += (c ? ", " : "") + std::to_string(parts[c]);
    return text + ")";
}

// signedzeros false: -0.0 and +0.0 count as equal.
template <class Record>
void expectparts(const Record& record, std::vector<double> expected, bool signedzeros = true) {
    // The size check guards the indexing below. A failed ASSERT returns from this helper only, so
    // the calling test goes on with its next statement.
    const std::vector<double> got = partsof(record);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t c = 0; c < got.size(); ++c)
        EXPECT_TRUE(signedzeros ? same(got[c], expected[c]) : got[c] == expected[c])
            << "component " << c << ": got " << show(got) << ", expected " << show(expected);
}

// A product or quotient of units, whose zeros may carry either sign.
template <class Record>
void expectunit(const Record& record, const octonion& expected) {
    // The expected value is an octonion, so the record must have eight components too, or the size
    // check fails.
    expectparts(record, partsof(expected), false);
}

// Unit number u of eight (0 is the real unit), times sign.
octonion unit(int u, double sign = 1.0) {
    // Starts from eight zeros and sets one place, so u must lie in 0 to 7; unit(3, -1) is -k. The
    // bytes are copied over, which ties the unit numbers to the order of the components in memory.
    double x[8] = {};
    x[u] = sign;
    octonion o;
    std::memcpy(&o, x, sizeof o);
    return o;
}

// The array is an aggregate, so places left out of the braces are zero: octo({}) is the zero
// octonion that the division tests use as a divisor.
octonion octo(std::array<double, 8> x) {
    octonion o;
    std::memcpy(&o, x.data(), sizeof o);
    return o;
}

/* The kernels. */

TEST(Hypercomplex, QuaternionUnitsFollowHamilton) {
    // Row: left unit i, j, k; column: right unit; entry: signed unit (0 real).
    const int table[3][3] = {{-0, 3, -2}, {-3, -0, 1}, {2, -1, -0}};
    // Each off-diagonal entry gives the place and sign of the single non-zero component. For a = 1
    // and b = 3 the entry is -2, so expected[2] becomes -1: i times k is -j.
    for (int a = 1; a <= 3; ++a)
        for (int b = 1; b <= 3; ++b) {
            double ua[4] = {}, ub[4] = {};
            ua[a] = 1.0;
            ub[b] = 1.0;
            quaternion_number qa, qb;
            std::memcpy(&qa, ua, sizeof qa);
            std::memcpy(&qb, ub, sizeof qb);
            const int entry = table[a - 1][b - 1];
            std::vector<double> expected(4, 0.0);
            // The diagonal needs its own branch: -0 in an int is plain 0, so the table can't carry
            // the minus sign of i * i = -1.
            if (a == b) expected[0] = -1.0;
            else expected[std::abs(entry)] = entry > 0 ? 1.0 : -1.0;
            // The branching product and the full form must both give the table's unit. EXPECT_EQ
            // on doubles takes -0.0 and 0.0 as equal, so the sign of the empty places is not
            // tested here.
            for (const quaternion_number& x : {product(qa, qb), fullproduct(qa, qb)}) {
                const std::vector<double> got = partsof(x);
                for (int c = 0; c < 4; ++c)
                    EXPECT_EQ(got[c], expected[c]) << "unit " << a << " times unit " << b << ", component " << c;
            }
        }
}

// An infinite k shows which terms were formed, because 0 times infinity is NaN. With the k times k
// term left out the real part is 1 * 1 = 1, while the i and j parts still multiply a zero by the
// infinity and become NaN.
TEST(Hypercomplex, QuaternionProductLeavesOutZeroK) {
    // A zero k never meets the other k: the real part stays finite.
    expectparts(product(quaternion_number{1, 0, 0, 0}, quaternion_number{1, 0, 0, inf}), {1, nan, nan, inf});
    // Negative zero counts as a zero k as well, so the outcome is the same.
    expectparts(product(quaternion_number{1, 0, 0, -0.0}, quaternion_number{1, 0, 0, inf}), {1, nan, nan, inf});
    // The full form does compute 0 * inf for the real part, so the two functions differ on
    // non-finite input and can't replace one another.
    EXPECT_TRUE(std::isnan(fullproduct(quaternion_number{1, 0, 0, 0}, quaternion_number{1, 0, 0, inf}).real));
    // A NaN k is not zero: the full form.
    EXPECT_TRUE(std::isnan(product(quaternion_number{1, 0, 0, nan}, quaternion_number{1, 0, 0, 0}).real) == false);
    // With neither k zero, the term nan * 1 enters the real part. In the check before, the zero k
    // on the right kept that term out although the left k was NaN.
    EXPECT_TRUE(std::isnan(product(quaternion_number{1, 0, 0, nan}, quaternion_number{1, 0, 0, 1}).real));
    // Finite operands: the branches give the full form's value.
    const quaternion_number a{1.5, -2, 3, 0}, b{0.5, 4, -1, 2}, c{2, 1, 1, 0};
    // The four pairs cover each combination of zero and non-zero k: left only, right only, both
    // and neither, since a and c have k = 0 and b has k = 2.
    for (auto [x, y] : {std::pair{a, b}, std::pair{b, a}, std::pair{a, c}, std::pair{b, b}})
        expectparts(product(x, y), partsof(fullproduct(x, y)));
}

// These comparisons also demand the sign of each zero, so a change in the order or signs of the
// terms can fail here even when the numeric value stays the same.
TEST(Hypercomplex, ComplexAndQuaternionProducts) {
    // i times j is k, and with the operands swapped j times i is -k, so the complex operand must
    // keep its side.
    expectparts(product(complex_number{0, 1}, quaternion_number{0, 0, 1, 0}), {0, 0, 0, 1});
    expectparts(product(quaternion_number{0, 0, 1, 0}, complex_number{0, 1}), {0, 0, 0, -1});
    expectparts(product(complex_number{0, 1}, complex_number{0, 1}), {-1, 0});
    expectparts(product(complex_number{1, 1}, quaternion_number{1, 0, 0, 0}), {1, 1, 0, 0});
    expectparts(product(2.0, complex_number{1.5, -1}), {3, -2});
    expectparts(product(quaternion_number{2, 4, 6, 8}, 0.5), {1, 2, 3, 4});
}

TEST(Hypercomplex, OctonionUnitTable) {
    // Row: left unit i ... o; column: right unit; "1" is the real unit.
    const char* table[7][7] = {
        {"-1", "k", "-j", "m", "-l", "-o", "n"},  {"-k", "-1", "i", "n", "o", "-l", "-m"},
        {"j", "-i", "-1", "o", "-n", "m", "-l"},  {"-m", "-n", "-o", "-1", "i", "j", "k"},
        {"l", "-o", "n", "-i", "-1", "-k", "j"},  {"o", "l", "-m", "-j", "k", "-1", "-i"},
        {"-n", "m", "l", "-k", "-j", "i", "-1"},
    };
    // The position of a letter in this string is the number that unit() takes: '1' is 0, 'i' is 1
    // and 'o' is 7.
    const std::string letters = "1ijklmno";
    for (int a = 1; a < 8; ++a)
        for (int b = 1; b < 8; ++b) {
            const std::string entry = table[a - 1][b - 1];
            const bool minus = entry[0] == '-';
            // The last character names the unit whether or not a minus precedes it. The entry "-j"
            // for i times k gives u = 2 with minus set, hence unit(2, -1).
            const int u = static_cast<int>(letters.find(entry.back()));
            expectunit(product(unit(a), unit(b)), unit(u, minus ? -1.0 : 1.0));
        }
}

TEST(Hypercomplex, OctonionProductIsNotAssociative) {
    const int i = 1, j = 2, l = 4, o = 7;
    // j * l = n and i * n = -o, whereas grouped the other way i * j = k and k * l = o. Code that
    // regroups octonion factors would therefore change the result.
    expectunit(product(unit(i), product(unit(j), unit(l))), unit(o, -1));
    expectunit(product(product(unit(i), unit(j)), unit(l)), unit(o));
}

TEST(Hypercomplex, OctonionPartialOperands) {
    const int l = 4, n = 6;
    // l times i is -m, but i times l is m, so the fifth component changes sign when the complex
    // factor moves to the right.
    expectparts(product(complex_number{1, 1}, unit(l)), {0, 0, 0, 0, 1, 1, 0, 0});
    expectparts(product(unit(l), complex_number{1, 1}), {0, 0, 0, 0, 1, -1, 0, 0});
    expectunit(product(quaternion_number{0, 0, 1, 0}, unit(l)), unit(n));
    expectunit(product(unit(l), quaternion_number{0, 0, 1, 0}), unit(n, -1));
    // Missing components form no terms: a real zero meets only its own places.
    const octonion infinitek = octo({1, 2, 3, inf, 5, 6, 7, 8});
    // A real factor meets each component once, so only the place holding the infinity turns into
    // NaN. Promoting 0.0 to a full octonion would spread NaN to other places.
    expectparts(product(0.0, infinitek), {0, 0, 0, nan, 0, 0, 0, 0});
    expectparts(product(infinitek, 0.0), {0, 0, 0, nan, 0, 0, 0, 0});
    // A complex zero has two parts: 0 * inf lands on k through the real part, and on j through the
    // i part because i * k = -j. The other six places stay finite.
    const std::vector<double> byzerocomplex = partsof(product(complex_number{0, 0}, infinitek));
    EXPECT_TRUE(std::isnan(byzerocomplex[2]) && std::isnan(byzerocomplex[3]));
    for (int c : {0, 1, 4, 5, 6, 7}) EXPECT_FALSE(std::isnan(byzerocomplex[c])) << c;
    // Finite operands: a partial product equals the full one of the promoted operand.
    const octonion b = octo({0.5, -1, 2, 3, -4, 1.5, 6, -7});
    const complex_number c{2, -3};
    const quaternion_number q{1, -2, 0.25, 4};
    const octonion cc = octo({2, -3, 0, 0, 0, 0, 0, 0}), qq = octo({1, -2, 0.25, 4, 0, 0, 0, 0});
    // Both sides of each pair are checked, for products and quotients, because the order of the
    // factors matters in every mixed form. The tolerance leaves room for terms summed in a
    // different order.
    for (int k = 0; k < 8; ++k) {
        EXPECT_NEAR(partsof(product(c, b))[k], partsof(product(cc, b))[k], 1e-12);
        EXPECT_NEAR(partsof(product(b, c))[k], partsof(product(b, cc))[k], 1e-12);
        EXPECT_NEAR(partsof(product(q, b))[k], partsof(product(qq, b))[k], 1e-12);
        EXPECT_NEAR(partsof(product(b, q))[k], partsof(product(b, qq))[k], 1e-12);
        EXPECT_NEAR(partsof(quotient(c, b))[k], partsof(quotient(cc, b))[k], 1e-12);
        EXPECT_NEAR(partsof(quotient(b, c))[k], partsof(quotient(b, cc))[k], 1e-12);
        EXPECT_NEAR(partsof(quotient(q, b))[k], partsof(quotient(qq, b))[k], 1e-12);
        EXPECT_NEAR(partsof(quotient(b, q))[k], partsof(quotient(b, qq))[k], 1e-12);
    }
    // The norm of a product is the product of the norms.
    auto norm = [](const octonion& x) {
        // This is the sum of squares without a root: 117.5 for b and 204 for a, so the product
        // must come to 23970.
        double s = 0;
        for (double v : partsof(x)) s += v * v;
        return s;
    };
    const octonion a = octo({1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_NEAR(norm(product(b, a)), norm(b) * norm(a), 1e-9);
}

TEST(Hypercomplex, ComplexAndQuaternionQuotients) {
    // Dividing by a number multiplies by its conjugate and divides by the sum of squares: 7 * (-i)
    // / 1 = -7i.
    expectparts(quotient(7.0, complex_number{0, 1}), {0, -7});
    // Conjugation flips the sign of the zero imaginary part, so the result carries -0.0 there; the
    // real part is 6 * 2 / 4 = 3.
    expectparts(quotient(6.0, complex_number{2, 0}), {3, -0.0});
    expectparts(quotient(1.0, quaternion_number{0, 1, 0, 0}), {0, -1, -0.0, -0.0});
    expectparts(quotient(complex_number{2, 2}, complex_number{1, 1}), {2, 0});
    // j / k = -i and k / j = i.
    expectparts(quotient(quaternion_number{0, 0, 1, 0}, quaternion_number{0, 0, 0, 1}), {0, -1, 0, 0});
    expectparts(quotient(quaternion_number{0, 0, 0, 1}, quaternion_number{0, 0, 1, 0}), {0, 1, 0, 0});
    // The sum of squares of the divisor is 25 + 36 + 49 + 64 = 174. The conjugate stands on the
    // right of the dividend; on the left it would give 70, 0, 16, 8 over 174 instead, so these
    // numbers also fix the order.
    expectparts(quotient(quaternion_number{1, 2, 3, 4}, quaternion_number{5, 6, 7, 8}),
                {70.0 / 174, 8.0 / 174, 0.0 / 174, 16.0 / 174});
    expectparts(quotient(quaternion_number{5, 6, 7, 8}, quaternion_number{1, 2, 3, 4}),
                {70.0 / 30, -8.0 / 30, 0.0 / 30, -16.0 / 30});
    expectparts(quotient(quaternion_number{1, 2, 3, 4}, quaternion_number{1, 2, 3, 4}), {1, 0, 0, 0});
    // i / j = -k and j / i = k.
    expectparts(quotient(complex_number{0, 1}, quaternion_number{0, 0, 1, 0}), {0, 0, 0, -1});
    expectparts(quotient(quaternion_number{0, 0, 1, 0}, complex_number{0, 1}), {0, 0, 0, 1});
    // Zero divisors and the unscaled norm.
    expectparts(quotient(complex_number{1, 1}, complex_number{0, 0}), {nan, nan});
    // A real divisor is applied to each component, so 1 / 0 gives infinity. The complex zero
    // before it gives NaN because the numerators are themselves multiplied by zero, leaving 0 / 0.
    expectparts(quotient(complex_number{1, 1}, 0.0), {inf, inf});
    // The real part is 0 / 0, hence NaN next to the infinity.
    expectparts(quotient(complex_number{0, 1}, 0.0), {nan, inf});
    // The squares of 1e200 overflow to infinity, and finite numerators over infinity give 0. The
    // exact quotient would be tiny but not zero.
    expectparts(quotient(complex_number{1, 1}, complex_number{1e200, 1e200}), {0, 0});
    // The square of 1e-200 underflows to 0, so numerators of 1e-200 are divided by zero and give
    // infinity instead of 1e200.
    expectparts(quotient(complex_number{1, 1}, complex_number{1e-200, 0}), {inf, inf});
    // A NaN k takes the branch of a non-zero k, a zero k leaves its terms out.
    expectparts(quotient(quaternion_number{1, 0, 0, nan}, quaternion_number{2, 0, 0, 0}), {0.5, nan, nan, nan});
    const quaternion_number a{1.5, -2, 3, 0}, b{0.5, 4, -1, 2};
    // The branching quotient and the full one may round differently, hence a tolerance. Taking a
    // and b in both roles puts the zero k once in the dividend and once in the divisor.
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(partsof(quotient(a, b))[k], partsof(fullquotient(a, b))[k], 1e-15);
        EXPECT_NEAR(partsof(quotient(b, a))[k], partsof(fullquotient(b, a))[k], 1e-15);
    }
}

TEST(Hypercomplex, OctonionQuotients) {
    const int i = 1, j = 2, k = 3, l = 4, m = 5, n = 6, o = 7;
    const octonion a = octo({1, 2, 3, 4, 5, 6, 7, 8}), b = octo({8, 7, 6, 5, 4, 3, 2, 1});
    // The divisor's squares add up to 204, and the real numerator is 8 + 14 + 18 + 20 + 20 + 18 +
    // 14 + 8 = 120.
    expectparts(quotient(a, b), {120.0 / 204, 18.0 / 204, 36.0 / 204, 54.0 / 204, -72.0 / 204, 54.0 / 204,
                                 108.0 / 204, 54.0 / 204});
    // Multiplying back recovers a although octonions are not associative, because any two of them
    // generate an associative subalgebra. Component c of a is c + 1.
    const std::vector<double> back = partsof(product(quotient(a, b), b));
    for (int c = 0; c < 8; ++c) EXPECT_NEAR(back[c], c + 1.0, 1e-12);
    expectparts(quotient(a, a), {1, 0, 0, 0, 0, 0, 0, 0});
    expectparts(quotient(a, 2.0), {0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4});
    // The conjugate of i has -0.0 in its empty imaginary places and the quotient keeps them; only
    // the real place is +0.0.
    expectparts(quotient(2.0, unit(i)), {0, -2, -0.0, -0.0, -0.0, -0.0, -0.0, -0.0});
    // Eight ones have the sum of squares 8, so each component is 3 / 8 in size and the conjugate
    // makes all but the real one negative.
    expectparts(quotient(3.0, octo({1, 1, 1, 1, 1, 1, 1, 1})),
                {0.375, -0.375, -0.375, -0.375, -0.375, -0.375, -0.375, -0.375});
    // Dividing by a unit multiplies by its negative from the right: i / j = i * (-j) = -k. The
    // lines below do the same with units taken from both halves of the octonion and with partial
    // operands on either side.
    expectunit(quotient(unit(i), unit(j)), unit(k, -1));
    expectunit(quotient(unit(j), unit(i)), unit(k));
    expectunit(quotient(unit(l), unit(i)), unit(m));
    expectunit(quotient(unit(i), unit(l)), unit(m, -1));
    expectunit(quotient(unit(o), unit(n)), unit(i, -1));
    expectunit(quotient(complex_number{0, 1}, unit(l)), unit(m, -1));
    expectunit(quotient(unit(l), complex_number{0, 1}), unit(m));
    expectunit(quotient(quaternion_number{0, 0, 1, 0}, unit(l)), unit(n, -1));
    expectunit(quotient(unit(o), quaternion_number{0, 0, 1, 0}), unit(m, -1));
    // Missing components form no terms.
    const octonion infinitel = octo({0, 0, 0, 0, inf, 0, 0, 0});
    expectparts(quotient(infinitel, 2.0), {0, 0, 0, 0, inf, 0, 0, 0});
    // The complex divisor's zero i part meets the infinite l and lands on m, so place 5 is NaN and
    // the rest stay free of it.
    const std::vector<double> bycomplex = partsof(quotient(infinitel, complex_number{2, 0}));
    EXPECT_EQ(bycomplex[4], inf);
    EXPECT_TRUE(std::isnan(bycomplex[5]));
    for (int c : {0, 1, 2, 3, 6, 7}) EXPECT_FALSE(std::isnan(bycomplex[c])) << c;
    // The three zero imaginary parts of a quaternion divisor carry l to m, n and o, so NaN appears
    // in places 5 to 7. The lower four places form no term with the infinity.
    const std::vector<double> byquaternion = partsof(quotient(infinitel, quaternion_number{2, 0, 0, 0}));
    EXPECT_EQ(byquaternion[4], inf);
    for (int c : {5, 6, 7}) EXPECT_TRUE(std::isnan(byquaternion[c])) << c;
    for (int c : {0, 1, 2, 3}) EXPECT_FALSE(std::isnan(byquaternion[c])) << c;
    // Zero divisors and the unscaled norm.
    expectparts(quotient(a, octo({})), std::vector<double>(8, nan));
    expectparts(quotient(a, 0.0), std::vector<double>(8, inf));
    // Only the i place has something to divide; the other seven are 0 / 0.
    expectparts(quotient(unit(i), 0.0), {nan, inf, nan, nan, nan, nan, nan, nan});
    expectparts(quotient(1.0, octo({})), std::vector<double>(8, nan));
    // Here too the sum of squares overflows to infinity, so each component becomes 0.
    expectparts(quotient(a, octo({1e200, 0, 0, 0, 0, 0, 0, 0})), std::vector<double>(8, 0.0));
    // The sum of squares underflows to 0: the real place is 1e-200 / 0 and the others are a zero
    // over zero.
    expectparts(quotient(1.0, octo({1e-200, 0, 0, 0, 0, 0, 0, 0})), {inf, nan, nan, nan, nan, nan, nan, nan});
}

/* MULTIPLY and DIVIDE on a stack. */

using operation = void (*)(pointer**, pointer*, pointer*);

// Cells of the shared builders, with the subtypes these tests give them.
data I(int32_t n, uint16_t subtype = _GENERIC_) { return testvalues::integer(n, subtype); }
data R(double x) { return testvalues::realcell(x, _GENERIC_); }
// The cast keeps a char above 127 from turning into a negative number where plain char is signed.
data A(char c) { return testvalues::character(static_cast<unsigned char>(c)); }
data C(double r, double i, uint16_t subtype = _NUMBER_) { return testvalues::complexcell(r, i, subtype); }
data Q(double r, double i, double j, double k) { return testvalues::quaternioncell(r, i, j, k, _GENERIC_); }
data O(std::array<double, 8> x) {
    return testvalues::octonioncell({x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7]}, _GENERIC_);
}

// A value of the given cells (the cells' blocks pass to it): a scalar, or a
// vector with the flags that its cells call for.
pointer value(std::initializer_list<data> cells, bool scalar = false) {
    const uint32_t n = static_cast<uint32_t>(cells.size());
    pointer v{};
    v.elements = n;
    // The cells are copied as they are, including the pointer of an octonion or nested cell. Such
    // a cell may therefore go into one value only, or its block would be released twice.
    v.data_pointer = static_cast<data*>(getblock(n * sizeof(data)));
    std::copy(cells.begin(), cells.end(), v.data_pointer);
    const uint32_t kinds = testvalues::kindsof(cells);
    if (scalar) {
        v.type_details = ISSCALAR | kinds;
    } else {
        v.rank = 1;
        v.element.depth = 1;
        // A vector owns a second block, a single shape cell holding its length. A scalar is left
        // with the zeroed rank and a null shape pointer.
        v.shape_pointer = static_cast<data*>(getblock(sizeof(data)));
        v.shape_pointer[0] = testvalues::integer(static_cast<int32_t>(n));
        // A vector of length 1 gets the flag ISONEELEMENT instead of ISVECTOR, and the kinds found
        // in the cells are added to either.
        v.type_details = (n == 1 ? ISONEELEMENT : ISVECTOR) | kinds;
    }
    return v;
}
pointer scalar(data cell) { return value({cell}, true); }

data N(pointer inner) { return testvalues::nested(inner); }

// Gives each test a private stack and puts the interpreter's globals back afterwards. sp points at
// the current top, so an empty stack has sp equal to cells. Each apply leaves one cell and each
// refuse leaves two, which stay until drop or teardown; a test that runs many cases has to drop as
// it goes.
class MultiplyDivide : public ::testing::Test {
protected:
    pointer cells[48]{};
    pointer* sp = cells;  // cells[0] is the bottom, never an operand
    pointer* savedtop = nullptr;
    pointer savedsummation{};
    data* savedscalaricus = nullptr;
    long live = 0;

    void SetUp() override {
        // The three globals are saved first because the tests replace them, and teardown restores
        // them for whatever runs next in the process.
        savedtop = stacktop;
        savedsummation = summation;
        savedscalaricus = scalaricus;
        // The top is set below the real end of the array, which leaves seven more cells above it.
        stacktop = &cells[40];
        summation = pointer{};
        summation.type_details = ISSCALAR;
        summation.elements = 1;
        scalaricus = static_cast<data*>(getblock(sizeof(data)));
        makepermanent(scalaricus);
        // Counted after the scalaricus block is made, so that block belongs to the baseline.
        // Teardown must compare before freeing it, or the count would be one short.
        live = liveblocks();
    }

    void TearDown() override {
        // Releases what the test left from the first operand cell up to sp, including both
        // operands of a refused operation. This has to come before the block count is compared.
        for (pointer* p = cells + 1; p <= sp; ++p) dereferencepoint(p);
        // A negative count taken at setup switches the leak comparison off.
        if (live >= 0) {
            EXPECT_EQ(liveblocks(), live) << "blocks made and not released";
        }
        freeblock(scalaricus);
        stacktop = savedtop;
        summation = savedsummation;
        scalaricus = savedscalaricus;
    }

    void push(pointer v) { *++sp = v; }
    // The release gets the old top and sp moves down afterwards, so references returned earlier
    // for that cell must not be used again.
    void drop() { dereferencepoint(sp--); }

    // Runs the operation on the two values on top; 0 when done, else the
    // number of the error it reported.
    int run(operation op) {
        // Error text goes to stderr, so the stream is captured around the call. ErrorJump is
        // caught here so that the capture is always ended before the number is read.
        testing::internal::CaptureStderr();
        bool jumped = false;
        try {
            // The operation receives the address of sp because it pops the operands itself; its
            // other two arguments are null in these tests.
            op(&sp, nullptr, nullptr);
        } catch (const ErrorJump&) {
            jumped = true;
        }
        const std::string text = testing::internal::GetCapturedStderr();
        // Skips the first character of the message and reads the digits that follow; atoi stops at
        // the first character that is not a digit.
        return jumped ? std::atoi(text.c_str() + 1) : 0;
    }

    // left op right: the result on top, one cell lower than before.
    const pointer& apply(operation op, pointer left, pointer right) {
        // The left operand goes in first, so the operation finds the right one on top.
        push(left);
        push(right);
        pointer* before = sp;
        EXPECT_EQ(run(op), 0);
        EXPECT_EQ(sp, before - 1);
        // The reference names a cell of the fixture's own array, and later pushes go above it.
        // Several results can therefore be held at the same time until they are dropped.
        return *sp;
    }

    int refuse(operation op, pointer left, pointer right) {
        push(left);
        push(right);
        pointer* before = sp;
        const int number = run(op);
        // sp must not move on an error, which lets the caller inspect the left operand at sp[-1]
        // and the right one at sp[0].
        EXPECT_EQ(sp, before) << "a refusal leaves both operands";
        return number;
    }
};

// The cell's components as reals (an INTEGER converted).
std::vector<double> partsofcell(const data& cell) {
    switch (cell.head.type) {
    case INTEGER: return {double(cell.Integer.number)};
    case REAL: return {cell.Real.number};
    case COMPLEX: return partsof(cell.Complex.number);
    case QUATERNION: return partsof(cell.Quaternion.number);
    // An octonion is too large for the cell and sits in a block of its own; the smaller kinds are
    // read from the cell itself.
    case OCTONION: return partsof(*static_cast<const octonion*>(cell.Subarray.pointer));
    default: return {};
    }
}

// Type and value are checked separately, so REAL 2 does not pass for INTEGER 2. A cell of another
// type yields no parts and fails the size check.
void expectcell(const data& cell, uint32_t type, std::vector<double> parts) {
    EXPECT_EQ(cell.head.type, type);
    const std::vector<double> got = partsofcell(cell);
    ASSERT_EQ(got.size(), parts.size());
    for (size_t c = 0; c < got.size(); ++c)
        EXPECT_TRUE(same(got[c], parts[c])) << "component " << c << ": got " << show(got) << ", expected "
                                            << show(parts);
}

std::string textof(const pointer& v) {
    std::string text;
    for (uint32_t k = 0; k < v.elements; ++k) {
        EXPECT_EQ(v.data_pointer[k].head.type, ASCII);
        text += static_cast<char>(v.data_pointer[k].Ascii.character);
    }
    return text;
}

// The operands are ready-made cells, and an octonion cell already owns a block. Running a case
// hands that block to the stack, so each case is to be run exactly once: a second run would reuse
// a released block, and a skipped case would show up as a leak.
struct scalarcase {
    data left, right;
    uint32_t type;
    std::vector<double> parts;
};

TEST_F(MultiplyDivide, ProductsOfEachTypePair) {
    // Integer products stay INTEGER while their size is below 2^30: 32768 * 32767 = 1073709056
    // does, 32768 * 32768 = 1073741824 becomes REAL. The product 65536 * 65536 = 2^32 does not fit
    // in 32 bits, so the bound can't be tested on a wrapped result. The +0.0 rule depends on a
    // factor being zero: -1e-200 * 1e-200 merely underflows and keeps -0.0.
    const std::vector<scalarcase> cases = {
        {I(6), I(7), INTEGER, {42}},
        {I(-6), I(7), INTEGER, {-42}},
        {I(0), I(-5), INTEGER, {0}},
        {I(32768), I(32767), INTEGER, {1073709056}},
        {I(32768), I(32768), REAL, {1073741824}},
        {I(-32768), I(32768), REAL, {-1073741824}},
        {I(1073741823), I(-1), INTEGER, {-1073741823}},
        {I(65536), I(65536), REAL, {4294967296.0}},
        {I(2), R(1.5), REAL, {3}},
        {R(2), R(2), REAL, {4}},
        {R(4), I(2), REAL, {8}},
        // A zero factor gives +0.0 against anything.
        {I(0), R(nan), REAL, {0.0}},
        {R(0.0), R(inf), REAL, {0.0}},
        {R(nan), I(0), REAL, {0.0}},
        {I(0), R(-2.5), REAL, {0.0}},
        {R(-0.0), R(5), REAL, {0.0}},
        {R(nan), R(2), REAL, {nan}},
        {R(inf), I(-1), REAL, {-inf}},
        {R(-1e-200), R(1e-200), REAL, {-0.0}},
        {I(2), C(1.5, -1), COMPLEX, {3, -2}},
        {C(1.5, -1), I(2), COMPLEX, {3, -2}},
        {R(0.5), Q(2, 4, 6, 8), QUATERNION, {1, 2, 3, 4}},
        {Q(2, 4, 6, 8), R(0.5), QUATERNION, {1, 2, 3, 4}},
        {C(0, 1), C(0, 1), COMPLEX, {-1, 0}},
        {C(1, 1), Q(1, 0, 0, 0), QUATERNION, {1, 1, 0, 0}},
        {C(0, 1), Q(0, 0, 1, 0), QUATERNION, {0, 0, 0, 1}},
        {Q(0, 0, 1, 0), C(0, 1), QUATERNION, {0, 0, 0, -1}},
        {Q(0, 1, 0, 0), Q(0, 0, 1, 0), QUATERNION, {0, 0, 0, 1}},
        {Q(0, 0, 1, 0), Q(0, 1, 0, 0), QUATERNION, {0, 0, 0, -1}},
        {Q(1, 0, 0, 0), Q(1, 0, 0, inf), QUATERNION, {1, nan, nan, inf}},
        {I(2), O({1, 2, 3, 4, 5, 6, 7, 8}), OCTONION, {2, 4, 6, 8, 10, 12, 14, 16}},
        {O({1, 2, 3, 4, 5, 6, 7, 8}), R(2), OCTONION, {2, 4, 6, 8, 10, 12, 14, 16}},
        {C(1, 1), O({0, 0, 0, 0, 1, 0, 0, 0}), OCTONION, {0, 0, 0, 0, 1, 1, 0, 0}},
        {O({0, 0, 0, 0, 1, 0, 0, 0}), C(1, 1), OCTONION, {0, 0, 0, 0, 1, -1, 0, 0}},
        {Q(0, 0, 1, 0), O({0, 0, 0, 0, 1, 0, 0, 0}), OCTONION, {0, 0, 0, 0, 0, 0, 1, 0}},
        {O({0, 0, 0, 0, 1, 0, 0, 0}), Q(0, 0, 1, 0), OCTONION, {0, 0, 0, 0, 0, 0, -1, 0}},
        {O({0, 1, 0, 0, 0, 0, 0, 0}), O({0, 0, 1, 0, 0, 0, 0, 0}), OCTONION, {0, 0, 0, 1, 0, 0, 0, 0}},
        {O({0, 0, 1, 0, 0, 0, 0, 0}), O({0, 1, 0, 0, 0, 0, 0, 0}), OCTONION, {0, 0, 0, -1, 0, 0, 0, 0}},
    };
    for (const scalarcase& c : cases) {
        const pointer& result = apply(multiply, scalar(c.left), scalar(c.right));
        SCOPED_TRACE("types " + std::to_string(c.left.head.type) + " x " + std::to_string(c.right.head.type));
        EXPECT_TRUE(result.type_details & ISSCALAR);
        expectcell(*result.data_pointer, c.type, c.parts);
        // Counts on the type codes being ordered with the hypercomplex types from COMPLEX upwards.
        // Their results must carry neutral qualifiers whatever the operands had.
        if (c.type >= COMPLEX) {
            EXPECT_EQ(result.data_pointer->head.subtype, _NUMBER_);
            EXPECT_EQ(result.data_pointer->head.subdetail, 0);
        }
        // Releases the result, so the stack is as low for the next case as it was for this one.
        drop();
    }
}

TEST_F(MultiplyDivide, IntegerProductsBeyondTheBoundBecomeReal) {
    // One scalar gives both outcomes: 1 * 1073741823 stays INTEGER, while 2 * 1073741823 =
    // 2147483646 passes the bound. The flags must then report both kinds and mark the array as
    // mixed.
    const pointer& mixed = apply(multiply, value({I(1), I(2)}), scalar(I(1073741823)));
    expectcell(mixed.data_pointer[0], INTEGER, {1073741823});
    expectcell(mixed.data_pointer[1], REAL, {2147483646});
    EXPECT_EQ(mixed.type_details & (COMPLEXED | HASINTEGER | HASREAL), COMPLEXED | HASINTEGER | HASREAL);

    const pointer& plain = apply(multiply, value({I(1), I(2)}), scalar(I(3)));
    expectcell(plain.data_pointer[0], INTEGER, {3});
    expectcell(plain.data_pointer[1], INTEGER, {6});
    // When no element passes the bound, the flags must not claim a REAL or a mixture.
    EXPECT_EQ(plain.type_details & (COMPLEXED | HASREAL), 0u);

    const pointer& booleans = apply(multiply, value({I(1), I(0), I(1)}), value({I(1), I(1), I(0)}));
    for (int k = 0; k < 3; ++k) expectcell(booleans.data_pointer[k], INTEGER, {k == 0 ? 1.0 : 0.0});
}

TEST_F(MultiplyDivide, InPlaceAndSharedGiveTheSame) {
    // The shared vector is also held by `keep`; the other is the stack's alone.
    pointer shared = value({I(1, _BOOLEAN_), I(40000, _BOOLEAN_), I(3)});
    // The copy of the descriptor alone does not count as a holder; referencepoint registers it.
    // Without that the operation could take the block for its own and overwrite it.
    pointer keep = shared;
    referencepoint(&keep);
    const pointer fromshared = apply(multiply, shared, scalar(I(40000)));
    pointer own = value({I(1, _BOOLEAN_), I(40000, _BOOLEAN_), I(3)});
    data* const block = own.data_pointer;
    // 40000 * 40000 = 1600000000 passes the 2^30 bound, so the second cell changes from INTEGER to
    // REAL inside the reused block while the other two remain INTEGER.
    const pointer& inplace = apply(multiply, own, scalar(I(40000)));
    EXPECT_EQ(inplace.data_pointer, block);
    EXPECT_NE(fromshared.data_pointer, keep.data_pointer);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(inplace.data_pointer[k].head.type, fromshared.data_pointer[k].head.type);
        EXPECT_EQ(partsofcell(inplace.data_pointer[k]), partsofcell(fromshared.data_pointer[k]));
        // In place a cell keeps its qualifiers; a new block starts generic.
        EXPECT_EQ(inplace.data_pointer[k].head.subtype, k < 2 ? _BOOLEAN_ : _GENERIC_);
        EXPECT_EQ(fromshared.data_pointer[k].head.subtype, _GENERIC_);
    }
    // The other holder still sees the operand as it was before the multiplication.
    expectcell(keep.data_pointer[1], INTEGER, {40000});
    // This reference is not on the stack, so teardown would not release it and the block count
    // would be off.
    dereferencepoint(&keep);
}

TEST_F(MultiplyDivide, CharactersTimesBooleans) {
    EXPECT_EQ(textof(apply(multiply, scalar(A('a')), scalar(I(1)))), "a");
    EXPECT_EQ(textof(apply(multiply, scalar(A('a')), scalar(I(0)))), " ");
    EXPECT_EQ(textof(apply(multiply, scalar(I(1)), scalar(A('a')))), "a");
    // Each 1 keeps its character and each 0 puts a blank in its place: 'abc' times 1 0 1 is 'a c'.
    EXPECT_EQ(textof(apply(multiply, value({A('a'), A('b'), A('c')}), value({I(1), I(0), I(1)}))), "a c");
    EXPECT_EQ(textof(apply(multiply, value({I(0), I(1), I(1)}), value({A('x'), A('y'), A('z')}))), " yz");
    EXPECT_EQ(textof(apply(multiply, scalar(I(0)), value({A('x'), A('y'), A('z')}))), "   ");
    EXPECT_EQ(textof(apply(multiply, value({A('a'), A('b'), A('c')}), scalar(I(1)))), "abc");
    const pointer& result = apply(multiply, value({A('a'), A('b')}), scalar(I(1)));
    // The integer operand must leave no trace in the flags, and the result is not mixed: it holds
    // characters only.
    EXPECT_EQ(result.type_details & (HASASCII | HASINTEGER | COMPLEXED), uint32_t(HASASCII));
}

TEST_F(MultiplyDivide, CharactersRefusedWith149Or162) {
    // The block of 'abc' is the stack's alone: a refusal must leave it whole.
    EXPECT_EQ(refuse(multiply, value({A('a'), A('b'), A('c')}), scalar(I(2))), 149);
    // The left operand lies just below the top. Its text must be intact although its block could
    // have been reused for the result.
    EXPECT_EQ(textof(sp[-1]), "abc");
    EXPECT_EQ(refuse(multiply, value({I(1), I(0), I(2)}), value({A('a'), A('b'), A('c')})), 149);
    // The expression spells out the original operand 1, 0, 2. Its first two elements were valid
    // factors, so the refusal comes from the third and must leave no blanks or characters behind.
    for (int k = 0; k < 3; ++k) expectcell(sp[-1].data_pointer[k], INTEGER, {double(k == 2 ? 2 : 1 - k)});
    EXPECT_EQ(sp[-1].type_details & (HASASCII | COMPLEXED), 0u);
    EXPECT_EQ(refuse(multiply, scalar(I(-1)), scalar(A('a'))), 149);
    // The number 149 is for an integer other than 0 and 1; a partner of another type gives 162,
    // even a REAL that equals 1.
    EXPECT_EQ(refuse(multiply, scalar(A('a')), scalar(R(1.0))), 162);
    EXPECT_EQ(refuse(multiply, scalar(A('a')), scalar(A('b'))), 162);
    EXPECT_EQ(refuse(multiply, scalar(A('a')), scalar(C(1, 0))), 162);
    EXPECT_EQ(refuse(multiply, scalar(O({1, 0, 0, 0, 0, 0, 0, 0})), value({A('a'), A('b')})), 162);
    // A mixed array refuses at the pair, after the pairs before it.
    EXPECT_EQ(refuse(multiply, value({I(2), A('a')}), scalar(I(2))), 149);
    EXPECT_TRUE(sp[-1].type_details & HASASCII);
    // Inside a nested element too, with everything pushed for it given back.
    EXPECT_EQ(refuse(multiply, scalar(A('a')), value({I(1), N(value({I(1), I(2)}))})), 149);
    // The 0 inside the nested element is a valid factor and the 3 after it is not, so the error
    // arises partway through the inner value.
    EXPECT_EQ(refuse(multiply, value({N(value({I(0), I(3)})), I(1)}), scalar(A('a'))), 149);
}

TEST_F(MultiplyDivide, CharactersInMixedAndNestedValues) {
    const pointer& mixed = apply(multiply, value({I(1), A('a'), R(2.5)}), scalar(I(1)));
    expectcell(mixed.data_pointer[0], INTEGER, {1});
    EXPECT_EQ(mixed.data_pointer[1].head.type, ASCII);
    EXPECT_EQ(mixed.data_pointer[1].Ascii.character, 'a');
    expectcell(mixed.data_pointer[2], REAL, {2.5});
    EXPECT_EQ(mixed.type_details & (COMPLEXED | HASINTEGER | HASASCII | HASREAL),
              COMPLEXED | HASINTEGER | HASASCII | HASREAL);
    // 'a' times (1, (0 1)) is ('a', (blank, 'a')), the scalar on either side.
    for (bool scalarright : {false, true}) {
        // The operand is built anew in each pass because the operation consumes it.
        pointer array = value({I(1), N(value({I(0), I(1)}))});
        const pointer& result = scalarright ? apply(multiply, array, scalar(A('a')))
                                            : apply(multiply, scalar(A('a')), array);
        EXPECT_EQ(result.data_pointer[0].Ascii.character, 'a');
        ASSERT_EQ(result.data_pointer[1].head.type, SUBARRAY);
        // The nested result is a value of its own, reached through the cell's pointer: 0 gives a
        // blank and 1 gives 'a'.
        EXPECT_EQ(textof(*static_cast<pointer*>(result.data_pointer[1].Subarray.pointer)), " a");
        EXPECT_TRUE(result.type_details & STRUCTURED);
    }
    // Two mixed arrays: a nested left element meets a character inside; a
    // character left element against a nested right one is refused.
    const pointer& inside = apply(multiply, value({N(value({I(1), I(0)})), I(2)}), value({A('q'), I(3)}));
    // The inner 1 and 0 meet 'q' one after the other, giving 'q' and a blank, while the plain
    // second pair is 2 * 3 = 6.
    EXPECT_EQ(textof(*static_cast<pointer*>(inside.data_pointer[0].Subarray.pointer)), "q ");
    expectcell(inside.data_pointer[1], INTEGER, {6});
    EXPECT_EQ(refuse(multiply, value({A('q'), I(2)}), value({N(value({I(1), I(0)})), I(3)})), 162);
}

TEST_F(MultiplyDivide, HypercomplexOperandOrderOnEveryWalk) {
    // A quaternion cell holds its four numbers itself and owns no block, so the same two cells can
    // be copied into many values.
    const data i = Q(0, 1, 0, 0), j = Q(0, 0, 1, 0);
    // A quaternion scalar on the right multiplies each element from the right.
    const pointer& right = apply(multiply, value({i, j}), scalar(j));
    // i * j = k and j * j = -1; with the scalar on the left the first becomes j * i = -k. The sign
    // thus shows which side the scalar was taken from.
    expectcell(right.data_pointer[0], QUATERNION, {0, 0, 0, 1});
    expectcell(right.data_pointer[1], QUATERNION, {-1, 0, 0, 0});
    const pointer& left = apply(multiply, scalar(j), value({i, j}));
    expectcell(left.data_pointer[0], QUATERNION, {0, 0, 0, -1});
    // Mixed against a scalar, on either side.
    const pointer& mixedright = apply(multiply, value({i, I(2)}), scalar(j));
    expectcell(mixedright.data_pointer[0], QUATERNION, {0, 0, 0, 1});
    expectcell(mixedright.data_pointer[1], QUATERNION, {0, 0, 2, 0});
    const pointer& mixedleft = apply(multiply, scalar(j), value({i, I(2)}));
    expectcell(mixedleft.data_pointer[0], QUATERNION, {0, 0, 0, -1});
    // Two arrays: homogeneous, mixed on one side, mixed on both.
    expectcell(apply(multiply, value({i, i}), value({j, j})).data_pointer[0], QUATERNION, {0, 0, 0, 1});
    // Swapping the arrays must flip the sign for each pairing. A walk that exchanged its operands
    // to share code would give k here instead of -k.
    expectcell(apply(multiply, value({j, j}), value({i, i})).data_pointer[0], QUATERNION, {0, 0, 0, -1});
    expectcell(apply(multiply, value({i, I(1)}), value({j, j})).data_pointer[0], QUATERNION, {0, 0, 0, 1});
    expectcell(apply(multiply, value({j, j}), value({i, I(1)})).data_pointer[0], QUATERNION, {0, 0, 0, -1});
    expectcell(apply(multiply, value({i, I(1)}), value({j, R(1)})).data_pointer[0], QUATERNION, {0, 0, 0, 1});
    // Division: q on the right gives e / q, on the left q / e.
    const pointer& divright = apply(divide, value({j, Q(0, 0, 0, 1)}), scalar(Q(0, 0, 0, 1)));
    // j / k = -i, and with the scalar as the dividend k / j = i. The last element, k / 1, stays k.
    expectcell(divright.data_pointer[0], QUATERNION, {0, -1, 0, 0});
    const pointer& divleft = apply(divide, scalar(Q(0, 0, 0, 1)), value({j, I(1)}));
    expectcell(divleft.data_pointer[0], QUATERNION, {0, 1, 0, 0});
    expectcell(divleft.data_pointer[1], QUATERNION, {0, 0, 0, 1});
}

TEST_F(MultiplyDivide, QualifiersOfHypercomplexResults) {
    // The components are multiplied as they stand, without regard to the polar and degree marks: 2
    // and 0.5 times 1 come back unchanged. Only the marks are reset, both by the product and by
    // the quotient.
    data polar = C(2, 0.5, _POLAR_);
    polar.head.subdetail = _DEG_;
    const pointer& result = apply(multiply, scalar(polar), scalar(I(1)));
    expectcell(*result.data_pointer, COMPLEX, {2, 0.5});
    EXPECT_EQ(result.data_pointer->head.subtype, _NUMBER_);
    EXPECT_EQ(result.data_pointer->head.subdetail, 0);
    const pointer& quotient = apply(divide, scalar(polar), scalar(I(1)));
    EXPECT_EQ(quotient.data_pointer->head.subtype, _NUMBER_);
    EXPECT_EQ(quotient.data_pointer->head.subdetail, 0);
}

TEST_F(MultiplyDivide, OctonionBlocksInPlaceAndShared) {
    pointer own = value({O({1, 2, 3, 4, 5, 6, 7, 8}), O({0, 1, 0, 0, 0, 0, 0, 0})});
    // Remembered before the call, because the operand is consumed and only the address can tell
    // reuse from a new block.
    void* const block0 = own.data_pointer[0].Subarray.pointer;
    const pointer& doubled = apply(multiply, own, scalar(I(2)));
    EXPECT_EQ(doubled.data_pointer[0].Subarray.pointer, block0) << "an unshared octonion keeps its block";
    expectcell(doubled.data_pointer[0], OCTONION, {2, 4, 6, 8, 10, 12, 14, 16});

    pointer shared = value({O({1, 2, 3, 4, 5, 6, 7, 8}), O({0, 1, 0, 0, 0, 0, 0, 0})});
    pointer keep = shared;
    referencepoint(&keep);
    const pointer& halved = apply(divide, shared, scalar(R(2)));
    expectcell(halved.data_pointer[0], OCTONION, {0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4});
    // Sharing the array shares its octonions too, so the operation must write to new octonion
    // blocks or the values seen through keep would be halved as well.
    expectcell(keep.data_pointer[0], OCTONION, {1, 2, 3, 4, 5, 6, 7, 8});
    dereferencepoint(&keep);

    // A quaternion cell rewritten in place as an octonion is read first.
    const data l = O({0, 0, 0, 0, 1, 0, 0, 0});
    const pointer& byright = apply(multiply, value({Q(0, 0, 1, 0), Q(0, 0, 1, 0)}), scalar(l));
    expectcell(byright.data_pointer[0], OCTONION, {0, 0, 0, 0, 0, 0, 1, 0});
    // o / j = o * (-j) = -m, hence -1 in place 5. The quaternions are divisors here, while the
    // line before had them as left factors.
    const pointer& byleft = apply(divide, scalar(O({0, 0, 0, 0, 0, 0, 0, 1})), value({Q(0, 0, 1, 0), Q(0, 0, 1, 0)}));
    expectcell(byleft.data_pointer[0], OCTONION, {0, 0, 0, 0, 0, -1, 0, 0});
}

TEST_F(MultiplyDivide, IntegerQuotients) {
    // Two integers give an INTEGER only when the quotient is whole, not negative and within 32
    // bits: -6 / -3 is INTEGER 2, but -6 / 3 is REAL -2. A zero dividend stays INTEGER 0 even over
    // -5. The 2^30 bound of products does not apply, as 2147483647 / 1 shows. Any REAL operand
    // makes the result REAL, and two NaNs give 1 while two infinities give NaN.
    const std::vector<scalarcase> cases = {
        {I(6), I(3), INTEGER, {2}},
        {I(7), I(2), REAL, {3.5}},
        {I(1), I(3), REAL, {1.0 / 3}},
        {I(-6), I(3), REAL, {-2}},
        {I(6), I(-3), REAL, {-2}},
        {I(-6), I(-3), INTEGER, {2}},
        {I(0), I(5), INTEGER, {0}},
        {I(0), I(-5), INTEGER, {0}},
        {I(5), I(0), REAL, {inf}},
        {I(-5), I(0), REAL, {-inf}},
        {I(0), I(0), REAL, {nan}},
        {I(1073741823), I(1), INTEGER, {1073741823}},
        // Beyond the 32-bit range the quotient is never converted.
        {I(-2147483647 - 1), I(-1), REAL, {2147483648.0}},
        {I(2147483647), I(1), INTEGER, {2147483647}},
        {I(-2147483647 - 1), I(1), REAL, {-2147483648.0}},
        {R(6), I(3), REAL, {2}},
        {I(6), R(3), REAL, {2}},
        {R(6), R(3), REAL, {2}},
        {R(nan), R(nan), REAL, {1}},
        {R(nan), R(2), REAL, {nan}},
        {R(2), R(nan), REAL, {nan}},
        {R(nan), I(2), REAL, {nan}},
        {R(1), R(-0.0), REAL, {-inf}},
        {R(inf), R(inf), REAL, {nan}},
        {R(0), R(0), REAL, {nan}},
        {I(7), C(0, 1), COMPLEX, {0, -7}},
        {C(1, 1), I(0), COMPLEX, {inf, inf}},
        {I(1), Q(0, 1, 0, 0), QUATERNION, {0, -1, -0.0, -0.0}},
        {Q(0, 0, 1, 0), C(0, 1), QUATERNION, {0, 0, 0, 1}},
        {I(2), O({0, 1, 0, 0, 0, 0, 0, 0}), OCTONION, {0, -2, -0.0, -0.0, -0.0, -0.0, -0.0, -0.0}},
        {O({0, 0, 0, 0, 1, 0, 0, 0}), C(0, 1), OCTONION, {0, 0, 0, 0, 0, 1, 0, 0}},
    };
    for (const scalarcase& c : cases) {
        // Set before the call, so failures reported inside apply name the type pair too.
        SCOPED_TRACE("types " + std::to_string(c.left.head.type) + " / " + std::to_string(c.right.head.type));
        const pointer& result = apply(divide, scalar(c.left), scalar(c.right));
        expectcell(*result.data_pointer, c.type, c.parts);
        drop();
    }
}

TEST_F(MultiplyDivide, QuotientsOverArrays) {
    // 7 / 2 = 3.5 turns only its own element into REAL, which makes the result mixed although all
    // the operands were integers.
    const pointer& mixed = apply(divide, value({I(6), I(7), I(8)}), scalar(I(2)));
    expectcell(mixed.data_pointer[0], INTEGER, {3});
    expectcell(mixed.data_pointer[1], REAL, {3.5});
    expectcell(mixed.data_pointer[2], INTEGER, {4});
    EXPECT_EQ(mixed.type_details & (COMPLEXED | HASINTEGER | HASREAL), COMPLEXED | HASINTEGER | HASREAL);
    const pointer& whole = apply(divide, value({I(6), I(8)}), scalar(I(2)));
    EXPECT_EQ(whole.type_details & (COMPLEXED | HASREAL), 0u);

    // The scalar is the dividend here and the divisor in the next line. Exchanged roles would show
    // at once: 12 / (2, 3, 4) is 6, 4, 3.
    const pointer& left = apply(divide, scalar(I(12)), value({I(2), I(3), I(4)}));
    const pointer& right = apply(divide, value({I(12), I(6), I(4)}), scalar(I(2)));
    const double byleft[] = {6, 4, 3}, byright[] = {6, 3, 2};
    for (int k = 0; k < 3; ++k) {
        expectcell(left.data_pointer[k], INTEGER, {byleft[k]});
        expectcell(right.data_pointer[k], INTEGER, {byright[k]});
    }
    const pointer& reals = apply(divide, scalar(R(1)), value({I(2), I(4)}));
    expectcell(reals.data_pointer[1], REAL, {0.25});

    // Two NaNs give 1 on every walk.
    expectcell(apply(divide, scalar(R(nan)), value({R(nan), R(nan)})).data_pointer[1], REAL, {1});
    expectcell(apply(divide, value({R(nan), R(nan)}), scalar(R(nan))).data_pointer[1], REAL, {1});
    // The first pair gives 1 because both sides are NaN, here with two arrays walked side by side
    // rather than a scalar repeated.
    expectcell(apply(divide, value({R(nan), R(nan)}), value({R(nan), R(2)})).data_pointer[0], REAL, {1});
}

TEST_F(MultiplyDivide, QuotientsThroughNestedValues) {
    // The scalar is carried into the nested element: (4, 2) / 2 = (2, 1).
    const pointer& byscalar = apply(divide, value({I(8), N(value({I(4), I(2)}))}), scalar(I(2)));
    expectcell(byscalar.data_pointer[0], INTEGER, {4});
    const pointer& inner = *static_cast<pointer*>(byscalar.data_pointer[1].Subarray.pointer);
    expectcell(inner.data_pointer[0], INTEGER, {2});
    expectcell(inner.data_pointer[1], INTEGER, {1});

    // With the scalar as the dividend, the order must also hold inside the nested value: 8 / (4,
    // 2) = (2, 4).
    const pointer& ofscalar = apply(divide, scalar(I(8)), value({I(2), N(value({I(4), I(2)}))}));
    expectcell(ofscalar.data_pointer[0], INTEGER, {4});
    const pointer& divisors = *static_cast<pointer*>(ofscalar.data_pointer[1].Subarray.pointer);
    expectcell(divisors.data_pointer[0], INTEGER, {2});
    expectcell(divisors.data_pointer[1], INTEGER, {4});
}

TEST_F(MultiplyDivide, RefusalsBeforeAnyElement) {
    EXPECT_EQ(refuse(divide, value({A('a'), A('b')}), scalar(I(2))), 17);
    EXPECT_EQ(refuse(divide, scalar(I(2)), scalar(A('a'))), 17);
    // Vectors of lengths 2 and 3 do not conform, and both operations answer with the same number
    // as for characters in a division.
    EXPECT_EQ(refuse(divide, value({I(1), I(2)}), value({I(1), I(2), I(3)})), 17);
    EXPECT_EQ(refuse(multiply, value({I(1), I(2)}), value({I(1), I(2), I(3)})), 17);
    // A character value that does not conform is 17, not 149.
    EXPECT_EQ(refuse(multiply, value({A('a'), A('b')}), value({I(2), I(2), I(2)})), 17);
    pointer unicode = scalar(I(1));
    // Only the flag is set; the cell remains INTEGER 1, which would multiply without trouble. The
    // refusal therefore has to come from type_details and not from the element.
    unicode.type_details |= HASUNICODE;
    EXPECT_EQ(refuse(multiply, unicode, scalar(I(1))), 17);
}

}  // namespace
