// logic_test.cpp: the comparisons and the logic functions on the dyadic
// engine: EQUIVALENT and NOTEQUIVALENT, AND, OR, NAND, NOR, the four strong
// functions, IDENTICAL and NOTIDENTICAL.
//
// Values are built by hand on a small stack, left operand below right, and
// read back as short texts (items.h), each cell followed by a letter for its
// subtype where the function gives one: b (_BOOLEAN_), l (_LOGICAL_), n
// (_NUMBER_), x (_BINARY_). Debug builds count the live blocks: every test
// ends with as many as it began with.
#include <cmath>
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
using testitems::describe;
using testitems::drop;
using testitems::dyadicfunction;
using testitems::item;
using testitems::N;
using testitems::scalar;
using testitems::share;
using testitems::U;
using testitems::vec;
using testitems::subtypes;
using testitems::withsubtype;
using testitems::generic::C;
using testitems::generic::I;
using testitems::generic::Q;
using testitems::generic::R;

// An octonion of the given parts.
constexpr auto Oc = testitems::generic::O;

using namespace testitems::common;

// Fixture for these tests, driven by text(), failure() and call(), which use up the operands they
// are given. That is why operands are built anew for each call, and why a value needed afterwards
// is held or shared first. A pointer that comes back from call() belongs to the test and must be
// dropped.
class Logic : public testitems::DyadicStack {
public:
    // Makes text() print the subtype letter after each cell, so a result with the right value but
    // the wrong subtype fails too.
    Logic() { reading = subtypes; }
    // The rows on tolerant equality rest on this size: two reals 2.2e-16 apart lie within it and
    // get a degree just below 1, while 2e-15 apart lies outside and gets 0.
    pointer tolerance() override { return scalar(withsubtype(R(1e-15), _LOGICAL_)); }
};

// Two scalars through every function of a row: the right one is the first
// element of the rule.
struct scalarrow {
    // The operands are kept as items, not as built values, so that a row can be turned into fresh
    // scalars once for each function.
    item left, right;
    // One text for each function, in the order of the list handed to checkscalars. It is indexed
    // by the function's position without a check, so a row shorter than that list reads past the
    // end.
    std::vector<const char*> expected;
};

// Runs each row through each function and compares the result's text with the entry at the
// function's position. A mismatch doesn't stop the loops, so one run reports all failing pairs.
void checkscalars(Logic& fixture, const std::vector<dyadicfunction>& ops, const std::vector<scalarrow>& rows) {
    for (const scalarrow& r : rows) {
        for (size_t f = 0; f < ops.size(); ++f) {
            pointer left = scalar(r.left), right = scalar(r.right);
            // The operands are described before the call, because text() uses them up and the
            // failure message is put together only afterwards.
            const std::string operands = describe(left, subtypes) + " " + describe(right, subtypes);
            EXPECT_EQ(fixture.text(ops[f], left, right), r.expected[f]) << "function " << f << ": " << operands;
        }
    }
}

/* Tolerant equality and inequality. */

TEST_F(Logic, EquivalenceOfCharactersIntegersAndReals) {
    // Two integers or two characters give an exact boolean. As soon as a real takes part the
    // answer is a degree: 1 minus the distance when that is below #CT, else 0, and notequivalent
    // is its complement. So 1 against 1.0000000000000002 gives 0.99999999999999978 and 2.2e-16.
    // Infinities of the same sign need a rule of their own, since their difference is NaN.
    checkscalars(*this, {equivalent, notequivalent},
                 {
                     {I(3), I(3), {"I1b", "I0b"}},
                     {I(3), I(4), {"I0b", "I1b"}},
                     {A('a'), A('a'), {"I1b", "I0b"}},
                     {A('a'), A(200), {"I0b", "I1b"}},
                     {R(1), I(1), {"R1l", "R0l"}},
                     {R(1), R(1.0000000000000002), {"R0.99999999999999978l", "R2.2204460492503131e-16l"}},
                     {R(1), R(1 + 2e-15), {"R0l", "R1l"}},
                     {R(NAN_), R(NAN_), {"R1l", "R0l"}},
                     {R(NAN_), R(2), {"R0l", "R1l"}},
                     {I(2), R(NAN_), {"R0l", "R1l"}},
                     {R(INF), R(INF), {"R1l", "R0l"}},
                     {R(-INF), R(-INF), {"R1l", "R0l"}},
                     {R(INF), R(-INF), {"R0l", "R1l"}},
                     {I(5), R(INF), {"R0l", "R1l"}},
                 });
}

