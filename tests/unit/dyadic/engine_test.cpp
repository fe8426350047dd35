// engine_test.cpp: the dyadic scalar engine, through add and subtract.
//
// The operations run on a small stack of descriptors built by hand, as the
// machine would leave them: left operand below, right operand on top. Values
// are written and read back as short texts: I5 (INTEGER), R0.5 (REAL), C(re,im),
// Q(r,i,j,k), O(eight parts), <value> (a nested element), (a b c) a vector,
// [2x3](...) an array with its shape. Reals print with 17 digits, so that
// -0 and every last bit show. Debug builds count the live blocks: every test
// ends with as many as it began with, so a leak or a block freed twice fails.
#include <algorithm>
#include <bit>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/operationtable.h"
#include "core/structures.h"
#include "dyadic/add.h"
#include "dyadic/engine.h"
#include "items.h"
#include "number/arithmetics.h"
#include "report/exception.h"
#include "storage/references.h"

namespace {

using testitems::A;
using testitems::C;
using testitems::describe;
using testitems::drop;
using testitems::dyadicfunction;
using testitems::H;
using testitems::I;
using testitems::integers;
using testitems::item;
using testitems::N;
using testitems::number;
using testitems::O;
using testitems::parts;
using testitems::Q;
using testitems::R;
using testitems::scalar;
using testitems::share;
using testitems::value;
using testitems::vec;
using testitems::withsubtype;

constexpr uint32_t KINDS = uint32_t(HAS) | COMPLEXED | STRUCTURED | ISPROBABLE;

/* The fixture: the shared stack, with a small #CT marked _LOGICAL_. */

class DyadicEngine : public testitems::DyadicStack {
protected:
    pointer tolerance() override { return scalar(withsubtype(R(1e-15), _LOGICAL_)); }
};

using namespace testitems::common;

/* The integer bound, per element. */

TEST_F(DyadicEngine, IntegerResultsBeyondTheBoundBecomeReal) {
    struct row {
        dyadicfunction op;
        int32_t left, right;
        const char* expected;
    } rows[] = {
        {add, 1073741823, 0, "I1073741823"},
        {add, 1073741823, 1, "R1073741824"},
        {add, -1073741823, -1, "R-1073741824"},
        {add, -1073741822, -1, "I-1073741823"},
        {add, 2000000000, 2000000000, "R4000000000"},
        {add, 5, -5, "I0"},
        {subtract, 5, 3, "I2"},
        {subtract, 3, 5, "I-2"},
        {subtract, 0, 1073741823, "I-1073741823"},
        {subtract, -1073741823, 1, "R-1073741824"},
        {subtract, 1073741823, -1, "R1073741824"},
        {subtract, 2000000000, -2000000000, "R4000000000"},
        {subtract, -2147483647, 2147483647, "R-4294967294"},
    };
    for (const row& r : rows) {
        pointer result = call(r.op, scalar(I(r.left)), scalar(I(r.right)));
        EXPECT_EQ(describe(result), r.expected) << r.left << " " << r.right;
        EXPECT_EQ(result.data_pointer->head.subtype, _NUMBER_);
        EXPECT_EQ(result.data_pointer->head.subdetail, 0);
        EXPECT_EQ(result.type_details & KINDS, result.data_pointer->head.type == INTEGER ? HASINTEGER : HASREAL);
        EXPECT_TRUE(result.type_details & ISSCALAR);
        drop(result);
    }
}

TEST_F(DyadicEngine, SumsLeavingTheBoundMixTheResult) {
    // In place (the vector is unshared) and into a new block (shared).
    for (bool shared : {false, true}) {
        pointer numbers = integers({0, 1, -2});
        if (shared) share(numbers);
        pointer result = call(add, scalar(I(1073741823)), numbers);
        EXPECT_EQ(describe(result), "(I1073741823 R1073741824 I1073741821)");
        EXPECT_EQ(result.type_details & KINDS, HASINTEGER | HASREAL | COMPLEXED);
        EXPECT_EQ(result.data_pointer == numbers.data_pointer, !shared);
        if (shared) {
            EXPECT_EQ(describe(numbers), "(I0 I1 I-2)");
            EXPECT_EQ(blockcount(numbers.data_pointer), 1);
            drop(numbers);
        }
        drop(result);
    }
    // The mixed result goes on down the walks that look at every cell.
    pointer first = call(add, integers({1073741823, 1}), integers({1, 1}));
    EXPECT_EQ(describe(first), "(R1073741824 I2)");
    EXPECT_EQ(text(subtract, first, scalar(I(1))), "(R1073741823 I1)");
    // A one-element result never mixes.
    pointer one = call(add, vec({I(1073741823)}), scalar(I(1)));
    EXPECT_EQ(one.type_details & KINDS, HASREAL);
    drop(one);
}

TEST_F(DyadicEngine, BooleansAndPolarValuesLoseTheirQualifiers) {
    pointer result = call(subtract, scalar(withsubtype(I(0), _BOOLEAN_)), vec({withsubtype(I(1), _BOOLEAN_)}));
    EXPECT_EQ(describe(result), "(I-1)");
    EXPECT_EQ(result.data_pointer->head.subtype, _NUMBER_);
    drop(result);
    // Polar components are combined as stored, without conversion.
    result = call(add, scalar(withsubtype(C(2, 0.5), _POLAR_, _DEG_)),
                  vec({withsubtype(C(1, 0.25), _POLAR_), withsubtype(Q(1, 1, 1, 1), _POLAR_)}));
    EXPECT_EQ(describe(result), "(C(3,0.75) Q(3,1.5,1,1))");
    EXPECT_EQ(result.data_pointer[0].head.subtype, _NUMBER_);
    EXPECT_EQ(result.data_pointer[1].head.subdetail, 0);
    drop(result);
}

/* Scalar extension and the forms of the result. */

TEST_F(DyadicEngine, ScalarExtensionKeepsTheOperandOrder) {
    EXPECT_EQ(text(subtract, integers({1, 2, 3}), scalar(I(1))), "(I0 I1 I2)");
    EXPECT_EQ(text(subtract, scalar(I(1)), integers({1, 2, 3})), "(I0 I-1 I-2)");
    EXPECT_EQ(text(subtract, integers({1, 2, 3}), vec({I(1)})), "(I0 I1 I2)");
    EXPECT_EQ(text(subtract, vec({I(1)}), integers({1, 2, 3})), "(I0 I-1 I-2)");
    EXPECT_EQ(text(subtract, scalar(R(2.5)), vec({C(1, 3), R(1)})), "(C(1.5,-3) R1.5)");
    EXPECT_EQ(text(subtract, vec({C(1, 3), R(1)}), scalar(I(2))), "(C(-1,3) R-1)");
    EXPECT_EQ(text(add, scalar(I(2)), vec({C(1, 3)})), "(C(3,3))");
    EXPECT_EQ(text(add, vec({C(1, 3)}), scalar(I(2))), "(C(3,3))");
}

TEST_F(DyadicEngine, OneElementOperandsExtendLikeScalars) {
    // A true scalar on the left of a one-element matrix: a one-element vector
    // on the matrix's shape block.
    pointer matrix = value({I(5)}, {1, 1});
    data* shape = matrix.shape_pointer;
    pointer result = call(add, scalar(I(1)), matrix);
    EXPECT_EQ(result.rank, 1);
    EXPECT_EQ(result.shape_pointer, shape);
    EXPECT_EQ(result.element.depth, 1);
    EXPECT_EQ(result.type_details & (ISSCALAR | ISONEELEMENT), ISONEELEMENT);
    EXPECT_EQ(describe(result), "(I6)");
    drop(result);
    // The matrix on the left keeps its form.
    EXPECT_EQ(text(add, value({I(5)}, {1, 1}), scalar(I(1))), "[1x1](I6)");
    // Two scalars: a scalar, the stack one lower.
    result = call(add, scalar(I(2)), scalar(R(0.5)));
    EXPECT_EQ(result.type_details & (ISSCALAR | KINDS), ISSCALAR | HASREAL);
    drop(result);
    // A one-element vector against a 2x2 array, on either side.
    EXPECT_EQ(text(subtract, vec({I(10)}), value({I(1), I(2), I(3), I(4)}, {2, 2})), "[2x2](I9 I8 I7 I6)");
    EXPECT_EQ(text(subtract, value({I(1), I(2), I(3), I(4)}, {2, 2}), vec({I(10)})), "[2x2](I-9 I-8 I-7 I-6)");
}

TEST_F(DyadicEngine, ArraysMustConform) {
    EXPECT_EQ(failure(add, integers({1, 2, 3}), integers({1, 2})), E17);
    EXPECT_EQ(failure(add, value({I(1), I(2), I(3), I(4), I(5), I(6)}, {2, 3}),
                      value({I(1), I(2), I(3), I(4), I(5), I(6)}, {3, 2})),
              E17);
    EXPECT_EQ(failure(subtract, integers({1, 2}), value({I(1), I(2), I(3), I(4)}, {2, 2})), E17);
    EXPECT_EQ(text(add, value({I(1), I(2)}, {2, 1}), value({I(3), I(4)}, {2, 1})), "[2x1](I4 I6)");
}

TEST_F(DyadicEngine, CharactersAndAddressesAreRefused) {
    for (dyadicfunction op : {add, subtract}) {
        EXPECT_EQ(failure(op, scalar(A('a')), scalar(I(1))), E17);
        EXPECT_EQ(failure(op, integers({1, 2}), vec({A('a'), A('b')})), E17);
        EXPECT_EQ(failure(op, vec({I(1), A('b')}), scalar(I(1))), E17);
        pointer address = scalar(I(1));
        address.type_details |= ISADDRESS;
        EXPECT_EQ(failure(op, scalar(I(1)), address), E17);
    }
}

TEST_F(DyadicEngine, CellsWithoutRulesAreRefused) {
    // A file handle: at once on the homogeneous walks, at its position on the mixed ones.
    EXPECT_EQ(failure(add, scalar(H()), scalar(I(1))), E162);
    EXPECT_EQ(failure(add, vec({H(), H()}), integers({1, 2})), E162);
    EXPECT_EQ(failure(add, scalar(H()), vec({I(1), R(2)})), E162);
    EXPECT_EQ(failure(subtract, vec({I(1), H(), R(2)}), integers({1, 2, 3})), E162);
    EXPECT_EQ(failure(subtract, integers({1, 2, 3}), vec({I(1), H(), R(2)})), E162);
    EXPECT_EQ(failure(add, vec({I(1), H()}), vec({R(1), H()})), E162);
    // Nested cells in values whose flags deny them.
    for (bool scalarright : {true, false}) {
        pointer liar = vec({N(integers({1})), N(integers({2}))});
        liar.type_details &= ~uint32_t(STRUCTURED | ISSTRUCTURE);
        EXPECT_EQ(failurekept(add, liar, scalarright ? scalar(I(1)) : integers({1, 2})), scalarright ? E991 : E162);
        stack[1].type_details |= STRUCTURED;  // the truth, for the release
        drop(stack[1]);
        drop(stack[2]);
    }
}

TEST_F(DyadicEngine, NonValuesAreRefusedBeforeAnythingIsTouched) {
    pointer function{};
    function.rank = FUNCTION;
    function.type_details = ISFUNCTION;
    function.elements = 1;
    stack[1] = scalar(I(1));
    stack[2] = function;
    pointer* sp = &stack[2];
    testing::internal::CaptureStderr();
    EXPECT_THROW(add(&sp, nullptr, quadrow), ErrorJump);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(E17), std::string::npos);
    EXPECT_EQ(sp, &stack[2]);
    drop(stack[1]);
}

