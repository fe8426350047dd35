// ordering_test.cpp: LESS, NOTGREATER, NOTLESS and GREATER on the dyadic engine.
//
// Values are built by hand on a small stack, left operand below right, and
// read back as the short texts of items.h. A pair's four answers read as one
// word of digits in the order less, notgreater, notless, greater. Debug
// builds count the live blocks: every test ends with as many as it began with.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/operationtable.h"
#include "core/structures.h"
#include "items.h"
#include "storage/references.h"

namespace {

using testitems::A;
using testitems::C;
using testitems::describe;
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
using testitems::U;
using testitems::vec;
using testitems::withsubtype;

using namespace testitems::common;
const double ABOVEONE = std::nextafter(1.0, 2.0);   // 1 + 2^-52

constexpr dyadicfunction comparisons[] = {less, notgreater, notless, greater};

class Ordering : public testitems::DyadicStack {
public:
    pointer tolerance() override { return scalar(withsubtype(R(1e-15), _LOGICAL_)); }

    // The four answers for one pair of scalars; every one a _BOOLEAN_ cell.
    std::string answers(const item& left, const item& right) {
        std::string word;
        for (dyadicfunction op : comparisons) {
            pointer result = call(op, scalar(left), scalar(right));
            const data& cell = result.data_pointer[0];
            EXPECT_EQ(cell.head.type, INTEGER);
            EXPECT_EQ(cell.head.subtype, _BOOLEAN_);
            EXPECT_EQ(cell.head.subdetail, 0);
            EXPECT_EQ(result.type_details & (uint32_t(HAS) | COMPLEXED), HASINTEGER);
            word += std::to_string(cell.Integer.number);
            drop(result);
        }
        return word;
    }

    struct row {
        item left, right;
        const char* expected;   // less, notgreater, notless, greater
    };