// The distance must be strictly below #CT for a degree of 1 minus distance; otherwise the degree
// is 0. With 0.5, 1 against 1.25 gives 0.75. With 0, a negative or a NaN tolerance that test can't
// succeed, so even 2 against 2 is unequal. With 3, 1 against 3 has distance 2 and gives 1 - 2 =
// -1, which is not clamped.
TEST_F(Logic, ComparisonToleranceIsUsedAsItStands) {
    struct row {
        double ct;
        item left, right;
        const char *equal, *notequal;
    } rows[] = {
        {0.5, R(1), R(1.25), "R0.75l", "R0.25l"},
        {0.5, R(1), R(1.5), "R0l", "R1l"},          // exactly #CT apart
        {0.5, I(1), I(1), "I1b", "I0b"},
        {0, R(2), R(2), "R0l", "R1l"},               // nothing is within 0
        {0, I(2), I(2), "I1b", "I0b"},               // integers ignore #CT
        {-1, R(2), R(2), "R0l", "R1l"},
        {NAN_, R(2), R(2), "R0l", "R1l"},
        {3, R(1), R(3), "R-1l", "R2l"},              // above 1: degrees outside [0, 1]
        {3, R(1), R(4), "R0l", "R1l"},
    };
    for (const row& r : rows) {
        settolerance(r.ct);
        // Both operands are built again for the second function, as the first call has used up its
        // own pair.
        EXPECT_EQ(text(equivalent, scalar(r.left), scalar(r.right)), r.equal) << r.ct;
        EXPECT_EQ(text(notequivalent, scalar(r.left), scalar(r.right)), r.notequal) << r.ct;
    }
}

// A value stands for its magnitude, with the sign of its first nonzero part: C(3, 4) counts as 5,
// C(-3, 4) as -5, and C(0, -1) as -1. Values with different parts can therefore be equivalent, as
// C(1, 2) and C(2, 1) are. In the complex rows with NaN, the pairs are equal when the NaNs sit in
// the same parts.
TEST_F(Logic, HypercomplexValuesCompareThroughSignedMagnitudes) {
    checkscalars(*this, {equivalent, notequivalent},
                 {
                     {C(3, 4), I(5), {"R1l", "R0l"}},
                     {C(3, 4), C(4, 3), {"R1l", "R0l"}},
                     {C(3, 4), I(-5), {"R0l", "R1l"}},
                     {C(-3, 4), I(-5), {"R1l", "R0l"}},
                     {C(1, 2), C(2, 1), {"R1l", "R0l"}},
                     {C(0, 1), I(1), {"R1l", "R0l"}},
                     {C(0, 1), C(0, -1), {"R0l", "R1l"}},
                     {C(2, 0), I(2), {"R1l", "R0l"}},
                     {C(INF, 0), R(INF), {"R1l", "R0l"}},       // a zero imaginary part: the reals
                     {C(INF, 0), C(INF, 0), {"R0l", "R1l"}},    // the keys, and no infinity rule
                     {C(NAN_, 2), C(NAN_, 2), {"R1l", "R0l"}},
                     {C(NAN_, NAN_), C(NAN_, 5), {"R0l", "R1l"}},
                     {C(NAN_, 5), C(NAN_, NAN_), {"R0l", "R1l"}},
                     {C(NAN_, NAN_), C(NAN_, NAN_), {"R1l", "R0l"}},
                     {C(1, NAN_), C(1, NAN_), {"R1l", "R0l"}},
                     {Q(1, 2, 0, 0), C(1, 2), {"R1l", "R0l"}},
                     {C(1, 2), Q(1, 2, 0, 0), {"R1l", "R0l"}},
                     {Q(5, 0, 0, 0), R(5), {"R1l", "R0l"}},
                     {Q(0, 0, 3, 4), I(5), {"R1l", "R0l"}},
                     {Q(1, NAN_, 0, 0), Q(1, NAN_, 0, 0), {"R0l", "R1l"}},  // no NaN rule between quaternions
                     {Q(INF, 0, 0, 1), Q(INF, 0, 0, 1), {"R0l", "R1l"}},
                 });
    // Octonions: equivalent only.
    checkscalars(*this, {equivalent},
                 {
                     {Oc({1, 2}), C(1, 2), {"R1l"}},
                     {C(1, 2), Oc({1, 2}), {"R1l"}},
                     {Oc({0, 0, 0, 0, 0, 0, 3, 4}), I(-5), {"R0l"}},
                     {Oc({0, 0, 0, 0, 0, 0, -3, 4}), I(-5), {"R1l"}},
                     {Oc({1, NAN_}), Oc({1, NAN_}), {"R0l"}},
                     {Q(0, 3, 4, 0), Oc({0, 5}), {"R1l"}},
                 });
}