/* Kinds, flags and counts. */

TEST_F(DyadicEngine, ResultKindsAreRebuilt) {
    // One kind among many elements: not mixed, whatever the operands were.
    pointer result = call(subtract, vec({I(1), R(2.5)}), vec({R(0.5), I(2)}));
    EXPECT_EQ(describe(result), "(R0.5 R0.5)");
    EXPECT_EQ(result.type_details & KINDS, HASREAL);
    drop(result);
    // Kinds of the operands that no result cell has are gone.
    result = call(add, vec({C(1, 1), I(1)}), vec({C(-1, 1), Q(1, 2, 3, 4)}));
    EXPECT_EQ(result.type_details & KINDS, HASCOMPLEX | HASQUATERNION | COMPLEXED);
    drop(result);
    // ISPROBABLE from either operand, on every walk.
    pointer probable = integers({1, 2});
    probable.type_details |= ISPROBABLE;
    result = call(add, scalar(I(1)), probable);
    EXPECT_TRUE(result.type_details & ISPROBABLE);
    drop(result);
    probable = scalar(I(1));
    probable.type_details |= ISPROBABLE;
    result = call(add, vec({I(1), N(integers({2}))}), probable);
    EXPECT_TRUE(result.type_details & ISPROBABLE);
    drop(result);
    probable = integers({1, 2});
    probable.type_details |= ISPROBABLE;
    result = call(add, probable, integers({3, 4}));
    EXPECT_TRUE(result.type_details & ISPROBABLE);
    drop(result);
}