    void check(double ct, std::initializer_list<row> rows) {
        settolerance(ct);
        for (const row& r : rows) {
            EXPECT_EQ(answers(r.left, r.right), r.expected) << "#CT " << ct << ": row " << (&r - rows.begin());
        }
    }
};

/* The element rule. */

TEST_F(Ordering, CharactersAndIntegersCompareExactly) {
    check(1e-15, {
        {I(3), I(3), "0110"}, {I(-1), I(0), "1100"}, {I(3), I(2), "0011"},
        {I(-1073741823), I(1073741823), "1100"}, {I(1073741823), I(-1073741823), "0011"},
        {A('A'), A('a'), "1100"}, {A('a'), A('A'), "0011"}, {A(200), A(100), "0011"}, {A('b'), A('b'), "0110"},
    });
    check(5, {{I(1), I(2), "1100"}, {R(1), I(2), "0110"}});   // integers ignore #CT, reals do not
}

TEST_F(Ordering, RealsAtTheEdgeOfTheTolerance) {
    check(1e-15, {
        {R(1), R(ABOVEONE), "0110"}, {R(ABOVEONE), R(1), "0110"},
        {R(1), R(1.000000000000002), "1100"}, {R(1.000000000000002), R(1), "0011"},
    });
    check(0.5, {
        {R(1), R(1.5), "0110"}, {R(1.5), R(1), "0110"}, {I(1), R(1.5), "0110"},   // |diff| == #CT
        {R(1), R(1.6), "1100"}, {R(1.6), I(1), "0011"},
    });
    check(0, {{R(1.5), I(1), "0011"}, {R(1), R(ABOVEONE), "1100"}, {C(1e-200, 0), R(1e-200), "0110"}});  // a magnitude whose square underflows is scaled
    // A negative or NaN #CT leaves the sign of diff.
    check(-1, {{R(1), R(ABOVEONE), "1100"}, {R(1), R(1), "0110"}});
    check(NAN_, {{R(1), R(ABOVEONE), "1100"}, {R(2), R(2), "0110"}});
}

TEST_F(Ordering, NaNAndInfinities) {
    check(1e-15, {
        {R(NAN_), I(1), "1001"}, {I(1), R(NAN_), "1001"},
        {R(INF), R(INF), "1001"}, {R(-INF), I(5), "1100"}, {R(INF), I(5), "0011"}, {R(INF), R(1e300), "0011"},
        {C(1e200, 0), C(2e200, 0), "1100"},     // magnitudes whose squares overflow are scaled
        {C(1e200, 1e200), R(1e300), "1100"},
        {C(NAN_, 0), I(0), "1001"},
    });
}

TEST_F(Ordering, HypercomplexValuesBySignedMagnitude) {
    check(1e-15, {
        {C(1, 2), C(2, 1), "0110"}, {C(2, 1), C(1, 2), "0110"},
        {C(0, -3), I(0), "1100"}, {C(-3, 4), I(4), "1100"}, {C(0, 0), I(0), "0110"}, {C(3, 4), I(5), "0110"},
        {C(-0.0, 2), R(2), "0110"},
        {Q(0, 0, 0, -2), I(-1), "1100"}, {Q(0, 0, 0, -2), I(-2), "0110"},
        {Q(0, -1, 5, 5), C(3, 4), "1100"}, {C(3, 4), Q(0, -1, 5, 5), "0011"},
        {O({0, 0, 0, 0, 0, 0, 0, 1}), I(1), "0110"}, {O({}), R(0), "0110"},
        {O({0, -3, 4}), C(-3, 4), "0110"}, {O({0, 0, 0, 0, 0, 0, -1}), I(0), "1100"},
    });
}

TEST_F(Ordering, CharactersAgainstNumbersAreRefused) {
    for (dyadicfunction op : comparisons) {
        EXPECT_EQ(failure(op, scalar(A('a')), scalar(I(1))), E162);
        EXPECT_EQ(failure(op, vec({I(1), I(2), I(3)}), vec({A('a'), A('b'), A('c')})), E162);
        EXPECT_EQ(failure(op, scalar(R(1)), vec({A('a'), A('b')})), E162);
        EXPECT_EQ(failure(op, vec({U(), U()}), scalar(A('a'))), E994);
        EXPECT_EQ(failure(op, vec({A('a'), A('b')}), vec({U(), U()})), E994);
        EXPECT_EQ(failure(op, vec({A('a'), A('b')}), vec({A('a'), U()}, true)), E994);
        EXPECT_EQ(failure(op, vec({A('a'), A('b')}), vec({A('a'), N(vec({A('a')}))})), E162);
        EXPECT_EQ(failure(op, vec({A('a'), A('b')}), vec({A('a'), I(1)})), E162);
        EXPECT_EQ(failure(op, vec({I(1), R(2.5)}), vec({I(2), A('a')})), E162);   // at its position
    }
    EXPECT_EQ(text(less, vec({A('a'), A('b'), A('c')}), vec({A('a'), A('b'), A('d')})), "(I0 I0 I1)");
}

/* On the engine's walks. */

TEST_F(Ordering, ScalarsOnEitherSideAndArrays) {
    EXPECT_EQ(text(less, vec({I(1), I(2), I(3)}), scalar(I(2))), "(I1 I0 I0)");
    EXPECT_EQ(text(less, scalar(I(2)), vec({I(1), I(2), I(3)})), "(I0 I0 I1)");
    EXPECT_EQ(text(notgreater, scalar(I(2)), vec({I(1), I(2), I(3)})), "(I0 I1 I1)");
    EXPECT_EQ(text(notless, vec({I(1), I(2), I(3)}), scalar(I(2))), "(I0 I1 I1)");
    EXPECT_EQ(text(greater, scalar(I(2)), vec({I(1), I(2), I(3)})), "(I1 I0 I0)");
    EXPECT_EQ(text(notgreater, vec({I(1), I(2), I(3)}), vec({I(3), I(2), I(1)})), "(I1 I1 I0)");
    EXPECT_EQ(text(notless, vec({A('a'), A('b'), A('c')}), scalar(A('b'))), "(I0 I1 I1)");
    EXPECT_EQ(text(greater, scalar(A('b')), vec({A('a'), A('b'), A('c')})), "(I1 I0 I0)");
    // Mixed operands on each side.
    const std::vector<item> mixed = {I(1), R(2.5), C(3, 4)};
    EXPECT_EQ(text(notless, vec(mixed), scalar(I(2))), "(I0 I1 I1)");
    EXPECT_EQ(text(greater, scalar(I(2)), vec(mixed)), "(I1 I0 I0)");
    EXPECT_EQ(text(notless, vec(mixed), vec({I(1), I(3), I(5)})), "(I1 I0 I1)");
    EXPECT_EQ(text(greater, vec(mixed), vec({I(1), I(3), I(5)})), "(I0 I0 I0)");
    const item unitj = Q(0, 0, 1, 0);
    EXPECT_EQ(text(greater, vec(mixed), vec({unitj, unitj, unitj})), "(I0 I1 I1)");
    EXPECT_EQ(text(less, vec({I(1), I(2), I(3)}), vec({R(1.5), C(0, 2), I(3)})), "(I1 I0 I0)");
    EXPECT_EQ(text(notgreater, vec({I(1), I(2), I(3)}), vec({R(1.5), C(0, 2), I(3)})), "(I1 I1 I1)");
    EXPECT_EQ(text(less, vec({I(1), R(9)}), vec({Q(2, 0, 0, 0), Q(2, 0, 0, 0)})), "(I1 I0)");
    // The same quaternion pair on a homogeneous walk as on a mixed one.
    EXPECT_EQ(text(less, vec({Q(0, -1, 5, 5), I(1)}), scalar(C(3, 4))), "(I1 I1)");
    EXPECT_EQ(text(less, vec({Q(0, -1, 5, 5), Q(0, -1, 5, 5)}), scalar(C(3, 4))), "(I1 I1)");
    EXPECT_EQ(text(notgreater, scalar(C(3, 4)), vec({Q(0, -1, 5, 5), Q(0, -1, 5, 5)})), "(I0 I0)");
    settolerance(5);
    EXPECT_EQ(text(less, vec({I(1), I(1)}), vec({I(2), R(2)})), "(I1 I0)");
    EXPECT_EQ(text(notgreater, vec({I(1), I(1)}), vec({I(2), R(2)})), "(I1 I1)");
}

TEST_F(Ordering, ResultFormsAndFlags) {
    // A scalar on the left of a one-element vector gives the one-element vector.
    pointer one = vec({I(5)});
    pointer result = call(greater, scalar(I(3)), one);
    EXPECT_EQ(result.rank, 1);
    EXPECT_TRUE(result.type_details & ISONEELEMENT);
    EXPECT_EQ(describe(result), "(I0)");
    drop(result);
    // A mixed result is never COMPLEXED; ISPROBABLE comes from either side.
    pointer probable = scalar(I(2));
    probable.type_details |= ISPROBABLE;
    result = call(less, vec({I(1), R(2.5), C(3, 4)}), probable);
    EXPECT_EQ(result.type_details & (uint32_t(HAS) | COMPLEXED | ISPROBABLE), HASINTEGER | ISPROBABLE);
    drop(result);
    EXPECT_EQ(failure(less, vec({I(1), I(2), I(3)}), vec({I(1), I(2)})), E17);
    pointer address = scalar(I(1));
    address.type_details |= ISADDRESS;
    EXPECT_EQ(failure(notless, address, vec({I(1), I(2)})), E17);
}

// The results over an octonion vector's own block give back each octonion
// block once; a block that another value shares survives, and so does a
// vector that a variable still holds.
TEST_F(Ordering, OctonionBlocksAreGivenBackOnce) {
    pointer octonions = vec({O({1, 1}), O({-2, 1})});
    void* sharedblock = octonions.data_pointer[1].Subarray.pointer;
    holdblock(sharedblock);
    pointer result = call(less, octonions, vec({I(1), I(2)}));
    EXPECT_EQ(result.data_pointer, octonions.data_pointer);
    EXPECT_EQ(describe(result), "(I0 I1)");
    EXPECT_EQ(result.data_pointer[1].head.subtype, _BOOLEAN_);
    EXPECT_EQ(blockcount(sharedblock), 1);
    releaseblock(sharedblock);
    drop(result);

    pointer held = vec({O({1, 1}), O({-2, 1})});
    pointer variable = share(held);
    EXPECT_EQ(text(notgreater, scalar(R(2.5)), held), "(I0 I0)");
    EXPECT_EQ(describe(variable), "(O(1,1,0,0,0,0,0,0) O(-2,1,0,0,0,0,0,0))");
    EXPECT_EQ(blockcount(variable.data_pointer), 1);
    drop(variable);
    // Two unshared octonion vectors: the right one's block takes the results.
    pointer right = vec({O({1}), O({3})});
    result = call(greater, vec({O({2}), O({2})}), right);
    EXPECT_EQ(result.data_pointer, right.data_pointer);
    EXPECT_EQ(describe(result), "(I1 I0)");
    drop(result);
}

TEST_F(Ordering, NestedElementsRecurse) {
    operations = 0;
    EXPECT_EQ(text(less, vec({I(1), N(vec({I(1), I(3)}))}), scalar(I(2))), "(I1 <(I1 I0)>)");
    EXPECT_EQ(operations, 4);
    EXPECT_EQ(text(notless, vec({I(5), N(vec({I(1), I(2), I(3)}))}), scalar(I(2))), "(I1 <(I0 I1 I1)>)");
    EXPECT_EQ(text(greater, scalar(I(2)), vec({I(5), N(vec({I(1), I(2), I(3)}))})), "(I0 <(I1 I0 I0)>)");
    EXPECT_EQ(text(notless, vec({I(2), I(3)}), vec({I(2), N(vec({I(3), I(4)}))})), "(I1 <(I1 I0)>)");
    // A nested scalar, on either side of a mixed vector.
    const std::vector<item> twoish = {I(2), R(2.5)};
    EXPECT_EQ(text(less, vec(twoish), scalar(N(vec({I(1), I(2), I(3)})))), "(<(I0 I0 I1)> <(I0 I0 I1)>)");
    EXPECT_EQ(text(less, scalar(N(vec({I(1), I(2), I(3)}))), vec(twoish)), "(<(I1 I0 I0)> <(I1 I1 I0)>)");
    // Characters meet nested cells by arrangement.
    EXPECT_EQ(text(notgreater, vec({I(1), A('a')}), vec({N(vec({I(0), I(1), I(2)})), A('b')})),
              "(<(I0 I1 I1)> I1)");
    EXPECT_EQ(text(less, vec({N(vec({A('a'), A('b')})), I(1)}), vec({A('b'), I(2)})), "(<(I1 I0)> I1)");
    EXPECT_EQ(failure(less, vec({N(vec({A('a'), A('b')})), I(1)}), vec({A('b'), A('c')})), E162);
    EXPECT_EQ(failure(less, vec({A('b'), I(2)}), vec({N(vec({A('a'), A('b')})), I(1)})), E162);
    // A right array of nested cells whose flags do not say so takes every left
    // cell into the recursion, characters included.
    pointer unmarked = vec({N(vec({A('a'), A('c')})), N(vec({I(1)}))});
    // A second holder of the block alone, released last with its flags, which
    // own the nested cells (the unmarked copy's flags walk none).
    pointer marked = unmarked;
    holdblock(marked.data_pointer);
    holdblock(marked.shape_pointer);
    unmarked.type_details &= ~uint32_t(STRUCTURED | COMPLEXED);
    EXPECT_EQ(text(less, vec({A('b'), I(0)}, true), unmarked), "(<(I0 I1)> <(I1)>)");
    drop(marked);
    // Nested values that do not conform stop the call from within.
    EXPECT_EQ(failure(less, vec({N(vec({I(1), I(2)})), I(1)}), vec({N(vec({I(1), I(2), I(3)})), I(1)})), E17);
}

// A nested result in place of an argument's own cell (built aside, as every
// walk over nested cells is): only its type and payload mean anything, and
// the NAMED bit of the cell it replaces is gone.
TEST_F(Ordering, NestedResultCellsAreNotNamed) {
    pointer left = vec({withsubtype(N(vec({I(1), I(3)})), _GENERIC_, NAMED), I(1)});
    pointer result = call(less, left, scalar(I(2)));
    EXPECT_EQ(describe(result), "(<(I1 I0)> I1)");
    EXPECT_EQ(result.data_pointer[0].head.subdetail & NAMED, 0);
    drop(result);
}

// The two pushes of a nested pair stop at the stack's limit; everything the
// call pushed is given back and the operands stay whole.
TEST_F(Ordering, ANestedPairOnAFullStackIs806) {
    stacktop = &stack[2];
    EXPECT_EQ(failure(less, vec({N(vec({I(1), I(2)})), I(1)}), scalar(I(2))), E806);
    stacktop = &stack[60];
}

}  // namespace