// Which error comes back depends on how the operands are arranged and not only on their types, so
// each row pins one arrangement. The operands of all rows are built together, before the first
// call.
TEST_F(Logic, NotequivalentRefusesOctonionsByArrangement) {
    struct row {
        const char* what;
        pointer left, right;
        const std::string& error;
    } rows[] = {
        {"homogeneous, left octonions, right integers", vec({Oc({1, 1})}), vec({I(1)}), E994},
        {"homogeneous, left octonions, right reals", vec({Oc({1, 1}), Oc({2})}), vec({R(1), R(2)}), E162},
        {"homogeneous, left integers, right octonions", vec({I(1), I(2)}), vec({Oc({1, 1}), Oc({2})}), E162},
        {"scalar octonion, homogeneous array", scalar(Oc({1, 1})), vec({R(1), R(2)}), E994},
        {"array of octonions, scalar character", vec({Oc({1, 1}), Oc({2})}), scalar(A('a')), E994},
        {"scalar octonion, mixed array with a nested cell", scalar(Oc({1})), vec({N(vec({I(1)})), I(2)}), E994},
        {"both mixed, left octonion first", vec({Oc({1}), R(2)}), vec({N(vec({I(1)})), I(2)}), E994},
        {"both mixed, octonion second against a number", vec({I(1), R(2)}, true), vec({Oc({1}), I(2)}), E994},
        {"both mixed, octonion second against a character", vec({A('a'), R(2)}), vec({Oc({1}), I(2)}), E162},
        {"inside a nested value", vec({N(vec({Oc({1}), I(2)})), I(2)}), vec({I(1), I(2)}, true), E994},
    };
    // Each row's operands are used up by its one failure() call. EXPECT rather than ASSERT matters
    // here: leaving the loop early would strand the operands of the remaining rows and upset the
    // live-block count.
    for (row& r : rows) EXPECT_EQ(failure(notequivalent, r.left, r.right), r.error) << r.what;
    // equivalent takes all of them.
    EXPECT_EQ(text(equivalent, vec({Oc({1, 1}), Oc({2})}), vec({R(1), R(2)})), "(R0l R1l)");
}

// The magnitudes of the three cells are 5, 5 and the square root of 5, so against 5 the first two
// give 1 and the last gives 0.
TEST_F(Logic, EquivalenceGivesBackTheOctonionBlocksItOverwrites) {
    // In place: every octonion cell's block goes with the REAL result over it,
    // except one that another cell still holds.
    pointer operand = vec({Oc({5}), Oc({0, 3, 4}), Oc({2, 1})});
    // The block's address must be saved now, because the call writes a real over the cell that
    // holds it.
    void* kept = operand.data_pointer[2].Subarray.pointer;
    // This second hold keeps the block alive when the call gives up the cell's own hold.
    holdblock(kept);
    EXPECT_EQ(text(equivalent, operand, scalar(I(5))), "(R1l R1l R0l)");
    const octonion& parts = *static_cast<const octonion*>(kept);
    // A count of 1 shows that the call released its hold exactly once: 2 would be a leak, and a
    // further release would have freed the block. The parts checked next show that nothing was
    // written into the block while it was shared.
    EXPECT_EQ(blockcount(kept), 1);
    EXPECT_EQ(parts.real, 2);
    EXPECT_EQ(parts.i, 1);
    // Lets go of the test's own hold, the last one, so that the live-block count comes out even.
    releaseblock(kept);
    // An octonion scalar against octonions keeps its block to the last element.
    EXPECT_EQ(text(equivalent, scalar(Oc({1, 1})), vec({Oc({1, 1}), Oc({-1, 1}), Oc({1, 1})})), "(R1l R0l R1l)");
}