TEST_F(DyadicEngine, OperationsCountEveryResultElement) {
    operations = 0;
    EXPECT_EQ(text(add, integers({1, 2, 3}), scalar(I(1))), "(I2 I3 I4)");
    EXPECT_EQ(operations, 3);
    operations = 0;
    // Two outer elements, and the nested call's two.
    EXPECT_EQ(text(add, vec({I(1), N(integers({1, 3}))}), scalar(I(1))), "(I2 <(I2 I4)>)");
    EXPECT_EQ(operations, 4);
}

/* Nested values. */

TEST_F(DyadicEngine, NestedValuesRecurseInOperandOrder) {
    EXPECT_EQ(text(subtract, vec({I(1), N(integers({2, 3}))}), vec({I(10), N(integers({20, 30}))})),
              "(I-9 <(I-18 I-27)>)");
    EXPECT_EQ(text(subtract, vec({I(1), N(integers({2, 3}))}), vec({N(integers({10, 20})), I(5)})),
              "(<(I-9 I-19)> <(I-3 I-2)>)");
    EXPECT_EQ(text(subtract, vec({N(integers({10, 20})), I(1)}), scalar(I(1))), "(<(I9 I19)> I0)");
    EXPECT_EQ(text(subtract, scalar(I(1)), vec({N(integers({10, 20})), I(1)})), "(<(I-9 I-19)> I0)");
    // Mixed against homogeneous, in both halves.
    EXPECT_EQ(text(subtract, vec({I(1), N(integers({2, 3}))}), integers({10, 20})), "(I-9 <(I-18 I-17)>)");
    EXPECT_EQ(text(subtract, integers({10, 20}), vec({I(1), N(integers({2, 3}))})), "(I9 <(I18 I17)>)");
    EXPECT_EQ(text(add, vec({I(1), N(integers({2, 3}))}), vec({Q(1, 0, 0, 0), Q(0, 1, 0, 0)})),
              "(Q(2,0,0,0) <(Q(2,1,0,0) Q(3,1,0,0))>)");
    // A nested scalar against a homogeneous vector: one nested result per cell.
    pointer enclosed = scalar(N(integers({1, 2})));
    pointer result = call(add, enclosed, integers({10, 20}));
    EXPECT_EQ(describe(result), "(<(I11 I12)> <(I21 I22)>)");
    EXPECT_TRUE(result.type_details & STRUCTURED);
    drop(result);
    EXPECT_EQ(text(subtract, integers({10, 20}), scalar(N(integers({1, 2})))), "(<(I9 I8)> <(I19 I18)>)");
    // Deeper: the scalar reaches every number at every depth.
    EXPECT_EQ(text(subtract, scalar(I(1)), vec({I(1), N(vec({I(2), N(integers({3, 4}))}))})),
              "(I0 <(I-1 <(I-2 I-3)>)>)");
    // Nested values that do not conform stop the whole call.
    EXPECT_EQ(failure(subtract, vec({N(integers({1, 2})), I(3)}), vec({N(integers({1, 2, 3})), I(4)})), E17);
    EXPECT_EQ(failure(add, scalar(N(integers({1, 2}))), vec({N(integers({1, 2, 3})), I(4)})), E17);
}

TEST_F(DyadicEngine, ANumberExtendedOverANestedOneElementValue) {
    // The nested call sees the number on the left of a one-element matrix.
    EXPECT_EQ(text(add, vec({I(1), N(value({I(2)}, {1, 1}))}), scalar(I(10))), "(I11 <(I12)>)");
    EXPECT_EQ(text(subtract, vec({N(value({I(2)}, {1, 1})), I(1)}), scalar(I(10))), "(<[1x1](I-8)> I-9)");
}

