// selections_test.cpp: CATENATE, COMPRESS, COMPRESSLASTAXIS and DEAL on
// hand-built operands in two stack slots, as the machine calls them.
#include <algorithm>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "context.h"
#include "core/globals.h"
#include "core/operationtable.h"
#include "machine/machine.h"
#include "storage/references.h"
#include "values.h"

namespace {

using namespace testvalues;

using operation = refusingoperation*;

// Two stack slots and the blocks alive before: every test gives back all it made.
class SelectionTest : public ::testing::Test {
protected:
    // The left operand is in the lower slot and the right one on top. A finished operation leaves
    // its result in slots[0].
    pointer slots[2]{};
    // The stack pointer as the last operation left it, for tests that check where the result lies.
    pointer* top = nullptr;
    pointer cell{};
    long blocksbefore = 0;

    void SetUp() override {
        // The context is set up before the blocks are counted, so what it allocates is not taken
        // for a leak.
        setupcontextzero();
        cell = instruction();
        blocksbefore = liveblocks();
    }
    void TearDown() override {
        dereferencepoint(&slots[0]);
        dereferencepoint(&slots[1]);
        if (blocksbefore >= 0) {
            EXPECT_EQ(liveblocks(), blocksbefore);
        }
    }

    // A second holder of the value, with the references a push takes, given
    // back by dereferencepoint.
    static void holdtoo(pointer* value) {
        // The references are taken through a copy: the counts in the blocks go up while the
        // caller's descriptor stays as it is.
        pointer copy = *value;
        referencepoint(&copy);
    }

    // Runs the operation on left and right; returns the error number, or 0.
    int run(operation op, pointer left, pointer right) {
        // The operands' references pass to the slots, so the caller must not release them again
        // unless it took extra ones.
        slots[0] = left;
        slots[1] = right;
        level_state level{};
        // The operation finds its right operand at sp and the left one just below, and moves sp
        // itself when it has joined them.
        level.sp = &slots[1];
        level.quads = quads[0];
        testing::internal::CaptureStderr();
        const cell_outcomes outcome = outcomeof(op(&level.sp, &cell, level.quads));
        std::string text = testing::internal::GetCapturedStderr();
        top = level.sp;
        if (outcome == FINISHED) {
            EXPECT_EQ(text, "");
            // The upper slot still has the bytes of an operand that is used up; without clearing
            // it, again would release those blocks a second time.
            if (top == &slots[0]) slots[1] = pointer{};
            return 0;
        }
        EXPECT_EQ(outcome, FAILED);
        EXPECT_EQ(top, &slots[1]) << "a refusal keeps both operands";
        // Skips the first character and reads digits up to the first other one: "994 - ..." gives
        // 994. A text without a number makes stoi throw, which fails the test.
        return std::stoi(text.substr(1));
    }