TEST_F(Logic, ComparisonsMeetCharactersAndNestedValuesByArrangement) {
    // A nested value against a scalar character, either side, recurses.
    EXPECT_EQ(text(equivalent, vec({N(vec({A('a'), A('b')})), N(vec({A('b'), A('a')}))}), scalar(A('a'))),
              "(<(I1b I0b)> <(I0b I1b)>)");
    // The same cells with the scalar on the left. Equality is symmetric, so the text must be the
    // same as before.
    EXPECT_EQ(text(equivalent, scalar(A('a')), vec({N(vec({A('a'), A('b')})), N(vec({A('b'), A('a')}))})),
              "(<(I1b I0b)> <(I0b I1b)>)");
    // Two mixed arrays: a nested left cell recurses, a character left of a nested cell is refused.
    EXPECT_EQ(text(equivalent, vec({N(vec({A('a'), A('b')})), I(1)}), vec({A('b'), R(1)})), "(<(I0b I1b)> R1l)");
    // These are the operands of the line above, swapped. Only the side has changed, yet the
    // recursion becomes a refusal.
    EXPECT_EQ(failure(equivalent, vec({A('b'), R(1)}), vec({N(vec({A('a'), A('b')})), I(1)})), E162);
    EXPECT_EQ(failure(equivalent, scalar(A('a')), vec({I(1), I(2)})), E162);
    EXPECT_EQ(failure(notequivalent, vec({I(1), I(2)}), scalar(A('a'))), E162);
    // A mixed result: booleans and truth degrees, COMPLEXED.
    pointer result = call(equivalent, vec({I(1), R(2.5)}), scalar(I(1)));
    EXPECT_EQ(describe(result, subtypes), "(I1b R0l)");
    // The flags must describe the result and not the operands: one boolean integer and one real
    // degree, hence both type bits and no character bit.
    EXPECT_EQ(result.type_details & (COMPLEXED | HASINTEGER | HASREAL | HASASCII),
              COMPLEXED | HASINTEGER | HASREAL);
    drop(result);
}

/* AND, OR, NAND and NOR. */

TEST_F(Logic, LogicOfTruthValuesAndDegrees) {
    // Two scalars: the right one is the first element of each rule.
    checkscalars(*this, {And, Or, nand, nor},
                 {
                     {I(5), I(3), {"I1b", "I1b", "I0b", "I0b"}},
                     {I(-2), I(1), {"I0b", "I1b", "I1b", "I0b"}},
                     {I(0), I(0), {"I0b", "I0b", "I1b", "I1b"}},
                     {I(6), I(3), {"I1b", "I1b", "I0b", "I0b"}},           // never bitwise without a common subtype
                     {I(1), R(0.5), {"R0.5l", "R1l", "R0.5l", "R0l"}},
                     {I(0), R(0.375), {"R0l", "R0.375l", "R1l", "R0.625l"}},
                     {R(2.5), R(0.25), {"R0.25l", "R1l", "R0.75l", "R0l"}},
                     {R(-1.5), R(0.7), {"R0l", "R0.69999999999999996l", "R1l", "R0.30000000000000004l"}},
                     {R(0.25), R(0.25), {"R0.25l", "R0.25l", "R0.75l", "R0.75l"}},
                     {R(INF), R(-INF), {"R0l", "R1l", "R1l", "R0l"}},
                     // NaN wins in either order; -0 lies below +0
                     {R(0.25), R(NAN_), {"Rnanl", "Rnanl", "Rnanl", "Rnanl"}},
                     {R(NAN_), R(0.25), {"Rnanl", "Rnanl", "Rnanl", "Rnanl"}},
                     {R(-0.0), I(0), {"R-0l", "R0l", "R1l", "R1l"}},
                     {I(0), R(-0.0), {"R-0l", "R0l", "R1l", "R1l"}},
                     {A('a'), A('b'), {"I1b", "I1b", "I0b", "I0b"}},
                     {A(' '), A('b'), {"I0b", "I1b", "I1b", "I0b"}},
                     {A(' '), A('\t'), {"I0b", "I0b", "I1b", "I1b"}},
                     {A(200), A(0), {"I0b", "I1b", "I1b", "I0b"}},
                 });
    // Two characters combine by their truth values, as in the rows above, but a character never
    // combines with a number, whether the operands are scalars or arrays.
    for (dyadicfunction op : {And, Or, nand, nor}) {
        EXPECT_EQ(failure(op, scalar(A('a')), scalar(I(1))), E162);
        EXPECT_EQ(failure(op, vec({I(1), I(2)}), vec({A('a'), A('b')})), E162);
    }
    // Changing #CT changes nothing.
    settolerance(0.5);
    // AND is the smaller of the two degrees, here 0.3, although the operands lie only 0.2 apart
    // and so within the tolerance just set.
    EXPECT_EQ(text(And, scalar(R(0.3)), scalar(R(0.5))), "R0.29999999999999999l");
}