TEST_F(DyadicEngine, EmptyNestedValuesFollowTheMachinesRule) {
    // An empty operand is dropped and the other one is the result. The number
    // carried into the nested call is given a block of its own, so the next
    // position's number does not change it.
    pointer empty = value({}, {0});
    EXPECT_EQ(text(add, vec({N(empty), N(integers({5, 6}))}), integers({7, 8})), "(<I7> <(I13 I14)>)");
    EXPECT_EQ(text(subtract, scalar(I(3)), vec({N(value({}, {0})), I(1)})), "(<I3> I2)");
    EXPECT_EQ(text(add, vec({N(value({}, {0})), I(1)}), vec({N(value({}, {0})), I(1)})), "(<()> I2)");
    EXPECT_EQ(text(add, scalar(O({1, 2, 3, 4, 5, 6, 7, 8})), vec({N(value({}, {0})), I(1)})),
              "(<O(1,2,3,4,5,6,7,8)> O(2,2,3,4,5,6,7,8))");
}

TEST_F(DyadicEngine, DeepNestingFillsTheStack) {
    // Each level of nesting takes two cells above the stack top.
    pointer deep = integers({1, 2});
    for (int level = 0; level < 40; ++level) deep = vec({N(deep), I(0)});
    EXPECT_EQ(failure(add, scalar(I(1)), deep), E806);
    deep = integers({1, 2});
    for (int level = 0; level < 20; ++level) deep = vec({N(deep), I(0)});
    pointer result = call(add, scalar(I(1)), deep);
    const pointer* inner = &result;
    for (int level = 0; level < 20; ++level) inner = static_cast<const pointer*>(inner->data_pointer[0].Subarray.pointer);
    EXPECT_EQ(describe(*inner), "(I2 I3)");
    drop(result);
}

/* Storage: reuse in place, sharing, octonion blocks. */

TEST_F(DyadicEngine, UnsharedBlocksAreReusedByTheRules) {
    struct row {
        bool leftshared, rightshared, rightoctonion;
        int expected;  // 0 new block, 1 the left block, 2 the right block
    } rows[] = {
        {false, true, false, 1}, {true, false, false, 2}, {false, false, false, 1},
        {false, false, true, 2}, {true, true, false, 0},  {true, true, true, 0},
    };
    for (const row& r : rows) {
        pointer left = vec({Q(1, 2, 3, 4), Q(5, 6, 7, 8)});
        pointer right = r.rightoctonion ? vec({O({1}), O({2})}) : vec({C(10, 20), C(30, 40)});
        if (r.leftshared) share(left);
        if (r.rightshared) share(right);
        pointer result = call(add, left, right);
        EXPECT_EQ(describe(result), r.rightoctonion ? "(O(2,2,3,4,0,0,0,0) O(7,6,7,8,0,0,0,0))"
                                                    : "(Q(11,22,3,4) Q(35,46,7,8))");
        data* expected = r.expected == 1 ? left.data_pointer : r.expected == 2 ? right.data_pointer : nullptr;
        if (expected) {
            EXPECT_EQ(result.data_pointer, expected);
        } else {
            EXPECT_TRUE(result.data_pointer != left.data_pointer && result.data_pointer != right.data_pointer);
        }
        EXPECT_EQ(result.shape_pointer, right.shape_pointer);
        if (r.leftshared) {
            EXPECT_EQ(describe(left), "(Q(1,2,3,4) Q(5,6,7,8))");
            drop(left);
        }
        if (r.rightshared) {
            EXPECT_EQ(describe(right), r.rightoctonion ? "(O(1,0,0,0,0,0,0,0) O(2,0,0,0,0,0,0,0))"
                                                       : "(C(10,20) C(30,40))");
            drop(right);
        }
        drop(result);
    }
}

TEST_F(DyadicEngine, TheSameValueOnBothSidesIsNotOverwritten) {
    // x x +: the descriptor held by a variable and pushed twice.
    for (pointer held : {integers({1, 2, 3}), vec({I(1), N(integers({2, 3})), O({1, 1})})}) {
        const std::string before = describe(held);
        stack[1] = held;
        stack[2] = held;
        share(held);
        share(held);
        pointer* sp = &stack[2];
        add(&sp, nullptr, quadrow);
        EXPECT_NE(stack[1].data_pointer, held.data_pointer);
        EXPECT_EQ(describe(held), before);
        EXPECT_EQ(blockcount(held.data_pointer), 1);
        EXPECT_EQ(blockcount(held.shape_pointer), 2);  // the variable and the result
        EXPECT_EQ(describe(stack[1]), held.type_details & STRUCTURED ? "(I2 <(I4 I6)> O(2,2,0,0,0,0,0,0))"
                                                                     : "(I2 I4 I6)");
        drop(stack[1]);
        drop(held);
    }
}