    // Releases and clears both slots, so it may follow a refusal, a result, or an earlier again.
    void again() {
        dereferencepoint(&slots[0]);
        dereferencepoint(&slots[1]);
        slots[0] = slots[1] = pointer{};
    }
};

/* CATENATE */

struct JoinCase {
    const char* name;
    // Operands come from functions, so that a case starts with fresh blocks which run can take
    // over.
    pointer (*left)();
    pointer (*right)();
    // The expected cell types in order; their number is also the expected length.
    std::vector<uint32_t> types;
    // The values in the table follow the greater of the left depth and the right depth plus one.
    // The nested pair of depth 2 joined to a vector of depth 1 gives 2; the other way round, the
    // pair on the right gives 3.
    int16_t depth;
    uint32_t kinds;     // the kind flags of the result
};

pointer one() { return scalar(integer(1)); }
pointer letter() { return scalar(character('a')); }
pointer three() { return integers({1, 2, 3}); }
pointer word() { return vector({character('x'), character('y')}); }
pointer mixedpair() { return vector({integer(1), realcell(2.5)}); }
pointer nestedpair() {
    pointer p = vector({nested(integers({2, 3})), integer(4)});
    // The depth is set by hand to suit the nested cell.
    p.element.depth = 2;
    return p;
}
pointer octopair() { return vector({octonioncell({1, 2}), octonioncell({3, 0, 0, 0, 0, 0, 0, 4})}); }

TEST_F(SelectionTest, CatenateOverRanksAndKinds) {
    const JoinCase cases[] = {
        {"two scalars", one, one, {INTEGER, INTEGER}, 2, HASINTEGER},
        {"a character and an integer", letter, one, {ASCII, INTEGER}, 2, HASASCII | HASINTEGER | COMPLEXED},
        {"scalar and vector", one, three, {INTEGER, INTEGER, INTEGER, INTEGER}, 2, HASINTEGER},
        {"vector and scalar", word, letter, {ASCII, ASCII, ASCII}, 2, HASASCII},
        {"mixed and simple", mixedpair, one, {INTEGER, REAL, INTEGER}, 2, HASINTEGER | HASREAL | COMPLEXED},
        {"nested and simple", nestedpair, three, {SUBARRAY, INTEGER, INTEGER, INTEGER, INTEGER}, 2,
         HASINTEGER | STRUCTURED | ISSTRUCTURE},
        {"simple and nested", one, nestedpair, {INTEGER, SUBARRAY, INTEGER}, 3,
         HASINTEGER | STRUCTURED | ISSTRUCTURE},
        {"octonions", octopair, one, {OCTONION, OCTONION, INTEGER}, 2, HASOCTONION | HASINTEGER | COMPLEXED},
    };
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(run(catenate, c.left(), c.right()), 0);
        const pointer& result = slots[0];
        EXPECT_EQ(top, &slots[0]);
        EXPECT_EQ(result.rank, 1);
        EXPECT_EQ(shapeof(result), (std::vector<int32_t>{int32_t(c.types.size())}));
        EXPECT_EQ(typesof(result), c.types);
        EXPECT_EQ(result.element.depth, c.depth);
        // The flags must match exactly. Differing simple kinds bring COMPLEXED, as an integer
        // beside a real does, while integers beside a nested value bring STRUCTURED and
        // ISSTRUCTURE without it.
        EXPECT_EQ(result.type_details, ISVECTOR | c.kinds);
        again();
    }
}

// A shared left operand is copied, an unshared one extended in place: both
// give the same vector, and the shared one is left as it was.
TEST_F(SelectionTest, CatenateSharedAndInPlaceAgree) {
    for (bool share : {false, true}) {
        SCOPED_TRACE(share ? "shared" : "in place");
        // An integer, an octonion and a nested value: one cell that owns nothing and two that
        // point to blocks, so that both ways of joining must get the ownership right.
        pointer left = vector({integer(1), octonioncell({5, 6}), nested(integers({7}))});
        left.type_details |= COMPLEXED;
        // Without share this is a mere copy of the descriptor with no reference behind it; it must
        // then be neither used nor released after the call.
        pointer keep = left;
        if (share) holdtoo(&keep);
        ASSERT_EQ(run(catenate, left, three()), 0);
        EXPECT_EQ(typesof(slots[0]), (std::vector<uint32_t>{INTEGER, OCTONION, SUBARRAY, INTEGER, INTEGER, INTEGER}));
        EXPECT_EQ(octonionof(slots[0].data_pointer[1]).i, 6.0);
        if (share) {
            EXPECT_NE(slots[0].data_pointer, keep.data_pointer);
            // The copied cell points to the same components as the old one. A refill by reshape
            // copies them instead.
            EXPECT_EQ(blockcount(keep.data_pointer[1].Subarray.pointer), 2) << "the components, shared";
            EXPECT_EQ(keep.elements, 3u);
            EXPECT_EQ(shapeof(keep), (std::vector<int32_t>{3}));
            again();  // the result goes first: the shared value must survive it
            EXPECT_EQ(octonionof(keep.data_pointer[1]).i, 6.0);
            EXPECT_EQ(static_cast<pointer*>(keep.data_pointer[2].Subarray.pointer)->data_pointer[0].Integer.number, 7);
            dereferencepoint(&keep);
        }
        // Needed for the unshared round; in the shared one the slots are already empty.
        again();
    }
}