// Each part is clamped to [0, 1], then AND takes the smaller and OR the larger, part by part; NAND
// and NOR are 1 minus those. For C(0.3, 0.8) and C(0.6, 0.2) AND gives (0.3, 0.2) and NAND (0.7,
// 0.8). Only parts that both operands have take part and the rest are 0, even for NAND: I(1) with
// C(0.5, 2) gives (0.5, 0), not (0.5, 1).
TEST_F(Logic, LogicWithHypercomplexValues) {
    checkscalars(*this, {And, Or, nand, nor},
                 {
                     {I(1), C(0.5, 2), {"C(0.5,0)n", "C(1,0)n", "C(0.5,0)l", "C(0,0)l"}},
                     {C(0.3, 0.8), C(0.6, 0.2), {"C(0.29999999999999999,0.20000000000000001)n",
                                                 "C(0.59999999999999998,0.80000000000000004)n",
                                                 "C(0.69999999999999996,0.80000000000000004)l",
                                                 "C(0.40000000000000002,0.19999999999999996)l"}},
                     {R(0.5), C(-1, 5), {"C(0,0)n", "C(0.5,0)n", "C(1,0)l", "C(0.5,0)l"}},
                     {Oc({1, 0.1, 0.7, 0.7, 1, 1, 1, 1}), Q(0.2, 0.5, 1.5, -3),
                      {"O(0.20000000000000001,0.10000000000000001,0.69999999999999996,0,0,0,0,0)n",
                       "O(1,0.5,1,0.69999999999999996,0,0,0,0)n",
                       "O(0.80000000000000004,0.90000000000000002,0.30000000000000004,1,0,0,0,0)l",
                       "O(0,0.5,0,0.30000000000000004,0,0,0,0)l"}},
                 });
    // A quaternion with a real, in either order and on every walk: the real
    // is its clamped degree.
    for (bool quaternionfirst : {false, true}) {
        const item q = Q(0.9, 0.9, 0.9, 0.9), r = R(0.4);
        const item first = quaternionfirst ? q : r, second = quaternionfirst ? r : q;
        // For two scalars the right one is the first element of the rule, so the arguments stand
        // in reverse here to keep the names true.
        EXPECT_EQ(text(And, scalar(second), scalar(first)), "Q(0.40000000000000002,0,0,0)n");
        EXPECT_EQ(text(And, vec({first, first}), vec({second, second})),
                  "(Q(0.40000000000000002,0,0,0)n Q(0.40000000000000002,0,0,0)n)");
        // The integer 1 beside the first cell makes this a mixed array, where the result type
        // follows each pair: 1 with the real gives a real, 1 with the quaternion gives a
        // quaternion.
        EXPECT_EQ(text(And, vec({first, I(1)}), scalar(second)),
                  quaternionfirst ? "(Q(0.40000000000000002,0,0,0)n R0.40000000000000002l)"
                                  : "(Q(0.40000000000000002,0,0,0)n Q(0.90000000000000002,0,0,0)n)");
    }
    // A polar value's stored parts are clamped as they stand.
    EXPECT_EQ(text(And, scalar(withsubtype(C(2, 0.5), _POLAR_)), scalar(I(1))), "C(1,0)n");
}

TEST_F(Logic, OrIsBitwiseOnACommonSubtypeBit) {
    const item b1 = withsubtype(I(1), _BOOLEAN_), b0 = withsubtype(I(0), _BOOLEAN_);
    const item x12 = withsubtype(I(12), _BINARY_), x10 = withsubtype(I(10), _BINARY_), x2 = withsubtype(I(2), _BINARY_);
    item c0f = withsubtype(A(0x0F), _BINARY_), cf0 = withsubtype(A(0xF0), _BINARY_);
    // With a shared subtype bit the stored numbers are combined: 12 is 1100 and 10 is 1010, so the
    // result is 1110, or 14, and it stays _BINARY_. Without one, an operand counts as true only
    // when it is above 0, which is why -3 with 0 gives 0.
    checkscalars(*this, {Or},
                 {
                     {b1, b0, {"I1b"}},
                     {x12, x10, {"I14x"}},
                     {b1, x2, {"I1b"}},       // no common bit: the truth value
                     {I(3), I(0), {"I1b"}},
                     {I(-3), I(0), {"I0b"}},
                 });
    pointer result = call(Or, scalar(c0f), scalar(cf0));
    // The bitwise result of two characters stays a character, 0x0F | 0xF0 = 0xFF, and does not
    // turn into an integer.
    EXPECT_EQ(result.data_pointer[0].head.type, ASCII);
    EXPECT_EQ(result.data_pointer[0].Ascii.character, 0xFF);
    EXPECT_EQ(result.data_pointer[0].head.subtype, _BINARY_);
    EXPECT_EQ(result.type_details & HAS, HASASCII);
    drop(result);
    // Characters of differing subtypes give characters and truth values side by side.
    result = call(Or, vec({c0f, A('a')}), vec({cf0, A(' ')}));
    // The hex escape ends before the x, which is no hex digit, so this reads as the byte 0xFF
    // followed by the subtype letter.
    EXPECT_EQ(describe(result, subtypes), "(A\xFFx I1b)");
    EXPECT_EQ(result.type_details & (uint32_t(HAS) | COMPLEXED), HASASCII | HASINTEGER | COMPLEXED);
    drop(result);
}

