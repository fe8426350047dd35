// converters_test.cpp: ENASCII, DEASCII, ENCAPSULATE and DECAPSULATE on
// hand-built values: the cells and flags they leave, alone and shared with a
// second holder, and the stack limit of their walk into nested values.
#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/operationtable.h"
#include "report/exception.h"
#include "storage/references.h"
#include "values.h"

namespace {

using namespace testvalues;

constexpr uint32_t KINDS = COMPLEXED | STRUCTURED | HAS;

class ConvertersTest : public ::testing::Test {
protected:
    pointer stackcells[8]{};
    pointer held{};
    pointer* savedtop = nullptr;
    long blocksbefore = 0;

    void SetUp() override {
        savedtop = stacktop;
        stacktop = &stackcells[7];
        blocksbefore = liveblocks();
    }
    void TearDown() override {
        dereferencepoint(&stackcells[0]);
        dereferencepoint(&held);
        stacktop = savedtop;
        if (blocksbefore >= 0) {
            EXPECT_EQ(liveblocks(), blocksbefore);
        }
    }

    pointer& top() { return stackcells[0]; }

    // Runs the operation on v as the top; with `shared`, `held` keeps v too.
    void run(byaddressoperation* f, pointer v, bool shared = false) {
        top() = v;
        if (shared) {
            held = v;
            referencepoint(&held);
        }
        pointer* sp = &stackcells[0];
        pointer pc{};
        f(&sp, &pc, nullptr);
        EXPECT_EQ(sp, &stackcells[0]);
    }