// Refusals leave both operands exactly as they were, the depth included.
TEST_F(SelectionTest, CatenateRefusesBeforeChangingEither) {
    struct Refusal {
        const char* name;
        pointer left, right;
        int error;
    } cases[] = {
        {"a matrix on the right", three(), value({integer(1), integer(2)}, {1, 2}), 994},
        {"a matrix on the left", value({integer(1), integer(2)}, {2, 1}), one(), 994},
        {"a handle in a mixed vector", three(), vector({integer(1), character('a')}), 994},
        {"a homogeneous vector of handles", one(), vector({integer(0)}), 991},
    };
    // The cells are turned into handles after building. In case 2 the handle stands beside an
    // integer, in case 3 it is the one cell, and the two give different errors.
    cases[2].right.data_pointer[1].head.type = HANDLE;
    cases[3].right.data_pointer[0].head.type = HANDLE;
    for (Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        // Saved before the call, so that one comparison covers both slots, with their addresses,
        // flags and depths.
        pointer before[2] = {c.left, c.right};
        ASSERT_EQ(run(catenate, c.left, c.right), c.error);
        EXPECT_EQ(std::memcmp(slots, before, sizeof before), 0);
        for (pointer& slot : slots)  // the handles are pretended: they have no stream to close
            for (uint32_t k = 0; k < slot.elements; ++k)
                if (slot.data_pointer[k].head.type == HANDLE) slot.data_pointer[k].head.type = INTEGER;
        again();
    }
}

TEST_F(SelectionTest, CatenateEmptyOperandsGiveWay) {
    // The counter must stand still: passing on the other operand is not counted as work.
    const double before = operations;
    ASSERT_EQ(run(catenate, three(), vector({})), 0);
    EXPECT_EQ(slots[0].elements, 3u);
    // A join with cells on both sides would have raised the depth to 2.
    EXPECT_EQ(slots[0].element.depth, 1);
    again();
    pointer right = three();
    // A depth that no such vector would have by itself, so it shows whether the value was passed
    // on or built anew.
    right.element.depth = 5;
    ASSERT_EQ(run(catenate, vector({}), right), 0);
    EXPECT_EQ(slots[0].element.depth, 5) << "the right value moves down unchanged";
    EXPECT_EQ(operations, before);
}

/* COMPRESS and COMPRESSLASTAXIS */

// A 3-by-2 matrix: rows of three.
pointer matrix(bool mixed) {
    std::vector<data> cells;
    for (int k = 1; k <= 6; ++k) cells.push_back(integer(k));
    // The 5 becomes a real: the middle cell of the second row.
    if (mixed) cells[4] = realcell(5);
    return value(cells, {3, 2});
}

TEST_F(SelectionTest, CompressRowsAndSlices) {
    for (bool mixed : {false, true}) {
        SCOPED_TRACE(mixed ? "mixed" : "homogeneous");
        // The selector 1 0 1 goes along the rows 1 2 3 and 4 5 6 and keeps their first and third
        // cells, giving 1 3 and 4 6.
        ASSERT_EQ(run(compress, matrix(mixed), integers({1, 0, 1})), 0);
        EXPECT_EQ(shapeof(slots[0]), (std::vector<int32_t>{2, 2}));
        EXPECT_EQ(numbersof(slots[0]), (std::vector<int32_t>{1, 3, 4, 6}));
        // In the mixed matrix the one real is dropped, so HASREAL and COMPLEXED have to go: the
        // flags are worked out from the kept cells.
        EXPECT_EQ(slots[0].type_details, ISARRAY | HASINTEGER);
        again();
        // Here the selector goes over the slices: 0 drops 1 2 3, and 3 keeps 4 5 6 once, not three
        // times.
        ASSERT_EQ(run(compresslastaxis, matrix(mixed), integers({0, 3})), 0);
        EXPECT_EQ(shapeof(slots[0]), (std::vector<int32_t>{3, 1}));
        EXPECT_EQ(typesof(slots[0]), (std::vector<uint32_t>{INTEGER, mixed ? REAL : INTEGER, INTEGER}));
        EXPECT_EQ(slots[0].type_details, ISARRAY | HASINTEGER | (mixed ? HASREAL | COMPLEXED : 0u));
        again();
        // A negative number drops like a zero, so no cell remains, while the other extent, 2,
        // stays in the shape.
        ASSERT_EQ(run(compress, matrix(mixed), integers({0, -1, 0})), 0);
        EXPECT_EQ(shapeof(slots[0]), (std::vector<int32_t>{0, 2}));
        EXPECT_EQ(slots[0].data_pointer, nullptr);
        EXPECT_TRUE(slots[0].type_details & ISEMPTY);
        again();
    }
}