// The integer 5 is clamped to the degree 1, and the larger of 1 and 0.3 is 1.
TEST_F(Logic, OrOfAnIntegerAndARealIsADegreeInEitherOrder) {
    const item logical = withsubtype(R(0.3), _LOGICAL_);
    // The integer first (a scalar on the right), and second (two arrays): one answer.
    EXPECT_EQ(text(Or, vec({logical}), scalar(I(5))), "(R1l)");
    EXPECT_EQ(text(Or, vec({logical, logical}), vec({I(5), I(5)})), "(R1l R1l)");
    EXPECT_EQ(text(Or, vec({I(5), I(5)}), vec({logical, logical})), "(R1l R1l)");
    EXPECT_EQ(text(Or, scalar(R(0.3)), scalar(I(5))), "R1l");
    // Both marked probable, the real not _LOGICAL_, the integer first: nonzero test.
    const item pi = withsubtype(I(-2), _GENERIC_, _PROBABLE_), pr = withsubtype(R(0), _GENERIC_, _PROBABLE_);
    // The right scalar comes first, so the integer leads here and -2 counts as true for being
    // nonzero. In the lines below, a swapped order, a missing probable mark or a _LOGICAL_ real
    // each leads back to degrees, where -2 is clamped to 0 and the answer is 0.
    EXPECT_EQ(text(Or, scalar(pr), scalar(pi)), "I1b");
    EXPECT_EQ(text(Or, scalar(pi), scalar(pr)), "R0l");     // the real first
    EXPECT_EQ(text(Or, scalar(R(0)), scalar(I(-2))), "R0l");
    EXPECT_EQ(text(Or, scalar(withsubtype(R(0), _LOGICAL_, _PROBABLE_)), scalar(pi)), "R0l");
}

TEST_F(Logic, ResultCellsGetTheirQualifiersOnEveryWalk) {
    // Or is left out of this list because it can keep a subtype the operands share instead of
    // setting _BOOLEAN_.
    for (dyadicfunction op : {And, nand, nor, strongand, identical}) {
        // The first left cell carries a subtype and a probable mark of its own; a result cell that
        // kept either of them fails the checks below.
        pointer result = call(op, vec({withsubtype(I(1), _BINARY_, _PROBABLE_), I(0)}), vec({I(1), I(1)}));
        for (uint32_t i = 0; i < 2; ++i) {
            EXPECT_EQ(result.data_pointer[i].head.subtype, _BOOLEAN_);
            EXPECT_EQ(result.data_pointer[i].head.subdetail, 0);
        }
        drop(result);
    }
    // ISPROBABLE passes from either operand.
    pointer left = vec({I(1), I(0)});
    // The mark is set on the whole value and not on a cell, so this is a separate path from the
    // cell qualifiers checked above.
    left.type_details |= ISPROBABLE;
    pointer result = call(nor, left, scalar(I(0)));
    EXPECT_TRUE(result.type_details & ISPROBABLE);
    drop(result);
}

/* The strong functions. */