    const data& cell(uint32_t k) { return top().data_pointer[k]; }
};

TEST_F(ConvertersTest, EnasciiConvertsCodesAndKeepsTheKindsThatRemain) {
    run(enascii, vector({integer(65), integer(300), integer(-1), realcell(2.5)}));
    EXPECT_EQ(cell(0).head.type, ASCII);
    EXPECT_EQ(cell(0).Ascii.character, 'A');
    EXPECT_EQ(cell(0).head.subtype, _GENERIC_);
    EXPECT_EQ(cell(1).Integer.number, 300);
    EXPECT_EQ(cell(2).Integer.number, -1);
    EXPECT_EQ(cell(3).Real.number, 2.5);
    EXPECT_EQ(top().type_details & KINDS, HASASCII | HASINTEGER | HASREAL | COMPLEXED);
}

TEST_F(ConvertersTest, EnasciiOfCodesAloneLeavesOneKindAndNeverDropsComplexed) {
    run(enascii, vector({integer(72), realcell(105.0)}));
    EXPECT_EQ(top().type_details & KINDS, HASASCII | COMPLEXED) << "COMPLEXED stays once set";
    dereferencepoint(&top());
    run(enascii, integers({72, 105}));
    EXPECT_EQ(top().type_details & KINDS, HASASCII);
}

TEST_F(ConvertersTest, DeasciiGivesUnsignedCodesAsNumbers) {
    run(deascii, vector({character(200), character('a'), integer(5)}));
    EXPECT_EQ(cell(0).head.type, INTEGER);
    EXPECT_EQ(cell(0).Integer.number, 200);
    EXPECT_EQ(cell(0).head.subtype, _NUMBER_);
    EXPECT_EQ(cell(1).Integer.number, 'a');
    EXPECT_EQ(top().type_details & KINDS, HASINTEGER | COMPLEXED);
}

// A converted copy and the variable's value hold the octonion block each: the
// copy's release leaves the variable's components whole.
TEST_F(ConvertersTest, EnasciiOfASharedValueLeavesTheOtherHolderItsOctonion) {
    run(enascii, vector({integer(65), octonioncell({1, 2, 3, 4, 5, 6, 7, 8})}), true);
    ASSERT_NE(top().data_pointer, held.data_pointer);
    EXPECT_EQ(held.data_pointer[0].head.type, INTEGER);
    EXPECT_EQ(cell(0).head.type, ASCII);
    EXPECT_EQ(blockcount(held.data_pointer[1].Subarray.pointer), 2);
    dereferencepoint(&top());
    top() = {};
    EXPECT_EQ(blockcount(held.data_pointer[1].Subarray.pointer), 1);
    EXPECT_EQ(octonionof(held.data_pointer[1]).o, 8.0);
}

TEST_F(ConvertersTest, EncapsulatePacksNestedVectorsIntoSimpleCells) {
    run(encapsulate, vector({nested(integers({1, 2})), nested(integers({3, 4, 5}))}));
    EXPECT_EQ(top().rank, 1);
    EXPECT_EQ(top().element.depth, 1);
    EXPECT_EQ(top().type_details & KINDS, HASCOMPLEX | HASQUATERNION | COMPLEXED);
    EXPECT_EQ(cell(0).head.type, COMPLEX);
    EXPECT_EQ(cell(0).Complex.number.imaginary, 2.0);
    EXPECT_EQ(cell(1).head.type, QUATERNION);
    EXPECT_EQ(cell(1).Quaternion.number.j, 5.0);
    EXPECT_EQ(cell(1).Quaternion.number.k, 0.0);
}

TEST_F(ConvertersTest, EncapsulateKeepsALongVectorNestedWhateverItsPlace) {
    const std::vector<int32_t> order[] = {{0, 1}, {1, 0}};
    for (const auto& at : order) {
        std::vector<data> cells(2);
        cells[at[0]] = nested(integers({1, 2}));
        cells[at[1]] = nested(integers({1, 2, 3, 4, 5, 6, 7, 8, 9}));
        run(encapsulate, vector(cells));
        EXPECT_EQ(top().type_details & KINDS, STRUCTURED | HASCOMPLEX | COMPLEXED);
        EXPECT_EQ(top().element.depth, 2);
        EXPECT_EQ(cell(at[0]).head.type, COMPLEX);
        EXPECT_EQ(cell(at[1]).head.type, SUBARRAY);
        dereferencepoint(&top());
        top() = {};
    }
}

TEST_F(ConvertersTest, EncapsulateOfEightComponentsOwnsItsOctonion) {
    run(encapsulate, integers({1, 2, 3, 4, 5, 6, 7, 8}), true);
    EXPECT_EQ(top().rank, 0);
    EXPECT_EQ(top().type_details, ISSCALAR | HASOCTONION);
    EXPECT_EQ(cell(0).head.type, OCTONION);
    EXPECT_EQ(blockcount(cell(0).Subarray.pointer), 1);
    EXPECT_EQ(octonionof(cell(0)).o, 8.0);
    EXPECT_EQ(held.data_pointer[7].Integer.number, 8);
}

TEST_F(ConvertersTest, DecapsulateOfAScalarGivesItsComponentVector) {
    struct row {
        data scalarcell;
        uint32_t elements, type, form;
    };
    const row rows[] = {
        {integer(7), 1, INTEGER, ISVECTOR | ISONEELEMENT | HASINTEGER},
        {complexcell(3, 0), 1, REAL, ISVECTOR | ISONEELEMENT | HASREAL},
        {quaternioncell(1, 2, 0, 0), 2, REAL, ISVECTOR | HASREAL},
        {octonioncell({1, 0, 0, 4}), 4, REAL, ISVECTOR | HASREAL},
        {character('z'), 1, ASCII, ISVECTOR | ISONEELEMENT | HASASCII},
    };
    for (const row& r : rows) {
        run(decapsulate, scalar(r.scalarcell));
        EXPECT_EQ(top().rank, 1);
        EXPECT_EQ(top().shape_pointer[0].Integer.number, int32_t(r.elements));
        EXPECT_EQ(top().elements, r.elements);
        EXPECT_EQ(top().element.depth, 1);
        EXPECT_EQ(top().type_details, r.form);
        for (uint32_t k = 0; k < r.elements; ++k) EXPECT_EQ(cell(k).head.type, r.type);
        dereferencepoint(&top());
        top() = {};
    }
}

TEST_F(ConvertersTest, DecapsulateThenEncapsulateGivesTheComplexNumbersBack) {
    run(decapsulate, vector({complexcell(3, 4), complexcell(5, 6, _NUMBER_)}), true);
    EXPECT_EQ(top().type_details & KINDS, STRUCTURED);
    EXPECT_EQ(top().element.depth, 2);
    EXPECT_EQ(static_cast<pointer*>(cell(1).Subarray.pointer)->elements, 2u);
    pointer* sp = &stackcells[0];
    pointer pc{};
    encapsulate(&sp, &pc, nullptr);
    EXPECT_EQ(top().type_details & KINDS, HASCOMPLEX);
    EXPECT_EQ(top().element.depth, 1);
    for (uint32_t k = 0; k < 2; ++k) {
        EXPECT_EQ(cell(k).head.type, COMPLEX);
        EXPECT_EQ(cell(k).Complex.number.real, held.data_pointer[k].Complex.number.real);
        EXPECT_EQ(cell(k).Complex.number.imaginary, held.data_pointer[k].Complex.number.imaginary);
    }
    EXPECT_EQ(held.type_details & STRUCTURED, 0u) << "the other holder keeps its simple cells";
}

// Two levels below the top need the two cells above it; with none free the
// walk stops at 806 and the value stays whole for its release.
TEST_F(ConvertersTest, NestingBeyondTheFreeStackCellsIsStackFull) {
    byaddressoperation* operations[] = {enascii, deascii, encapsulate, decapsulate};
    for (byaddressoperation* f : operations) {
        stacktop = &stackcells[0];
        pointer inner = vector({nested(integers({65, 66}))});
        int reported = 0;
        try {
            run(f, vector({nested(inner)}));
        } catch (const ErrorJump&) {
            reported = 1;
        }
        EXPECT_EQ(reported, 1);
        EXPECT_EQ(top().type_details & STRUCTURED, STRUCTURED);
        dereferencepoint(&top());
        top() = {};
    }
}

// Each element of a nested value is a safe point: a pending interrupt stops
// the walk with the value whole and the other holder's cells untouched.
TEST_F(ConvertersTest, APendingInterruptStopsTheWalkWithTheValueWhole) {
    byaddressoperation* operations[] = {enascii, deascii, encapsulate, decapsulate};
    for (byaddressoperation* f : operations) {
        interrupt_pending = SIGINT;
        testing::internal::CaptureStdout();
        EXPECT_THROW(run(f, vector({nested(integers({65, 66})), nested(integers({67}))}), true), ErrorJump);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("** User interrupt. **"), std::string::npos);
        A_Problem = 0;
        EXPECT_EQ(top().elements, 2u);
        EXPECT_EQ(top().type_details & STRUCTURED, STRUCTURED);
        EXPECT_EQ(static_cast<pointer*>(held.data_pointer[0].Subarray.pointer)->elements, 2u);
        dereferencepoint(&top());
        dereferencepoint(&held);
        top() = held = {};
    }
}

// A nested value ENCAPSULATE refuses is named in the report's dump of the
// top, which is shown after an interrupt or exhausted storage: the stack
// cells above the top it works on hold what earlier instructions left there.
TEST_F(ConvertersTest, TheReportOfARefusedNestedValueDumpsThatValue) {
    pointer left = integers({9, 8, 7});
    stackcells[1] = left;  // left over above the top, as after an instruction
    A_Problem = 1;
    testing::internal::CaptureStderr();
    run(encapsulate, vector({nested(value({integer(1), integer(2), integer(3), integer(4)}, {2, 2})), integer(5)}));
    const std::string report = testing::internal::GetCapturedStderr();
    A_Problem = 0;
    EXPECT_NE(report.find("1004"), std::string::npos) << report;
    EXPECT_NE(report.find("Top of stack:\n 1 2\n 3 4"), std::string::npos) << report;
    EXPECT_EQ(report.find("9 8 7"), std::string::npos) << report;
    stackcells[1] = {};
    dereferencepoint(&left);
}

}  // namespace