TEST_F(SelectionTest, CompressFormFlagsAndNestedCells) {
    pointer source = vector({nested(integers({2, 3})), octonioncell({1, 2}), integer(4)});
    source.element.depth = 2;
    pointer keep = source;
    // Compress uses up its left operand, so a second holder keeps the cells for the next call.
    holdtoo(&keep);
    ASSERT_EQ(run(compress, source, integers({1, 0, 0})), 0);
    // One nested cell is left, and no trace of the octonion or the integer may remain in the
    // flags.
    EXPECT_EQ(slots[0].type_details, ISVECTOR | ISONEELEMENT | STRUCTURED | ISSTRUCTURE);
    EXPECT_EQ(slots[0].element.depth, 2);
    again();
    // This passes on the second holder's references, so nothing is left for the test to release by
    // itself.
    ASSERT_EQ(run(compress, keep, integers({0, 1, 1})), 0);
    EXPECT_EQ(slots[0].type_details, ISVECTOR | HASOCTONION | HASINTEGER | COMPLEXED);
    EXPECT_EQ(octonionof(slots[0].data_pointer[0]).i, 2.0);
}

// Error 31 stands for lengths that do not agree, error 4 for a selector of the wrong kind or rank.
// The matrix selector holds the right three numbers and is refused for its form alone.
TEST_F(SelectionTest, CompressRefusals) {
    struct Refusal {
        const char* name;
        pointer left, selector;
        int error;
    } cases[] = {
        {"a scalar by a vector", one(), integers({1, 0}), 31},
        {"another length", three(), integers({1, 0}), 31},
        {"an empty selector that kept its kind", three(), vector({}), 4},
        {"a real selector", three(), vector({realcell(1), realcell(0), realcell(1)}), 4},
        {"a selector matrix", three(), value({integer(1), integer(0), integer(1)}, {3, 1}), 4},
        {"a handle kept", vector({integer(1), character('a')}), integers({0, 1}), 994},
    };
    // An empty vector that still carries the integer flag, so that the flag alone does not get it
    // accepted.
    cases[2].selector.type_details |= HASINTEGER;
    cases[5].left.data_pointer[1].head.type = HANDLE;
    for (Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        pointer before[2] = {c.left, c.selector};
        ASSERT_EQ(run(compress, c.left, c.selector), c.error);
        EXPECT_EQ(std::memcmp(slots, before, sizeof before), 0);
        // The case with the handle is the one with two cells on the left. Its cell gets its real
        // type back before the release, as it has no stream to close.
        if (slots[0].elements == 2) slots[0].data_pointer[1].head.type = ASCII;
        again();
    }
}

/* Cells that own nothing */

// What a result is, byte for byte: its form and every byte of its cells.
std::string exactly(const pointer& p) {
    // The addresses of the data and shape blocks are left out, because they differ from run to
    // run.
    std::string text = std::to_string(p.rank) + " " + std::to_string(p.type_details) + " " +
                       std::to_string(p.elements) + " " + std::to_string(p.element.depth) + " :";
    for (int32_t n : shapeof(p)) text += " " + std::to_string(n);
    // Raw bytes make NaN equal to itself and tell -0.0 from 0.0, which a comparison of numbers
    // would not do. An empty result has no block to read.
    if (p.data_pointer) text.append(reinterpret_cast<const char*>(p.data_pointer), size_t(p.elements) * sizeof(data));
    return text;
}

// A value without a data block is not marked, so its mark is never looked up.
bool markedplain(const pointer& p) { return p.data_pointer && blockmark(p.data_pointer) == PLAINBLOCK; }

struct PlainCase {
    const char* name;
    operation op;
    pointer (*left)();
    pointer (*right)();
};