TEST_F(DyadicEngine, OctonionBlocksBelongToTheirCells) {
    // An unshared octonion vector plus a real keeps its blocks.
    pointer octonions = vec({O({1, 2, 3, 4, 5, 6, 7, 8}), O({-1})});
    void* first = octonions.data_pointer[0].Subarray.pointer;
    pointer result = call(add, octonions, scalar(R(0.5)));
    EXPECT_EQ(result.data_pointer[0].Subarray.pointer, first);
    EXPECT_EQ(describe(result), "(O(1.5,2,3,4,5,6,7,8) O(-0.5,0,0,0,0,0,0,0))");
    drop(result);
    // An octonion scalar against an unshared integer vector: a block per cell,
    // computed from the integers, not from the pointers that replace them.
    result = call(subtract, integers({1, 3}), scalar(O({1, 2})));
    EXPECT_EQ(describe(result), "(O(0,-2,-0,-0,-0,-0,-0,-0) O(2,-2,-0,-0,-0,-0,-0,-0))");
    EXPECT_NE(result.data_pointer[0].Subarray.pointer, result.data_pointer[1].Subarray.pointer);
    EXPECT_EQ(result.type_details & KINDS, HASOCTONION);
    drop(result);
    // A block that a copied cell shares is copied before it is written: the
    // other holder's octonion stays as it was.
    pointer mine = vec({O({1, 1}), O({2, 2})});
    pointer theirs = vec({I(0)});
    theirs.data_pointer[0] = mine.data_pointer[0];
    theirs.type_details = ISVECTOR | ISONEELEMENT | HASOCTONION;
    holdblock(theirs.data_pointer[0].Subarray.pointer);
    result = call(add, mine, integers({10, 20}));
    EXPECT_EQ(describe(result), "(O(11,1,0,0,0,0,0,0) O(22,2,0,0,0,0,0,0))");
    EXPECT_EQ(describe(theirs), "(O(1,1,0,0,0,0,0,0))");
    EXPECT_EQ(blockcount(theirs.data_pointer[0].Subarray.pointer), 1);
    drop(result);
    drop(theirs);
    // Two octonion vectors, both unshared: the right block takes the result.
    pointer left = vec({O({1}), O({2})}), right = vec({O({0, 1}), O({0, 2})});
    void* rightblock = right.data_pointer[1].Subarray.pointer;
    result = call(subtract, left, right);
    EXPECT_EQ(result.data_pointer[1].Subarray.pointer, rightblock);
    EXPECT_EQ(describe(result), "(O(1,-1,0,0,0,0,0,0) O(2,-2,0,0,0,0,0,0))");
    drop(result);
}

TEST_F(DyadicEngine, NamedCellsPassNoNameToTheResult) {
    pointer named = scalar(withsubtype(R(3.25), _NUMBER_, NAMED));
    named.data_pointer->Real.name_pointer = stringdup("ANSWER");
    pointer result = call(add, named, scalar(I(1)));
    EXPECT_EQ(describe(result), "R4.25");
    EXPECT_EQ(result.data_pointer->head.subdetail & NAMED, 0);
    EXPECT_EQ(result.data_pointer->Real.name_pointer, nullptr);
    drop(result);
}

TEST_F(DyadicEngine, AnErrorLeavesBothOperandsWhole) {
    // Unshared: a refusal after the first position leaves the array as it
    // was, with nothing recorded as half-changed.
    pointer mixed = vec({I(1), R(2), H()});
    const uint32_t details = mixed.type_details;
    stack[1] = mixed;
    stack[2] = scalar(O({0, 1}));
    pointer* sp = &stack[2];
    testing::internal::CaptureStderr();
    EXPECT_THROW(add(&sp, nullptr, quadrow), ErrorJump);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(E162), std::string::npos);
    EXPECT_EQ(sp, &stack[2]);
    EXPECT_EQ(describe(stack[1]), "(I1 R2 ?11)");
    EXPECT_EQ(stack[1].type_details, details);
    EXPECT_EQ(takehalfchanged(&stack[0], &stack[2]), nullptr);
    EXPECT_EQ(describe(stack[2]), "O(0,1,0,0,0,0,0,0)");
    drop(stack[1]);
    drop(stack[2]);
    // Into a new block, with nested calls done and one failing: the block and
    // the pushed copies are given back, the shared operands are unchanged.
    pointer held = vec({N(integers({1, 2})), O({1}), N(integers({1, 2, 3}))});
    pointer other = vec({N(integers({1, 2})), O({1}), N(integers({1, 2}))});
    EXPECT_EQ(failure(add, share(held), share(other)), E17);
    EXPECT_EQ(describe(held), "(<(I1 I2)> O(1,0,0,0,0,0,0,0) <(I1 I2 I3)>)");
    EXPECT_EQ(describe(other), "(<(I1 I2)> O(1,0,0,0,0,0,0,0) <(I1 I2)>)");
    EXPECT_EQ(blockcount(held.data_pointer), 1);
    drop(held);
    drop(other);
    // Unshared, the same: both whole.
    EXPECT_EQ(failurekept(add, vec({N(integers({1, 2})), O({1}), N(integers({1, 2, 3}))}),
                          vec({N(integers({1, 2})), O({1}), N(integers({1, 2}))})),
              E17);
    EXPECT_EQ(describe(stack[1]), "(<(I1 I2)> O(1,0,0,0,0,0,0,0) <(I1 I2 I3)>)");
    EXPECT_EQ(describe(stack[2]), "(<(I1 I2)> O(1,0,0,0,0,0,0,0) <(I1 I2)>)");
    drop(stack[1]);
    drop(stack[2]);
}

// A pending interrupt is raised at the next nested pair, not only after the
// instruction: the call is left as a refused pair leaves it.
TEST_F(DyadicEngine, APendingInterruptIsRaisedAtANestedPair) {
    pointer held = vec({N(integers({1, 2})), N(integers({3, 4}))});
    pointer other = vec({N(integers({5, 6})), N(integers({7, 8}))});
    stack[1] = share(held);
    stack[2] = share(other);
    pointer* sp = &stack[2];
    interrupt_pending = SIGINT;
    testing::internal::CaptureStdout();
    EXPECT_THROW(add(&sp, nullptr, quadrow), ErrorJump);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("** User interrupt. **"), std::string::npos);
    EXPECT_EQ(interrupt_pending, 0);
    EXPECT_EQ(A_Problem, 1);
    A_Problem = 0;
    EXPECT_EQ(describe(held), "(<(I1 I2)> <(I3 I4)>)");
    EXPECT_EQ(describe(other), "(<(I5 I6)> <(I7 I8)>)");
    dereferencepoint(&stack[1]);
    dereferencepoint(&stack[2]);
    drop(held);
    drop(other);
}