TEST_F(Logic, StrongLogicAtAndBeyondTheBounds) {
    // On degrees clamped to [0, 1], strong AND is a + b - 1 but at least 0, and strong OR is a + b
    // but at most 1; the other two are their complements. For 0.75 and 0.5 that gives 0.25, 1
    // (from 1.25), 0.75 and 0. Hypercomplex values go part by part, and parts that only one
    // operand has come out as 0. With NaN and 0.5, strong OR gives 1 while strong AND gives NaN.
    checkscalars(*this, {strongand, strongor, strongnand, strongnor},
                 {
                     {I(7), I(-2), {"I0b", "I1b", "I1b", "I0b"}},
                     {I(3), I(1), {"I1b", "I1b", "I0b", "I0b"}},
                     {I(0), I(0), {"I0b", "I0b", "I1b", "I1b"}},
                     {I(5), R(0.3), {"R0.30000000000000004l", "R1l", "R0.69999999999999996l", "R0l"}},
                     {I(0), R(0.25), {"R0l", "R0.25l", "R1l", "R0.75l"}},
                     {R(0.75), R(0.5), {"R0.25l", "R1l", "R0.75l", "R0l"}},
                     {R(0.5), R(0.5), {"R0l", "R1l", "R1l", "R0l"}},
                     {R(0.25), R(0.5), {"R0l", "R0.75l", "R1l", "R0.25l"}},
                     {R(2.5), R(0.25), {"R0.25l", "R1l", "R0.75l", "R0l"}},
                     {R(-3), R(0.75), {"R0l", "R0.75l", "R1l", "R0.25l"}},
                     {R(0.1), R(0.95), {"R0.050000000000000044l", "R1l", "R0.94999999999999996l", "R0l"}},
                     {R(-0.0), R(-0.0), {"R0l", "R-0l", "R1l", "R1l"}},
                     {R(NAN_), R(0.5), {"Rnanl", "R1l", "Rnanl", "R0l"}},
                     {R(INF), R(0.25), {"R0.25l", "R1l", "R0.75l", "R0l"}},
                     {R(-INF), R(0.25), {"R0l", "R0.25l", "R1l", "R0.75l"}},
                     {C(0.75, 0.5), C(0.5, 0.75), {"C(0.25,0.25)l", "C(1,1)l", "C(0.75,0.75)l", "C(0,0)l"}},
                     {C(0.5, 0.7), C(0.8, 0.2), {"C(0.30000000000000004,0)l", "C(1,0.89999999999999991)l",
                                                 "C(0.69999999999999996,1)l", "C(0,0.10000000000000009)l"}},
                     {C(3, -1), C(0.5, 0.5), {"C(0.5,0)l", "C(1,0.5)l", "C(0.5,1)l", "C(0,0.5)l"}},
                     {I(3), C(0.25, 0.5), {"C(0.25,0)l", "C(1,0)l", "C(0.75,0)l", "C(0,0)l"}},
                     {Q(0.9, 0.5, 0.5, 0.5), R(0.25), {"Q(0.14999999999999991,0,0,0)l", "Q(1,0,0,0)l",
                                                       "Q(0.85000000000000009,0,0,0)l", "Q(0,0,0,0)l"}},
                     {R(0.25), Q(0.25, 0.5, 0.75, 0.125), {"Q(0,0,0,0)l", "Q(0.5,0,0,0)l", "Q(1,0,0,0)l",
                                                           "Q(0.5,0,0,0)l"}},
                     {Q(0.25, 0.5, 0.75, 0.125), C(0.25, 0.5), {"Q(0,0,0,0)l", "Q(0.5,1,0,0)l", "Q(1,1,0,0)l",
                                                                "Q(0.5,0,0,0)l"}},
                     {Oc({0.5, 0.75, 1, 1, 1, 1, 1, 1}), I(3), {"O(0.5,0,0,0,0,0,0,0)l", "O(1,0,0,0,0,0,0,0)l",
                                                                "O(0.5,0,0,0,0,0,0,0)l", "O(0,0,0,0,0,0,0,0)l"}},
                 });
    // Unlike AND and OR, the strong functions refuse characters even when both operands are
    // characters.
    for (dyadicfunction op : {strongand, strongor, strongnand, strongnor}) {
        EXPECT_EQ(failure(op, scalar(A('a')), scalar(A('b'))), E162);
        EXPECT_EQ(failure(op, vec({A('a'), A('b')}), scalar(I(1))), E162);
        EXPECT_EQ(failure(op, scalar(R(1)), vec({I(1), A('b')})), E162);
        EXPECT_EQ(failure(op, vec({A('a'), A('b')}), vec({A('a'), A('b')})), E162);
        EXPECT_EQ(failure(op, scalar(U()), vec({I(1), R(2)})), E994);
    }
    // Into nested values.
    EXPECT_EQ(text(strongand, scalar(I(1)), vec({I(1), N(vec({R(0.5), R(0.75)}))})),
              "(I1b <(R0.5l R0.75l)>)");
    // Adding 0 leaves each degree as it was, just as strong AND with 1 does above, so the nested
    // cells come back with their own values.
    EXPECT_EQ(text(strongor, scalar(I(0)), vec({I(1), N(vec({R(0.5), R(0.75)}))})),
              "(I1b <(R0.5l R0.75l)>)");
}

/* Exact identity. */