// The largest and smallest numbers here lie at the integer bound, where a copy through another
// type might lose digits.
pointer bounds() {
    return vector({integer(MAXLONG), integer(-MAXLONG), integer(0), integer(7), integer(-1)});
}
// Positive numbers keep, so the cells at 0, 2 and 4 remain; the 2 does not repeat its cell and the
// -3 drops it.
pointer selector5() { return integers({1, 0, 2, -3, 1}); }
pointer none5() { return integers({0, 0, -1, 0, 0}); }
pointer reals5() {
    return vector({realcell(std::numeric_limits<double>::quiet_NaN()), realcell(-0.0), realcell(1e308),
                   realcell(std::numeric_limits<double>::infinity()), realcell(2.5)});
}
pointer letters5() { return vector({character('a'), character('b'), character('c'), character('d'), character('e')}); }
pointer complex2() { return vector({complexcell(1, 2), complexcell(-3, 0.5)}); }
pointer selector2() { return integers({0, 1}); }
pointer single() { return vector({integer(9)}); }
pointer half() { return scalar(realcell(-0.5)); }
// Serves as a selector for compress and as a right operand for catenate.
pointer keepone() { return vector({integer(1)}); }
pointer rows() { return integerarray({1, 2, 3, 4, 5, 6}, {3, 2}); }
pointer rowselector() { return integers({1, 0, 1}); }
pointer sliceselector() { return integers({0, 1}); }

// The fast copies of a block marked plain against the copies that take
// references, on the same operands: the same results to the byte, and the
// result marked plain exactly when both operands were.
TEST_F(SelectionTest, PlainCellsAreCopiedAsTheGeneralCopyDoes) {
    const PlainCase cases[] = {
        {"compress at the integer bound", compress, bounds, selector5},
        {"compress keeping nothing", compress, bounds, none5},
        {"compress of reals, NaN included", compress, reals5, selector5},
        {"compress of characters", compress, letters5, selector5},
        {"compress of complex numbers", compress, complex2, selector2},
        {"compress of one element", compress, single, keepone},
        {"compress of rows", compress, rows, rowselector},
        {"compress of slices", compresslastaxis, rows, sliceselector},
        {"catenate two vectors", catenate, bounds, reals5},
        {"catenate a scalar and a vector", catenate, one, letters5},
        {"catenate a vector and a scalar", catenate, complex2, one},
        {"catenate one element each", catenate, single, keepone},
        // Two scalars both marked take the short way of a pair.
        {"catenate two scalars", catenate, one, half},
        {"catenate a character and a number", catenate, letter, one},
    };
    for (const PlainCase& c : cases) {
        for (bool shared : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (shared ? ", left shared" : ", left unshared"));
            std::string answers[4];
            // Bit 0 marks the left block and bit 1 the right one. Round 0 marks neither and gives
            // the answer the other three are held to.
            for (int marks = 0; marks < 4; ++marks) {
                pointer left = c.left(), right = c.right();
                if (marks & 1) markplain(left.data_pointer);
                if (marks & 2) markplain(right.data_pointer);
                pointer keep = left;
                if (shared) holdtoo(&keep);
                ASSERT_EQ(run(c.op, left, right), 0);
                answers[marks] = exactly(slots[0]);
                // Catenate puts cells of both operands into the result, so both must be marked.
                // For compress the left mark decides, since no cell of the selector gets into the
                // result.
                const bool bothplain = c.op == catenate ? marks == 3 : (marks & 1) != 0;
                // A selection that keeps nothing has no block that could carry a mark.
                if (slots[0].data_pointer) {
                    EXPECT_EQ(markedplain(slots[0]), bothplain) << marks;
                }
                again();
                if (shared) dereferencepoint(&keep);
            }
            for (int marks = 1; marks < 4; ++marks) EXPECT_EQ(answers[marks], answers[0]) << marks;
        }
    }
}

// A named cell joined to plain cells makes the result unplain, so that its
// last release gives the name back (TearDown counts the blocks).
TEST_F(SelectionTest, ANamedCellMakesTheJoinUnplain) {
    // The name is tried on either side, because the result takes its mark from both operands.
    for (bool namedleft : {false, true}) {
        pointer named = scalar(integer(5));
        // Four bytes are just enough for the three characters and the closing zero.
        char* name = static_cast<char*>(getblock(4));
        std::strcpy(name, "#NM");
        named.data_pointer->Integer.name_pointer = name;
        named.data_pointer->head.subdetail = NAMED;
        pointer plain = bounds();
        markplain(plain.data_pointer);
        // The cell now owns a name, so its block must not count as plain, while the other
        // operand's does.
        markplain(named.data_pointer, false);
        ASSERT_EQ(namedleft ? run(catenate, named, plain) : run(catenate, plain, named), 0);
        EXPECT_FALSE(markedplain(slots[0]));
        again();
    }
}

/* DEAL */

void setorigin(int32_t origin) { quads[0][QUADIO].data_pointer->Integer.number = origin; }

