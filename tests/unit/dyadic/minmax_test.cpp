// minmax_test.cpp: minimum, maximum and residue on the dyadic engine.
//
// Values are built by hand on a small stack, left operand below right, and
// read back as short texts: I5 (INTEGER), R0.5 (REAL, 17 digits, so -0 and
// the last bit show), C(re,im), Q(r,i,j,k), O(...), Aa (a character), <v> (a
// nested element), (a b) a vector. Debug builds count the live blocks: every
// test ends with as many as it began with.
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/operationtable.h"
#include "core/structures.h"
#include "dyadic/engine.h"
#include "items.h"
#include "report/exception.h"
#include "storage/references.h"

namespace {

using testitems::A;
using testitems::drop;
using testitems::dyadicfunction;
using testitems::item;
using testitems::N;
using testitems::scalar;
using testitems::share;
using testitems::U;
using testitems::vec;
using testitems::withsubtype;

using namespace testitems::common;

/* Building values. */

using testitems::generic::C;
using testitems::generic::I;
using testitems::generic::Q;
using testitems::generic::R;
// An octonion with i = 1: never a real number.
item O(double r) { return testitems::generic::O({r, 1}); }
item H() { return testitems::H(_GENERIC_); }
item boolean(int32_t v) { return withsubtype(I(v), _BOOLEAN_); }

// The texts: a character as its code, a NaN without its sign (no rule here
// promises one).
constexpr unsigned texts = testitems::charactercodes | testitems::unsignednan;

constexpr uint32_t KINDS = uint32_t(HAS) | COMPLEXED | STRUCTURED;

class MinMax : public testitems::DyadicStack {
public:
    // A large #CT: no comparison of these functions may use it.
    pointer tolerance() override { return scalar(R(0.5)); }