/* A rule that refuses its values. */

// Addition that refuses the REAL 13, as multiplication refuses a character
// times a number that is not a boolean.
struct unluckysum : addition {
    template <uint32_t L, uint32_t R>
    static elementresult rule(const data& left, const data& right, double QuadCT) {
        if constexpr (R == REAL)
            if (right.Real.number == 13) refuseelement(149);
        return addition::rule<L, R>(left, right, QuadCT);
    }
};
void unlucky(pointer** spp, pointer* pc, pointer* quads) { DYADICS<unluckysum>(spp, pc, quads); }

const std::string E149 = "149 - characters may be multiplied only by boolean values.";

TEST_F(DyadicEngine, ARuleRefusesItsPairThroughTheEngine) {
    EXPECT_EQ(text(unlucky, scalar(I(1)), vec({R(1), R(12)})), "(R2 R13)");
    // In place, into a new block, and from inside a nested call: the message,
    // the stack where it was, and nothing lost or released twice.
    EXPECT_EQ(failure(unlucky, vec({R(1), R(13), R(2)}), scalar(I(1))), E149);
    pointer held = vec({R(1), R(13)});
    EXPECT_EQ(failure(unlucky, scalar(I(1)), share(held)), E149);
    EXPECT_EQ(describe(held), "(R1 R13)");
    drop(held);
    EXPECT_EQ(failure(unlucky, scalar(I(1)), vec({I(5), N(vec({R(0), R(13)}))})), E149);
    // Octonion results made before the refusal, on the fast loop: given back
    // with a new block, which an unshared operand's gets too (an octonion
    // result needs a block of its own), so that the operand is whole.
    held = vec({R(1), R(13)});
    EXPECT_EQ(failure(unlucky, scalar(O({1})), share(held)), E149);
    drop(held);
    EXPECT_EQ(failurekept(unlucky, scalar(O({1})), vec({R(1), R(13)})), E149);
    EXPECT_EQ(describe(stack[2]), "(R1 R13)");
    EXPECT_EQ(stack[2].type_details & (HASOCTONION | COMPLEXED), 0u);
    drop(stack[1]);
    drop(stack[2]);
    // A refusal that no check foresees, in place on the fast loop: the cells
    // done stay, the descriptor names their kinds, and the operand is
    // recorded as half-changed, for the level-0 exit to discard.
    EXPECT_EQ(failurekept(unlucky, vec({R(1), R(13), R(2)}), scalar(I(1))), E149);
    EXPECT_EQ(describe(stack[1]), "(R2 R13 R2)");
    EXPECT_EQ(stack[1].type_details & (HASREAL | COMPLEXED), HASREAL | COMPLEXED);
    EXPECT_EQ(takehalfchanged(&stack[0], &stack[2]), &stack[1]);
    EXPECT_EQ(takehalfchanged(&stack[0], &stack[2]), nullptr);
    drop(stack[1]);
    drop(stack[2]);
}

/* The #CT cell, read with care. */

TEST_F(DyadicEngine, ComparisonToleranceIsReadWithCare) {
    EXPECT_EQ(comparisontolerance(quadrow), 1e-15);
    EXPECT_EQ(comparisontolerance(nullptr), DEFAULTCT);
    pointer saved = quadrow[QUADCT];
    quadrow[QUADCT] = pointer{};  // no data block
    EXPECT_EQ(comparisontolerance(quadrow), DEFAULTCT);
    EXPECT_EQ(text(add, scalar(I(1)), scalar(I(2))), "I3");
    quadrow[QUADCT] = scalar(A('x'));
    EXPECT_EQ(comparisontolerance(quadrow), DEFAULTCT);
    drop(quadrow[QUADCT]);
    quadrow[QUADCT] = scalar(N(integers({1})));
    EXPECT_EQ(comparisontolerance(quadrow), DEFAULTCT);
    drop(quadrow[QUADCT]);
    quadrow[QUADCT] = scalar(I(0));
    EXPECT_EQ(comparisontolerance(quadrow), 0.0);
    drop(quadrow[QUADCT]);
    quadrow[QUADCT] = vec({R(0.25), R(0.5)});
    EXPECT_EQ(comparisontolerance(quadrow), 0.25);
    drop(quadrow[QUADCT]);
    quadrow[QUADCT] = saved;
}

TEST_F(DyadicEngine, VectorHooksChangeNothing) {
    using hook = void (*)(pointer**, pointer*, pointer*, uint32_t);
    const hook hooks[] = {vec_add, vec_subtract, vec_multiply, vec_divide, vec_minimum, vec_maximum,
                          vec_residue, vec_less, vec_notgreater, vec_equivalent, vec_notless, vec_greater,
                          vec_notequivalent, vec_power, vec_logarithm, vec_binomial, vec_and, vec_or,
                          vec_nand, vec_nor, vec_strongand, vec_strongor, vec_strongnand, vec_strongnor,
                          vec_identical, vec_notidentical, vec_circular};
    EXPECT_EQ(std::size(hooks), 27u);
    stack[1] = integers({1, 2});
    stack[2] = scalar(I(3));
    pointer before[3];
    std::memcpy(before, stack, sizeof before);
    for (hook h : hooks) {
        pointer* sp = &stack[2];
        h(&sp, nullptr, quadrow, 7);
        EXPECT_EQ(sp, &stack[2]);
        EXPECT_EQ(std::memcmp(before, stack, sizeof before), 0);
    }
    pointer* sp = &stack[2];
    vec_add(&sp, nullptr, nullptr, 0);  // no system variables: nothing is read
    drop(stack[1]);
    drop(stack[2]);
}