TEST_F(Logic, ExactIdentityOfElements) {
    // The same number in five storage types. All 25 ordered pairs must be identical, so the
    // comparison goes by value and not by type, whichever side the wider type is on.
    const item one[] = {I(1), R(1), C(1, 0), Q(1, 0, 0, 0), Oc({1})};
    for (const item& l : one)
        for (const item& r : one) {
            EXPECT_EQ(text(identical, scalar(l), scalar(r)), "I1b") << l.type << " " << r.type;
            EXPECT_EQ(text(notidentical, scalar(l), scalar(r)), "I0b") << l.type << " " << r.type;
        }
    // Identity has no tolerance: 3 and the next double above it differ. Zeros of either sign are
    // the same, and NaN matches NaN in the same part. Parts that the narrower type lacks count as
    // 0, so Q(1, 2, 0, 0) equals C(1, 2) but Q(1, 2, 0, 1) does not.
    checkscalars(*this, {identical, notidentical},
                 {
                     {R(0), R(-0.0), {"I1b", "I0b"}},
                     {C(2, 0), C(2, -0.0), {"I1b", "I0b"}},
                     {R(NAN_), R(-NAN_), {"I1b", "I0b"}},
                     {C(1, NAN_), C(1, NAN_), {"I1b", "I0b"}},
                     {R(1), C(1, NAN_), {"I0b", "I1b"}},
                     {I(5), R(NAN_), {"I0b", "I1b"}},
                     {I(5), R(5), {"I1b", "I0b"}},
                     {R(3), R(std::nextafter(3.0, 4.0)), {"I0b", "I1b"}},
                     {Q(1, 2, 0, 0), C(1, 2), {"I1b", "I0b"}},
                     {Q(1, 2, 0, 1), C(1, 2), {"I0b", "I1b"}},
                     {Oc({0, 0, 0, 0, 0, 0, 0, NAN_}), I(0), {"I0b", "I1b"}},
                     {Oc({0, 0, 0, 0, 0, 0, 0, -0.0}), Q(0, 0, 0, 0), {"I1b", "I0b"}},
                     {R(INF), R(INF), {"I1b", "I0b"}},
                     {R(INF), R(-INF), {"I0b", "I1b"}},
                     {R(-INF), R(INF), {"I0b", "I1b"}},
                     {C(1, INF), C(1, -INF), {"I0b", "I1b"}},
                     {A('a'), A('a'), {"I1b", "I0b"}},
                     {A('a'), A('A'), {"I0b", "I1b"}},
                     {withsubtype(C(2, 0), _POLAR_), R(2), {"I1b", "I0b"}},
                 });
    // +inf and -inf are not identical whichever comes first, on every walk.
    EXPECT_EQ(text(identical, vec({R(INF), R(-INF)}), vec({R(-INF), R(INF)})), "(I0b I0b)");
    EXPECT_EQ(text(identical, scalar(R(INF)), vec({R(-INF), I(1)})), "(I0b I0b)");
    settolerance(0.1);
    // The distance 0.05 is within the tolerance just set, so equivalent would give a degree near
    // 0.95 here; identical must still answer 0.
    EXPECT_EQ(text(identical, scalar(I(1)), scalar(R(1.05))), "I0b");
    // A character against a number is an error here and not simply a 0.
    EXPECT_EQ(failure(identical, scalar(A('a')), vec({I(1), I(2)})), E162);
    EXPECT_EQ(failure(notidentical, vec({I(1), A('a')}), scalar(I(1))), E162);
}

// Identity answers for each innermost element and keeps the nesting; one differing element doesn't
// turn the whole nested cell into a single 0.
TEST_F(Logic, IdentityOfNestedValues) {
    pointer result = call(identical, vec({I(1), N(vec({I(2), I(3)}))}), vec({I(1), N(vec({I(2), I(4)}))}));
    EXPECT_EQ(describe(result, subtypes), "(I1b <(I1b I0b)>)");
    // A plain boolean beside a nested cell makes the result STRUCTURED but not COMPLEXED.
    EXPECT_EQ(result.type_details & (STRUCTURED | COMPLEXED), uint32_t(STRUCTURED));
    drop(result);
    EXPECT_EQ(text(notidentical, vec({I(1), N(vec({I(2), I(3)}))}), vec({I(1), N(vec({I(2), I(4)}))})),
              "(I0b <(I0b I1b)>)");
    // A nested result over an unshared octonion cell gives that cell's block
    // back (the live-block count holds it); the shared partner is unchanged.
    pointer partner = vec({N(vec({I(1), I(2)})), I(3)});
    // With this second holder the call must not write its results into the partner, so they have
    // to go elsewhere, and the nested cell lands where the octonion was.
    pointer held = share(partner);
    EXPECT_EQ(text(identical, vec({Oc({1}), I(3)}, true), partner), "(<(I1b I0b)> I1b)");
    // Read without subtype letters, since only the partner's values and nesting are of interest.
    EXPECT_EQ(testitems::describe(held), "(<(I1 I2)> I3)");
    drop(held);
}

}  // namespace