    MinMax() { reading = texts; }
};

/* Element rules, two scalars: the first operand is the right one. */

struct pairrow {
    item left, right;
    const char* expected;
};

void checkscalars(MinMax& fixture, dyadicfunction op, const char* name, std::initializer_list<pairrow> rows) {
    for (const pairrow& r : rows) {
        pointer left = scalar(r.left), right = scalar(r.right);
        const std::string operands = testitems::describe(left, texts) + " " + testitems::describe(right, texts);
        EXPECT_EQ(fixture.text(op, left, right), r.expected) << name << " " << operands;
    }
}

TEST_F(MinMax, MinimumOfRealNumbersIsExact) {
    checkscalars(*this, minimum, "minimum",
                 {
                     {I(3), I(5), "I3"},
                     {I(-2147483647 - 1), I(2147483647), "I-2147483648"},
                     {I(2), R(3.5), "R2"},
                     {R(3.5), I(2), "R2"},
                     {I(3), R(3.0), "R3"},
                     {R(-0.0), R(0.0), "R-0"},      // -0 below +0, in either order
                     {R(0.0), R(-0.0), "R-0"},
                     {I(0), R(-0.0), "R-0"},
                     {I(1), R(0.9999999999999999), "R0.99999999999999989"},
                     {R(NAN_), I(1), "Rnan"},        // a NaN wins, in either order
                     {I(1), R(NAN_), "Rnan"},
                     {R(-INF), R(INF), "R-inf"},
                 });
}

TEST_F(MinMax, MaximumOfRealNumbersIsExact) {
    checkscalars(*this, maximum, "maximum",
                 {
                     {I(3), I(5), "I5"},
                     {I(4), R(3.5), "R4"},
                     {R(3.0), I(3), "R3"},
                     {R(-0.0), R(0.0), "R0"},
                     {R(0.0), R(-0.0), "R0"},
                     {R(-0.0), I(0), "R0"},
                     {I(1), R(1.0000000000000002), "R1.0000000000000002"},
                     {R(NAN_), I(1), "Rnan"},
                     {I(1), R(NAN_), "Rnan"},
                 });
}

TEST_F(MinMax, CharactersCompareAsUnsignedBytes) {
    EXPECT_EQ(text(minimum, scalar(A('z')), scalar(A(200))), "A122");
    EXPECT_EQ(text(maximum, vec({A('a'), A(200)}), vec({A(250), A('b')})), "(A250 A200)");
    EXPECT_EQ(text(minimum, vec({A('a'), A('q')}), scalar(A('m'))), "(A97 A109)");
    pointer result = call(maximum, scalar(A('a')), vec({A('b'), A('Z')}));
    EXPECT_EQ(testitems::describe(result, texts), "(A98 A97)");
    EXPECT_EQ(result.type_details & KINDS, HASASCII);
    drop(result);
}

TEST_F(MinMax, HypercomplexValuesAreOrderedBySignedMagnitude) {
    // Scalars: the right argument is the first operand, so a tie gives the left.
    checkscalars(*this, minimum, "minimum",
                 {
                     {C(0, 2), I(3), "C(0,2)"},
                     {I(3), C(0, 2), "C(0,2)"},
                     {C(0, -2), I(-1), "C(0,-2)"},
                     {I(-1), C(0, -2), "C(0,-2)"},
                     {C(-3, 0), I(2), "C(-3,0)"},
                     {C(2, 0), I(2), "C(2,0)"},      // tie: the second operand
                     {I(2), C(2, 0), "I2"},
                     {C(1, 2), C(2, 1), "C(1,2)"},
                     {C(0, 0), I(0), "C(0,0)"},
                     {C(0, 0), R(0.5), "C(0,0)"},
                     {R(0.5), C(0, 0), "C(0,0)"},
                     {Q(0, 0, 0, 3), I(2), "I2"},
                     {I(2), Q(0, 0, 0, -3), "Q(0,0,0,-3)"},
                     {Q(-1, 1, 1, 1), R(0.5), "Q(-1,1,1,1)"},
                     {R(0.5), Q(-1, 1, 1, 1), "Q(-1,1,1,1)"},
                     {R(-2.5), Q(-1, 1, 1, 1), "R-2.5"},
                     {C(3, 4), Q(1, 1, 1, 1), "Q(1,1,1,1)"},
                     {Q(1, 1, 1, 1), C(3, 4), "Q(1,1,1,1)"},
                     {R(INF), C(1e200, 0), "C(9.9999999999999997e+199,0)"},
                     {C(NAN_, 1), I(5), "C(nan,1)"},  // a NaN part wins, in either order
                     {I(5), C(NAN_, 1), "C(nan,1)"},
                     {C(NAN_, 1), C(1, NAN_), "C(1,nan)"},  // of two, the earlier by their parts
                     {C(1, NAN_), C(NAN_, 1), "C(1,nan)"},
                     {R(NAN_), C(NAN_, 1), "Rnan"},         // by type first
                 });
    checkscalars(*this, maximum, "maximum",
                 {
                     {C(0, 2), I(-3), "C(0,2)"},
                     {I(-3), C(0, 2), "C(0,2)"},
                     {C(0, -2), I(-1), "I-1"},
                     {C(-3, 0), I(-2), "I-2"},
                     {C(2, 0), I(2), "C(2,0)"},
                     {I(2), C(2, 0), "I2"},
                     {C(1, 2), C(2, 1), "C(1,2)"},
                     {C(0, 0), R(-0.5), "C(0,0)"},
                     {R(-0.5), C(0, 0), "C(0,0)"},
                     {C(1e200, 0), R(INF), "Rinf"},
                     {C(NAN_, 1), I(5), "C(nan,1)"},
                     {I(5), C(NAN_, 1), "C(nan,1)"},
                     {C(NAN_, 1), C(1, NAN_), "C(nan,1)"},
                     {C(1, NAN_), C(NAN_, 1), "C(nan,1)"},
                     {C(NAN_, 1), R(NAN_), "C(nan,1)"},
                 });
}

TEST_F(MinMax, TiesGoToTheSecondOperandByArrangement) {
    // Two arrays: the right cell; a scalar and an array: the array's cell.
    EXPECT_EQ(text(minimum, vec({C(1, 2), C(2, 1)}), vec({C(2, 1), C(1, 2)})), "(C(2,1) C(1,2))");
    EXPECT_EQ(text(maximum, vec({C(1, 2), C(2, 1)}), vec({C(2, 1), C(1, 2)})), "(C(2,1) C(1,2))");
    EXPECT_EQ(text(minimum, vec({C(2, 1), I(7)}), scalar(C(1, 2))), "(C(2,1) C(1,2))");
    EXPECT_EQ(text(minimum, scalar(C(1, 2)), vec({C(2, 1), I(7)})), "(C(2,1) C(1,2))");
    EXPECT_EQ(text(maximum, scalar(I(2)), vec({C(2, 0), I(1)})), "(C(2,0) I2)");
    // A result holding a quaternion and an integer is mixed.
    pointer result = call(minimum, vec({C(3, 4), I(1)}), vec({Q(1, 1, 1, 1), I(2)}));
    EXPECT_EQ(testitems::describe(result, texts), "(Q(1,1,1,1) I1)");
    EXPECT_EQ(result.type_details & KINDS, HASQUATERNION | HASINTEGER | COMPLEXED);
    drop(result);
}

TEST_F(MinMax, QualifiersOfReusedCellsStay) {
    for (bool shared : {false, true}) {
        pointer booleans = vec({boolean(1), boolean(0)});
        if (shared) share(booleans);
        pointer result = call(minimum, booleans, scalar(I(0)));
        EXPECT_EQ(testitems::describe(result, texts), "(I0 I0)");
        EXPECT_EQ(result.data_pointer[0].head.subtype, shared ? _GENERIC_ : _BOOLEAN_);
        drop(result);
        if (shared) drop(booleans);
        booleans = vec({boolean(1), boolean(0)});
        if (shared) share(booleans);
        result = call(residue, booleans, scalar(I(2)));
        EXPECT_EQ(testitems::describe(result, texts), "(I1 I0)");
        EXPECT_EQ(result.data_pointer[1].head.subtype, shared ? _GENERIC_ : _BOOLEAN_);
        drop(result);
        if (shared) drop(booleans);
    }
    // Two complex values in maximum, and every complex residue: _NUMBER_.
    item polar = C(1, 1);
    polar.subtype = _POLAR_;
    pointer result = call(maximum, vec({polar, polar}), vec({C(0, 5), I(0)}));
    EXPECT_EQ(result.data_pointer[0].head.subtype, _NUMBER_);
    EXPECT_EQ(result.data_pointer[1].head.subtype, _POLAR_);  // a complex winner against an integer keeps it
    drop(result);
    result = call(residue, vec({polar, I(3)}), scalar(I(2)));
    EXPECT_EQ(result.data_pointer[0].head.subtype, _NUMBER_);
    drop(result);
    // A shared complex value on both sides gets a new block of complex cells.
    pointer both = vec({C(1, 1), C(2, 2)});
    share(both);
    stack[1] = both;
    stack[2] = share(both);
    pointer* sp = &stack[2];
    minimum(&sp, nullptr, quadrow);
    EXPECT_NE(stack[1].data_pointer, both.data_pointer);
    EXPECT_EQ(testitems::describe(stack[1], texts), "(C(1,1) C(2,2))");
    drop(stack[1]);
    drop(both);
}

/* Residue. */

TEST_F(MinMax, ResiduesOfIntegersAndReals) {
    checkscalars(*this, residue, "residue",
                 {
                     {I(7), I(3), "I1"},
                     {I(-7), I(3), "I2"},
                     {I(7), I(-3), "I-2"},
                     {I(-7), I(-3), "I-1"},
                     {I(0), I(-3), "I0"},
                     {I(-2147483647 - 1), I(-1), "I0"},
                     {I(-2147483647 - 1), I(2147483647), "I2147483646"},
                     {I(2147483647), I(-2147483647 - 1), "I-1"},
                     {I(-2147483647 - 1), I(0), "I-2147483648"},
                     {I(5), I(0), "I5"},
                     {I(5), R(0.0), "I5"},
                     {I(5), R(-0.0), "I5"},
                     {R(2.5), I(0), "R2.5"},
                     {R(INF), R(0), "Rinf"},
                     {R(NAN_), I(0), "Rnan"},
                     {I(7), R(2.0), "R1"},
                     {R(7.0), I(2), "R1"},
                     {R(7.5), I(-2), "R-0.5"},
                     {R(-7.5), I(2), "R0.5"},
                     {R(-1e-20), R(1.0), "R1"},
                     {R(INF), I(3), "Rnan"},
                     {I(3), R(INF), "Rnan"},
                     {R(NAN_), I(3), "Rnan"},
                     {I(3), R(NAN_), "Rnan"},
                 });
    // The modulus is always the right argument, on every walk.
    EXPECT_EQ(text(residue, vec({I(7), I(-7), I(8)}), scalar(I(3))), "(I1 I2 I2)");
    EXPECT_EQ(text(residue, scalar(I(3)), vec({I(7), I(-7), I(0)})), "(I3 I-4 I3)");
    EXPECT_EQ(text(residue, vec({I(7), R(7.5)}), scalar(I(-2))), "(I-1 R-0.5)");
    EXPECT_EQ(text(residue, scalar(I(10)), vec({I(3), R(4)})), "(I1 R2)");
    EXPECT_EQ(text(residue, vec({I(7), I(7)}), vec({I(0), R(0.0)})), "(I7 I7)");
}

TEST_F(MinMax, ResiduesWithComplexOperands) {
    checkscalars(*this, residue, "residue",
                 {
                     {C(3, 4), I(2), "C(1,0)"},
                     {C(0.6, 0.6), I(1), "C(-0.40000000000000002,0.59999999999999998)"},
                     {I(3), C(1, 1), "C(-1,-0)"},
                     {C(5, 3), C(2, 1), "C(1,1)"},
                     {C(1, 1), C(0, 1), "C(0,0)"},
                     {C(1, 1), C(0, 0), "C(nan,nan)"},
                     {C(1, 1), I(0), "C(nan,nan)"},
                     {I(0), C(0, 0), "C(nan,nan)"},
                 });
    pointer result = call(residue, scalar(I(3)), scalar(C(1, 1)));
    EXPECT_TRUE(std::signbit(result.data_pointer->Complex.number.imaginary));
    EXPECT_EQ(result.data_pointer->head.subtype, _NUMBER_);
    EXPECT_EQ(result.type_details & KINDS, HASCOMPLEX);
    drop(result);
}

/* Refusals, by arrangement. */

struct refusalrow {
    dyadicfunction op;
    const char* name;
    pointer left, right;
    const std::string& expected;
};

TEST_F(MinMax, UnimplementedTypesAreRefusedAsTheirArrangementSays) {
    pointer address = scalar(I(1));
    address.type_details |= ISADDRESS;
    refusalrow rows[] = {
        // an address; characters in residue: at the entry
        {minimum, "address", vec({I(1), I(2)}), address, E17},
        {residue, "character", scalar(A('a')), scalar(I(1)), E17},
        {residue, "characters", vec({I(1), I(2)}), vec({I(1), A('b')}), E17},
        // a scalar against a homogeneous array, and against a mixed one
        {minimum, "octonion scalar", scalar(O(1)), vec({R(1), R(2)}), E994},
        {minimum, "octonion array", vec({O(1), O(2)}), scalar(R(1)), E994},
        {maximum, "quaternion scalar", scalar(Q(1, 0, 0, 0)), vec({R(1), R(2)}), E994},
        {maximum, "quaternion scalar, mixed", scalar(Q(1, 0, 0, 0)), vec({R(1), I(2)}), E994},
        {residue, "quaternion in a mixed array", vec({Q(1, 0, 0, 0), I(2)}), scalar(I(3)), E994},
        {minimum, "octonion in a mixed array", scalar(I(3)), vec({I(1), O(2)}), E994},
        // two homogeneous arrays: 162 but for a left one against INTEGER
        {minimum, "octonion right", vec({R(1), R(2)}), vec({O(1), O(2)}), E162},
        {minimum, "octonion left, integer right", vec({O(1), O(2)}), vec({I(1), I(2)}), E994},
        {minimum, "octonion left, real right", vec({O(1), O(2)}), vec({R(1), R(2)}), E162},
        {minimum, "octonion left, quaternion right", vec({O(1), O(2)}), vec({Q(1, 0, 0, 0), Q(1, 0, 0, 0)}), E162},
        {maximum, "quaternion right", vec({R(1), R(2)}), vec({Q(1, 0, 0, 0), Q(2, 0, 0, 0)}), E162},
        {maximum, "quaternion left, integer right", vec({Q(1, 0, 0, 0), Q(2, 0, 0, 0)}), vec({I(1), I(2)}), E994},
        {maximum, "quaternion left, complex right", vec({Q(1, 0, 0, 0), Q(2, 0, 0, 0)}), vec({C(1, 1), C(2, 1)}),
         E162},
        {residue, "quaternion left, real right", vec({Q(1, 0, 0, 0), Q(2, 0, 0, 0)}), vec({R(1), R(2)}), E162},
        {residue, "quaternion left, integer right", vec({Q(1, 0, 0, 0), Q(2, 0, 0, 0)}), vec({I(1), I(2)}), E994},
        // a mixed array against a homogeneous one
        {maximum, "mixed left, quaternion right", vec({I(1), R(2)}), vec({Q(1, 0, 0, 0), Q(2, 0, 0, 0)}), E994},
        {residue, "octonion cell, mixed right", vec({I(1), I(2)}), vec({R(1), O(2)}), E994},
        // both mixed: an unimplemented left cell before its nested partner
        {minimum, "octonion cell against a nested cell", vec({O(1), I(1)}), vec({N(vec({I(1), I(2)})), I(3)}),
         E994},
        {residue, "quaternion cell against a nested cell", vec({Q(1, 0, 0, 0), I(1)}),
         vec({N(vec({I(1), I(2)})), I(3)}), E994},
        // characters against numbers
        {minimum, "character and number", scalar(A('a')), scalar(I(1)), E162},
        {maximum, "character array and real", vec({A('a'), A('b')}), scalar(R(1)), E162},
        {minimum, "number and character cells", vec({I(1), A('b')}), vec({A('a'), I(2)}), E162},
        {maximum, "character and quaternion", scalar(A('a')), scalar(Q(1, 0, 0, 0)), E162},
        {minimum, "character array and octonion", vec({A('a'), A('b')}), scalar(O(1)), E162},
        {minimum, "octonion scalar and mixed characters", scalar(O(1)), vec({A('a'), I(1)}), E994},
        // a character cell against a nested cell, both taken cell by cell
        {minimum, "character left, nested right", vec({A('a'), I(1)}), vec({N(vec({A('b'), A('c')})), I(2)}), E162},
        {maximum, "character array, nested cell", vec({A('a'), A('b')}), vec({N(vec({A('b'), A('c')})), I(2)}),
         E162},
        // file handles
        {residue, "file handle", scalar(H()), vec({I(1), R(2)}), E162},
        {minimum, "file handle cells", vec({I(1), H()}), vec({I(1), I(2)}), E162},
        {maximum, "file handle scalar", scalar(H()), vec({R(1), I(2)}), E162},
        // 16-bit characters
        {minimum, "unicode scalar", scalar(U()), vec({A('a'), I(2)}), E994},
        {maximum, "unicode cell, integer scalar", vec({U(), I(2)}), scalar(I(1)), E162},
        {residue, "unicode scalar, mixed", [] {
             pointer u = scalar(U());
             u.type_details &= ~uint32_t(HASUNICODE);
             return u;
         }(),
         vec({I(1), R(2)}), E994},
    };
    for (refusalrow& r : rows) EXPECT_EQ(failure(r.op, r.left, r.right), r.expected) << r.name;
}

TEST_F(MinMax, NestedValuesRecurse) {
    EXPECT_EQ(text(minimum, vec({N(vec({I(1), I(5)})), I(3)}), scalar(I(2))), "(<(I1 I2)> I2)");
    EXPECT_EQ(text(maximum, scalar(R(2.5)), vec({N(vec({I(1), I(5)})), I(3)})), "(<(R2.5 R5)> R3)");
    // The modulus stays on the right in the nested call.
    EXPECT_EQ(text(residue, vec({N(vec({I(7), I(-7)})), I(7)}), scalar(I(3))), "(<(I1 I2)> I1)");
    EXPECT_EQ(text(residue, scalar(I(7)), vec({N(vec({I(3), I(-3)})), I(2)})), "(<(I1 I-2)> I1)");
    // A nested left cell against a right character cell, and a character
    // scalar against a nested cell, recurse.
    EXPECT_EQ(text(minimum, vec({N(vec({A('b'), A('z')})), I(1)}), vec({A('m'), I(2)})), "(<(A98 A109)> I1)");
    EXPECT_EQ(text(maximum, scalar(A('m')), vec({N(vec({A('b'), A('z')})), A('a')})), "(<(A109 A122)> A109)");
    // An octonion against a nested cell recurses and is refused inside.
    EXPECT_EQ(failure(minimum, vec({N(vec({I(1), I(2)})), I(1)}), vec({O(1), I(2)})), E994);
    // Every nested call counts its own elements.
    operations = 0;
    EXPECT_EQ(text(maximum, vec({I(1), N(vec({I(1), I(3)}))}), scalar(I(2))), "(I2 <(I2 I3)>)");
    EXPECT_EQ(operations, 4);
}

/* The same pick on every path. The engine hands a commutative rule its two
 * cells in an order that depends on the walk (against a scalar, the scalar
 * first; a one-element nested pair is taken as a scalar, so its call gets
 * the two nested values swapped), so a pick of NaN or of a signed zero
 * must not depend on the order. Each pair runs, in both orders, as two
 * scalars (their short way), a scalar against a vector on either side, two
 * homogeneous vectors and the same flagged mixed, a nested pair of short
 * vectors (the short way of small pairs), a one-element nested pair, and a
 * nested pair whose inner values are mixed (the call on the pushed pair);
 * AND and OR take the smaller and the larger degree by the same rules. */

// The type and every bit of the value of a REAL or INTEGER cell.
std::string bitsof(uint32_t type, double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%u:%016llx", type, static_cast<unsigned long long>(std::bit_cast<uint64_t>(value)));
    return text;
}

std::string bitsof(const data& cell) {
    return cell.head.type == INTEGER ? bitsof(INTEGER, cell.Integer.number) : bitsof(cell.head.type, cell.Real.number);
}

// The first cell of a result, or of its first nested value.
std::string firstpick(const pointer& result) {
    const data& cell = result.data_pointer[0];
    if (cell.head.type == SUBARRAY) return bitsof(static_cast<const pointer*>(cell.Subarray.pointer)->data_pointer[0]);
    return bitsof(cell);
}

TEST_F(MinMax, PicksAreTheSameInEitherOrderOnEveryPath) {
    const struct {
        item a, b;
        double smaller, larger;           // MINIMUM and MAXIMUM
        double conjunction, disjunction;  // AND and OR, of the degrees clamped to [0, 1]
    } rows[] = {
        {R(NAN_), R(-1.0), NAN_, NAN_, NAN_, NAN_},
        {R(NAN_), I(5), NAN_, NAN_, NAN_, NAN_},
        {R(NAN_), R(-NAN_), -NAN_, NAN_, -NAN_, NAN_},  // of two NaNs, the total order's
        {R(-0.0), R(0.0), -0.0, 0.0, -0.0, 0.0},
        {R(-0.0), I(0), -0.0, 0.0, -0.0, 0.0},
        {R(0.25), R(0.25), 0.25, 0.25, 0.25, 0.25},
        {R(-INF), R(0.5), -INF, 0.5, 0.0, 0.5},
    };
    for (const auto& r : rows) {
        const struct {
            dyadicfunction op;
            const char* name;
            double expected;
        } functions[] = {{minimum, "minimum", r.smaller}, {maximum, "maximum", r.larger},
                         {And, "and", r.conjunction}, {Or, "or", r.disjunction}};
        const std::string operands = testitems::describecell([&] {
            data cell{};
            testitems::writecell(cell, r.a);
            return cell;
        }());
        for (const auto& f : functions) {
            const std::string expected = bitsof(REAL, f.expected);
            for (int order = 0; order < 2; ++order) {
                const item& x = order ? r.b : r.a;
                const item& y = order ? r.a : r.b;
                const item other = I(1);
                pointer paths[][2] = {
                    {scalar(x), scalar(y)},
                    {scalar(x), vec({y, y})},
                    {vec({x, x}), scalar(y)},
                    {vec({x, other}), vec({y, other})},
                    {vec({x, other}, true), vec({y, other}, true)},
                    {vec({N(vec({x, x})), N(vec({other, other}))}), vec({N(vec({y, y})), N(vec({other, other}))})},
                    {vec({N(vec({x, x}))}), vec({N(vec({y, y}))})},
                    {vec({N(vec({x, other}, true)), I(2)}), vec({N(vec({y, other}, true)), I(2)})},
                };
                int path = 0;
                for (auto& pair : paths) {
                    pointer result = call(f.op, pair[0], pair[1]);
                    EXPECT_EQ(firstpick(result), expected)
                        << f.name << " of " << operands << (order ? " second" : " first") << ", path " << path;
                    drop(result);
                    ++path;
                }
            }
        }
    }
}

}  // namespace