/* Every pair of numeric types, on every walk, against a plain reference. */

constexpr uint32_t numerictypes[] = {INTEGER, REAL, COMPLEX, QUATERNION, OCTONION};

item sample(uint32_t type, int which) {
    const double a = which ? -2.5 : 1.25;
    switch (type) {
    case INTEGER: return I(which ? 1073741000 : -7);
    case REAL: return R(a);
    case COMPLEX: return C(a, 0.0);
    case QUATERNION: return Q(a, -1, 0.0, 3);
    default: return O({a, 1, -0.0, 2, 0.0, -3, 4, 0.5});
    }
}

// The sum or difference of two cells as the rules define them, written out
// plainly: exact integers within the bound, else componentwise with zero
// padding and a sign flip for what only the right operand has.
std::string expected(bool subtracting, const item& l, const item& r) {
    if (l.type == INTEGER && r.type == INTEGER) {
        int64_t exact = subtracting ? int64_t(l.integer) - r.integer : int64_t(l.integer) + r.integer;
        if (exact >= -MAXLONG && exact <= MAXLONG) return "I" + std::to_string(exact);
        return "R" + number(double(exact));
    }
    auto count = [](uint32_t t) { return t == COMPLEX ? 2 : t == QUATERNION ? 4 : t == OCTONION ? 8 : 1; };
    auto get = [](const item& it, int k) { return it.type == INTEGER ? double(it.integer) : it.part[k]; };
    const uint32_t type = std::max(l.type, r.type);
    double out[8];
    for (int k = 0; k < count(type); ++k) {
        const bool inleft = k < count(l.type), inright = k < count(r.type);
        if (inleft && inright) out[k] = subtracting ? get(l, k) - get(r, k) : get(l, k) + get(r, k);
        else if (inleft) out[k] = get(l, k);
        else out[k] = subtracting ? -get(r, k) : get(r, k);
    }
    const char* letter = type == REAL ? "R" : type == COMPLEX ? "C" : type == QUATERNION ? "Q" : "O";
    return type == REAL ? "R" + number(out[0]) : letter + parts(out, count(type));
}

// A pair of short vectors nested in a value takes the short way of small
// pairs; it gives what the same operands give when they stand alone on the
// stack: the cells, the kinds and flags, the shape, for numbers on either
// side, two vectors or a matrix, sums that leave the integer bound, and
// every order of a rule that is not commutative; each of them taken by the
// short way (its count). Pairs the short way leaves (a one-element vector,
// shapes that differ) keep their answers. Every function against the
// general way itself: fastpaths_test.cpp.
TEST_F(DyadicEngine, SmallNestedPairsAgreeWithTheOperandsAlone) {
    const std::vector<std::vector<item>> shortones = {
        {I(1), I(2)}, {R(0.5), R(-2.25)}, {I(1073741823), I(-1073741823)}, {I(7), I(8), I(9), I(10)}};
    const std::vector<item> numbers = {I(3), I(-1), R(0.125)};
    auto nested = [](const pointer& inner) { return vec({N(inner), I(0)}); };
    auto shown = [](pointer v) {
        const std::string s = describe(v);
        drop(v);
        return s;
    };
    auto inside = [](const pointer& result) { return *static_cast<const pointer*>(result.data_pointer[0].Subarray.pointer); };
    // Each nested result below is one pair the short way combined.
    const uint64_t before = shortways.smallpairs;
    uint64_t compared = 0;
    auto compare = [&](dyadicfunction op, pointer alone, pointer nestedresult, const std::string& trace) {
        ++compared;
        const pointer inner = inside(nestedresult);
        EXPECT_EQ(describe(inner), describe(alone)) << trace;
        EXPECT_EQ(inner.type_details, alone.type_details) << trace;
        EXPECT_EQ(inner.rank, alone.rank) << trace;
        EXPECT_EQ(inner.shape_pointer[0].Integer.number, alone.shape_pointer[0].Integer.number) << trace;
        EXPECT_TRUE(nestedresult.type_details & STRUCTURED) << trace;
        (void)op;
        drop(alone);
        drop(nestedresult);
    };
    for (dyadicfunction op : {add, subtract}) {
        for (const auto& cells : shortones) {
            for (const item& number : numbers) {
                const std::string trace = shown(vec(cells)) + " " + shown(scalar(number));
                // the number on the right, then on the left
                pointer alone = call(op, vec(cells), scalar(number));
                compare(op, alone, call(op, nested(vec(cells)), scalar(number)), trace);
                alone = call(op, scalar(number), vec(cells));
                compare(op, alone, call(op, scalar(number), nested(vec(cells))), trace);
                // the number inside the other value, against a nested vector
                alone = call(op, vec(cells), scalar(number));
                compare(op, alone, call(op, nested(vec(cells)), vec({number, I(0)})), trace);
            }
            for (const auto& other : shortones) {
                if (other.size() != cells.size()) continue;
                const std::string trace = shown(vec(cells)) + " " + shown(vec(other));
                pointer alone = call(op, vec(cells), vec(other));
                compare(op, alone, call(op, nested(vec(cells)), nested(vec(other))), trace);
            }
        }
        // a matrix of two rows
        pointer alone = call(op, value({I(1), I(2), I(3), I(4)}, {2, 2}), scalar(I(10)));
        compare(op, alone, call(op, nested(value({I(1), I(2), I(3), I(4)}, {2, 2})), scalar(I(10))), "matrix");
    }
    EXPECT_EQ(shortways.smallpairs - before, compared);
    // Pairs the short way leaves.
    EXPECT_EQ(text(subtract, vec({N(integers({5})), I(1)}), scalar(I(10))), "(<(I-5)> I-9)");
    EXPECT_EQ(failure(add, vec({N(integers({1, 2})), I(3)}), vec({N(value({I(1), I(2)}, {1, 2})), I(4)})), E17);
    EXPECT_EQ(shortways.smallpairs - before, compared);
}