TEST_F(SelectionTest, DealIsDistinctInRangeAndProbable) {
    for (int32_t origin : {0, 1}) {
        SCOPED_TRACE(origin);
        setorigin(origin);
        // The draw is random, so one good result proves little; the trials are repeated for both
        // origins.
        for (int trial = 0; trial < 200; ++trial) {
            ASSERT_EQ(run(deal, scalar(integer(12)), scalar(integer(12))), 0);
            const std::vector<int32_t> drawn = numbersof(slots[0]);
            // Twelve different values between origin and origin + 11 must be all the values of the
            // range, so the result is a permutation.
            EXPECT_EQ(std::set<int32_t>(drawn.begin(), drawn.end()).size(), 12u);
            EXPECT_EQ(*std::min_element(drawn.begin(), drawn.end()), origin);
            EXPECT_EQ(*std::max_element(drawn.begin(), drawn.end()), origin + 11);
            EXPECT_EQ(slots[0].type_details, ISVECTOR | HASINTEGER | ISPROBABLE);
            again();
        }
    }
    setorigin(1);
    // A count may also be a vector of one element. The flag is set by hand, and the result is then
    // a one-element vector as well.
    pointer onecount = integers({1});
    onecount.type_details |= ISONEELEMENT;
    ASSERT_EQ(run(deal, scalar(integer(5)), onecount), 0);
    EXPECT_EQ(slots[0].type_details, ISVECTOR | ISONEELEMENT | HASINTEGER | ISPROBABLE);
    again();
    ASSERT_EQ(run(deal, scalar(integer(5)), scalar(integer(0))), 0);
    // Dealing nothing gives an empty vector without HASINTEGER, which is still marked ISPROBABLE.
    EXPECT_EQ(slots[0].type_details, ISVECTOR | ISEMPTY | ISPROBABLE);
    EXPECT_EQ(shapeof(slots[0]), (std::vector<int32_t>{0}));
    EXPECT_EQ(slots[0].element.depth, 1);
}

// A deal of few values from a large range keeps the drawn ones in a table
// of their own, not in a map of the whole range.
TEST_F(SelectionTest, SparseDealsAreDistinctInRange) {
    setorigin(1);
    // The cases go from 3 values out of about a thousand million, where a map of the range would
    // be huge, to 100 out of 100, where the whole range is drawn.
    struct sparse {
        int32_t range, count;
    } cases[] = {{1073741823, 3}, {1 << 20, 8192}, {1000, 15}, {100, 100}};
    for (const sparse& c : cases) {
        SCOPED_TRACE(c.range);
        ASSERT_EQ(run(deal, scalar(integer(c.range)), scalar(integer(c.count))), 0);
        const std::vector<int32_t> drawn = numbersof(slots[0]);
        // A value drawn twice would make the set smaller than the count.
        EXPECT_EQ(std::set<int32_t>(drawn.begin(), drawn.end()).size(), size_t(c.count));
        EXPECT_GE(*std::min_element(drawn.begin(), drawn.end()), 1);
        EXPECT_LE(*std::max_element(drawn.begin(), drawn.end()), c.range);
        again();
    }
}

TEST_F(SelectionTest, DealRefusalsLeaveTheOperandsInTheirOrder) {
    struct Refusal {
        pointer range, count;
        int error;
    } cases[] = {
        {scalar(integer(3)), scalar(integer(4)), 43},
        {scalar(realcell(2e9)), scalar(integer(1)), 144},
        {scalar(complexcell(5, 0)), scalar(integer(1)), 144},
        {scalar(realcell(-2)), scalar(integer(1)), 42},
        {integers({5, 6}), scalar(integer(1)), 42},
    };
    // More values than the range holds give 43. The real 2e9 and the complex 5 give 144, although
    // both are whole numbers. A negative range and a range of two elements give 42.
    for (Refusal& c : cases) {
        SCOPED_TRACE(c.error);
        // In slot order, range below and count on top, so an operation that swapped them to work
        // and did not swap them back would be found.
        pointer before[2] = {c.range, c.count};
        ASSERT_EQ(run(deal, c.range, c.count), c.error);
        EXPECT_EQ(std::memcmp(slots, before, sizeof before), 0) << "the count on top, the range below";
        again();
    }
}

}  // namespace