// A sum of numbers that refuses a right 13 (error 150), and whose grid
// refuses a real with a real (162): no function has either today, and the
// short ways must still step aside for both, so that the general way reports
// them and leaves the operands.
struct choosysum : numericdefaults<choosysum> {
    static constexpr bool commutative = false;

    static constexpr int classify(arrangement where, uint32_t outer, uint32_t inner) {
        if (outer == REAL && inner == REAL) return 162;
        return dyadicdefaults<choosysum>::classify(where, outer, inner);
    }

    template <uint32_t L, uint32_t R>
    static elementresult rule(const data& left, const data& right, double) {
        auto get = [](const data& cell) { return cell.head.type == INTEGER ? double(cell.Integer.number) : cell.Real.number; };
        if (get(right) == 13) refuseelement(150);
        return realresult(get(left) + get(right));
    }
};

void choosyadd(pointer** spp, pointer* pc, pointer* quads) { DYADICS<choosysum>(spp, pc, quads); }

TEST_F(DyadicEngine, TheShortWaysStepAsideForARefusal) {
    const uint64_t pairsbefore = shortways.smallpairs, vectorsbefore = shortways.shortvectors;
    auto refused = [&](pointer left, pointer right) { return failure(choosyadd, left, right).substr(0, 4); };
    // A run of small pairs stops before the refused one, which the general
    // way reports; the pair combined before it goes with the result.
    EXPECT_EQ(refused(vec({N(integers({1, 2})), N(integers({3, 4}))}), vec({N(integers({5, 6})), N(integers({7, 13}))})),
              "150 ");
    EXPECT_EQ(shortways.smallpairs - pairsbefore, 1u);
    // The grid refuses the pair before anything is combined.
    EXPECT_EQ(refused(vec({N(vec({R(1), R(2)})), I(0)}), scalar(R(1))), "162 ");
    EXPECT_EQ(shortways.smallpairs - pairsbefore, 1u);
    // A short vector others hold, and two scalars.
    pointer held = integers({1, 13});
    pointer other = share(held);
    EXPECT_EQ(refused(scalar(I(1)), held), "150 ");
    EXPECT_EQ(describe(other), "(I1 I13)");
    drop(other);
    EXPECT_EQ(refused(scalar(I(1)), scalar(I(13))), "150 ");
    EXPECT_EQ(shortways.shortvectors, vectorsbefore);
    EXPECT_EQ(text(choosyadd, scalar(I(1)), scalar(I(2))), "R3");
}

TEST_F(DyadicEngine, FastLoopsAgreeWithTheGenericWalkOnEveryPair) {
    for (bool subtracting : {false, true}) {
        const dyadicfunction op = subtracting ? subtract : add;
        for (uint32_t lt : numerictypes) {
            for (uint32_t rt : numerictypes) {
                const item l0 = sample(lt, 0), l1 = sample(lt, 1), r0 = sample(rt, 0), r1 = sample(rt, 1);
                const std::string pairwise =
                    "(" + expected(subtracting, l0, r0) + " " + expected(subtracting, l1, r1) + ")";
                const std::string leftscalar =
                    "(" + expected(subtracting, l0, r0) + " " + expected(subtracting, l0, r1) + ")";
                const std::string rightscalar =
                    "(" + expected(subtracting, l0, r0) + " " + expected(subtracting, l1, r0) + ")";
                SCOPED_TRACE(std::string(subtracting ? "subtract " : "add ") + std::to_string(lt) + " " +
                             std::to_string(rt));
                // Homogeneous operands (one dispatch per call) and mixed ones
                // (every cell dispatched) on each side, unshared and shared
                // blocks: one answer.
                for (int mixed = 0; mixed < 4; ++mixed) {
                    const bool leftmixed = mixed & 1, rightmixed = mixed & 2;
                    for (bool shared : {false, true}) {
                        pointer left = vec({l0, l1}, leftmixed), right = vec({r0, r1}, rightmixed);
                        pointer keep{};
                        if (shared) keep = share(right);
                        const std::string rightbefore = describe(right);
                        pointer result = call(op, left, right);
                        EXPECT_EQ(describe(result), pairwise) << mixed << shared;
                        const bool twokinds = result.data_pointer[0].head.type != result.data_pointer[1].head.type;
                        EXPECT_EQ(result.type_details & COMPLEXED, twokinds ? uint32_t(COMPLEXED) : 0u);
                        EXPECT_EQ(result.data_pointer[1].head.subtype, _NUMBER_);
                        drop(result);
                        if (shared) {
                            EXPECT_EQ(describe(keep), rightbefore);
                            drop(keep);
                        }
                    }
                    EXPECT_EQ(text(op, scalar(l0), vec({r0, r1}, rightmixed)), leftscalar) << mixed;
                    EXPECT_EQ(text(op, vec({l0, l1}, leftmixed), scalar(r0)), rightscalar) << mixed;
                    EXPECT_EQ(text(op, vec({l0}), vec({r0, r1}, rightmixed)), leftscalar) << mixed;
                    EXPECT_EQ(text(op, vec({l0, l1}, leftmixed), vec({r0})), rightscalar) << mixed;
                }
            }
        }
    }
}

}  // namespace
