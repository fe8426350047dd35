// reshape_test.cpp: RESHAPE on hand-built descriptors, as the machine and the
// compiler call it.
#include <cmath>
#include <csignal>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/operationtable.h"
#include "report/exception.h"
#include "storage/references.h"
#include "values.h"

namespace {

using namespace testvalues;

// Tests drive reshape through run, which hands over two descriptors the test has built: after a
// success the result is in left and right has been cleared, after a refusal both operands are
// still there. A test with several calls puts again between them, so that the next run does not
// overwrite blocks still held. A reference the test takes for itself, as for a variable, has to be
// given back by the test before TearDown compares the block counts.
class ReshapeTest : public ::testing::Test {
protected:
    pointer left{}, right{}, cell{};
    // A negative value stands for no count to compare with: TearDown then skips its check.
    long blocksbefore = 0;

    void SetUp() override {
        // The cell is made before the blocks are counted, so anything it might allocate belongs to
        // the baseline and does not show up as a leak.
        cell = instruction(155);
        blocksbefore = liveblocks();
    }
    void TearDown() override {
        // Releasing a cleared descriptor does nothing harmful, which lets a test end with again or
        // without it.
        dereferencepoint(&left);
        dereferencepoint(&right);
        if (blocksbefore >= 0) {
            EXPECT_EQ(liveblocks(), blocksbefore);
        }
    }

    // Reshapes data by shape; returns the message of the error, or "".
    std::string run(pointer data, pointer shape) {
        // The descriptors are copied, but their references pass to the fixture. A caller that
        // still needs the blocks afterwards must have taken a reference of its own before the
        // call.
        left = data;
        right = shape;
        testing::internal::CaptureStderr();
        // An error is told by the returned value, its text goes to stderr; the capture has to
        // begin before the call to catch it.
        const bool failed = reshape(&left, &right, &cell) == refusal::reported;
        std::string text = testing::internal::GetCapturedStderr();
        if (!failed) {
            EXPECT_EQ(text, "");
            EXPECT_EQ(right.data_pointer, nullptr) << "the shape is consumed";
            // The other fields of the consumed shape may still be filled in, so the whole
            // descriptor is cleared.
            right = pointer{};
            return "";
        }
        EXPECT_EQ(failed, 1);
        // Skips the first character and stops before the next newline. With "?abc\n" the newline
        // is at 4, so substr(1, 3) gives "abc". The search starts at 1, so a newline in first
        // place is passed over too.
        return text.substr(1, text.find('\n', 1) - 1);
    }

    // Both descriptors are cleared after the release, because TearDown releases them once more.
    void again() {
        dereferencepoint(&left);
        dereferencepoint(&right);
        left = right = pointer{};
    }
};

TEST_F(ReshapeTest, RefillTruncationAndForm) {
    // A scalar shape counts as a vector of one extent: 7 cells are filled from 3, the source
    // starting over at cells 3 and 6.
    ASSERT_EQ(run(integers({1, 2, 3}), scalar(integer(7))), "");
    EXPECT_EQ(numbersof(left), (std::vector<int32_t>{1, 2, 3, 1, 2, 3, 1}));
    EXPECT_EQ(left.rank, 1);
    EXPECT_EQ(shapeof(left), (std::vector<int32_t>{7}));
    EXPECT_EQ(left.type_details, ISVECTOR | HASINTEGER);
    // This field holds one less than the element count: 6 for seven cells.
    EXPECT_EQ(left.Named_Union.Processor_Domain[1], 6u);
    again();

    ASSERT_EQ(run(integers({1, 2, 3, 4, 5}), integers({2})), "");
    EXPECT_EQ(numbersof(left), (std::vector<int32_t>{1, 2}));
    // The mask with IS leaves the form bits alone, so the kind flags do not matter here.
    EXPECT_EQ(left.type_details & IS, ISVECTOR);
    again();

    ASSERT_EQ(run(integers({1, 2, 3, 4, 5}), integers({1, 1})), "");
    EXPECT_EQ(left.rank, 2);
    // The count is 1 * 1 = 1, so the rank stays 2 while the form also says that there is one
    // element.
    EXPECT_EQ(left.type_details & IS, ISARRAY | ISONEELEMENT);
    again();

    // A scalar becomes a vector; a long refill crosses many passes.
    ASSERT_EQ(run(scalar(integer(7)), integers({3})), "");
    EXPECT_EQ(numbersof(left), (std::vector<int32_t>{7, 7, 7}));
    EXPECT_EQ(left.element.depth, 1);
    again();
    ASSERT_EQ(run(integers({1, 2, 3}), integers({1000})), "");
    // Cell k repeats cell k % 3 of the source, so the last one, 999, is 1 again. ASSERT stops at
    // the first wrong cell instead of reporting hundreds.
    for (uint32_t k = 0; k < 1000; ++k) ASSERT_EQ(left.data_pointer[k].Integer.number, int32_t(k % 3 + 1));
}

TEST_F(ReshapeTest, MatrixAndRankThree) {
    // The first number is the row length.
    ASSERT_EQ(run(integers({1, 2, 3, 4, 5, 6}), integers({2, 3})), "");
    EXPECT_EQ(left.rank, 2);
    EXPECT_EQ(shapeof(left), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(left.type_details, ISARRAY | HASINTEGER);
    again();

    ASSERT_EQ(run(integers({1, 2, 3, 4, 5}), integers({2, 3, 4})), "");
    EXPECT_EQ(left.rank, 3);
    EXPECT_EQ(left.elements, 24u);
    // 2 * 3 * 4 = 24 cells come from five: the last takes source cell 23 % 5 = 3, which holds 4.
    EXPECT_EQ(left.data_pointer[23].Integer.number, 23 % 5 + 1);
}

TEST_F(ReshapeTest, ASameCountKeepsTheSharedDataBlock) {
    pointer variable = integers({1, 2, 3, 4, 5, 6});
    // Two descriptors on one block, as when a variable's value is pushed on the stack: pushed is
    // given to reshape, variable stays with the test.
    pointer pushed = variable;
    referencepoint(&pushed);
    ASSERT_EQ(run(pushed, integers({3, 2})), "");
    // 3 * 2 equals the six cells present, so nothing is copied and the count of 2 stands for
    // variable and left.
    EXPECT_EQ(left.data_pointer, variable.data_pointer);
    EXPECT_EQ(blockcount(variable.data_pointer), 2);
    // The new extents must go to a shape block of the result's own; written into the old one, they
    // would change the variable as well.
    EXPECT_EQ(shapeof(variable), (std::vector<int32_t>{6}));
    again();
    dereferencepoint(&variable);
}

TEST_F(ReshapeTest, ASharedBlockIsCopiedAndLeftAlone) {
    pointer variable = integers({1, 2, 3});
    // A count of 2 shortens and 5 lengthens; either would spoil the variable if it were done in
    // the shared block.
    for (int32_t count : {2, 5}) {
        pointer pushed = variable;
        referencepoint(&pushed);
        ASSERT_EQ(run(pushed, scalar(integer(count))), "");
        EXPECT_NE(left.data_pointer, variable.data_pointer);
        // The reference that pushed held must be given back once the cells are copied, which
        // leaves the variable as the one holder.
        EXPECT_EQ(blockcount(variable.data_pointer), 1);
        EXPECT_EQ(numbersof(variable), (std::vector<int32_t>{1, 2, 3}));
        EXPECT_EQ(left.elements, uint32_t(count));
        // For 2 the last cell is 1 % 3 + 1 = 2, for 5 it is 4 % 3 + 1 = 2.
        EXPECT_EQ(left.data_pointer[count - 1].Integer.number, (count - 1) % 3 + 1);
        again();
    }
    dereferencepoint(&variable);
}

TEST_F(ReshapeTest, EmptyResults) {
    ASSERT_EQ(run(integers({1, 2}), integers({0, 3})), "");
    // An empty result keeps its rank and both extents, although 0 * 3 leaves no cells.
    EXPECT_EQ(left.rank, 2);
    EXPECT_EQ(shapeof(left), (std::vector<int32_t>{0, 3}));
    // The kind flag of the source goes with its cells: HASINTEGER must not remain.
    EXPECT_EQ(left.type_details, ISEMPTY | ISARRAY);
    EXPECT_EQ(left.elements, 0u);
    EXPECT_EQ(left.data_pointer, nullptr);
    EXPECT_EQ(left.element.depth, 1);
    again();

    ASSERT_EQ(run(integers({1, 2}), scalar(integer(0))), "");
    EXPECT_EQ(left.type_details, ISEMPTY | ISVECTOR);
    again();
    // Nothing can be made from nothing as long as no cell is asked for; a shape of 2 for the same
    // empty value is refused with error 11.
    ASSERT_EQ(run(integers({}), integers({0})), "");
    EXPECT_EQ(left.type_details, ISEMPTY | ISVECTOR);
    again();
    // Zero extents make the count 0 whatever the other extents are.
    ASSERT_EQ(run(integers({1}), integers({0, 65536, 65536})), "");
    // 65536 * 65536 is 2^32 and is refused as too big when it stands alone, so the zero has to
    // decide before that limit does.
    EXPECT_EQ(left.elements, 0u);
}

TEST_F(ReshapeTest, ShapeElementsThatCount) {
    ASSERT_EQ(run(integers({1, 2, 3, 4, 5, 6}), vector({realcell(2.0), realcell(3.0)})), "");
    EXPECT_EQ(shapeof(left), (std::vector<int32_t>{2, 3}));
    // The extents are stored as integers even where the shape was given in reals.
    EXPECT_EQ(left.shape_pointer[0].head.type, INTEGER);
    again();
    // Numbers of the wider kinds count when their imaginary parts are zero: 3, 1 and 2 ask for six
    // cells. The octonion's component block has to be released when its cell turns into an
    // integer, or the block count would be off.
    ASSERT_EQ(run(integers({1, 2, 3}), vector({complexcell(3, 0), quaternioncell(1, 0, 0, 0), octonioncell({2})})), "");
    EXPECT_EQ(shapeof(left), (std::vector<int32_t>{3, 1, 2}));
    again();

    // A shape shared with a variable is converted in a copy of its own.
    pointer variable = vector({realcell(2.0), realcell(2.0)});
    pointer pushed = variable;
    referencepoint(&pushed);
    ASSERT_EQ(run(integers({1}), pushed), "");
    EXPECT_EQ(shapeof(left), (std::vector<int32_t>{2, 2}));
    // Converting in place would have turned the variable's reals into integers.
    EXPECT_EQ(variable.data_pointer[0].head.type, REAL);
    EXPECT_EQ(blockcount(variable.data_pointer), 1);
    dereferencepoint(&variable);
}

// The table also fixes which error wins. With 2.5, 'x' and -1 in one shape the character is
// reported, though the fraction comes first. The extents -2 and -3 have the positive product 6,
// and the quaternion's imaginary parts 1 and -1 add up to 0, so a test of the product or of the
// sum would let them pass.
TEST_F(ReshapeTest, RefusalsLeaveBothDescriptorsAsTheyWere) {
    // Functions build the operands when a case has its turn, since run takes them over and again
    // releases them.
    struct refusal {
        pointer (*argument)();
        pointer (*shape)();
        const char* message;
    } refusals[] = {
        {[] { return integers({1, 2}); }, [] { return value({integer(1), integer(2)}, {1, 2}); },
         "10 - right argument to reshape must be of rank 0 or 1."},
        {[] { return integers({1, 2}); }, [] { return vector({nested(integers({2}))}); },
         "1101 - Reshape can not make structured shapes. They do not exist."},
        {[] { return integers({1, 2}); }, [] { return vector({realcell(2.5), character('x'), integer(-1)}); },
         "1102 - Reshape can not make spaces in the form of characters!"},
        {[] { return integers({1, 2}); }, [] { return vector({realcell(2.5), realcell(3.0)}); },
         "113 - right argument to reshape must contain only zero or positive integers."},
        {[] { return integers({1, 2}); }, [] { return integers({-2, -3}); },
         "113 - right argument to reshape must contain only zero or positive integers."},
        {[] { return integers({1, 2}); }, [] { return vector({quaternioncell(2, 1, -1, 0)}); },
         "113 - right argument to reshape must contain only zero or positive integers."},
        {[] { return integers({1, 2}); }, [] { return vector({realcell(NAN)}); },
         "113 - right argument to reshape must contain only zero or positive integers."},
        {[] { return integers({}); }, [] { return integers({2}); }, "11 - can't reshape something from nothing."},
        {[] { return integers({1, 2}); }, [] { return integers({65536, 65536}); },
         "1100 - A shape of an object can not be so big. Please use smaller spaces."},
        {[] { return integers({1, 2}); }, [] { return integers({2147483647, 2}); },
         "1100 - A shape of an object can not be so big. Please use smaller spaces."},
    };
    // Two cases probe the size limit: 65536 * 65536 is 2^32, which would wrap to 0 in 32 bits, and
    // 2147483647 * 2 = 4294967294 still fits an unsigned 32-bit number but is refused all the
    // same.
    for (const refusal& r : refusals) {
        pointer argument = r.argument(), shape = r.shape();
        // The descriptor holds just the address of the cells, so their contents are saved apart to
        // find a change made in place.
        std::vector<data> cells(argument.data_pointer, argument.data_pointer + argument.elements);
        EXPECT_EQ(run(argument, shape), r.message);
        // Comparing all bytes of the descriptor covers the block addresses, rank, flags, count and
        // depth at once.
        EXPECT_EQ(std::memcmp(&left, &argument, sizeof(pointer)), 0) << r.message;
        EXPECT_EQ(std::memcmp(&right, &shape, sizeof(pointer)), 0) << r.message;
        for (uint32_t k = 0; k < argument.elements; ++k) {
            EXPECT_EQ(std::memcmp(left.data_pointer + k, &cells[k], sizeof(data)), 0) << r.message;
        }
        again();
    }
}

TEST_F(ReshapeTest, CellsThatCannotBeCopied) {
    data handle{};
    handle.File.type = HANDLE;
    handle.File.subtype = _BINARY_;
    // Three cells would need further copies of the handle. Data made of handles alone is refused
    // with 991, a handle among other kinds with 994 further down.
    ASSERT_EQ(run(scalar(handle), integers({3})), "991 - an impossible case occured -- something is not as it should be.");
    EXPECT_EQ(left.rank, 0);
    EXPECT_EQ(left.elements, 1u);
    again();

    // Mixed data copied out of a shared block.
    pointer variable = vector({integer(1), handle});
    pointer pushed = variable;
    referencepoint(&pushed);
    EXPECT_EQ(run(pushed, integers({1})), "");  // the first cell alone is copied
    again();
    pushed = variable;
    referencepoint(&pushed);
    // Four cells from two need the second cell as well, and that is the handle.
    EXPECT_EQ(run(pushed, integers({2, 2})), "994 - implementation restriction.");
    again();
    dereferencepoint(&variable);

    // A function value has no cells to reshape.
    pointer function{};
    function.rank = FUNCTION;
    function.type_details = ISFUNCTION;
    function.elements = 3;
    function.data_pointer = static_cast<data*>(getblock(4 * sizeof(data)));
    EXPECT_EQ(run(function, integers({2})), "994 - implementation restriction.");
    EXPECT_EQ(std::memcmp(&left, &function, sizeof(pointer)), 0);
    // The refusal left the block with left, so the test frees it by hand and clears left; again
    // then has just the shape to release.
    releaseblock(function.data_pointer);
    left = pointer{};
    again();
}

TEST_F(ReshapeTest, AnEmptyShapeKeepsTheValueWithABlockOfItsOwn) {
    pointer variable = integers({4, 5, 6});
    pointer pushed = variable;
    referencepoint(&pushed);
    pointer empty = integers({});
    ASSERT_EQ(run(pushed, empty), "");
    // A shape of the same count would have kept the shared block; an empty shape gives the result
    // a copy instead, with rank and cells unchanged.
    EXPECT_NE(left.data_pointer, variable.data_pointer);
    EXPECT_EQ(blockcount(left.data_pointer), 1);
    EXPECT_EQ(blockcount(variable.data_pointer), 1);
    EXPECT_EQ(numbersof(left), (std::vector<int32_t>{4, 5, 6}));
    EXPECT_EQ(left.rank, 1);
    again();
    dereferencepoint(&variable);

    pointer function{};
    function.rank = FUNCTION;
    function.type_details = ISFUNCTION;
    pointer before = function;
    // A function value passes an empty shape untouched, while a shape of 2 is refused.
    ASSERT_EQ(run(function, integers({})), "");
    EXPECT_EQ(std::memcmp(&left, &before, sizeof(pointer)), 0);
    // The function owns no blocks here, so clearing the descriptor is enough.
    left = pointer{};
}

TEST_F(ReshapeTest, NestedAndMixedData) {
    // Shortening keeps the depth, COMPLEXED and every kind.
    pointer mixed = vector({integer(1), integer(2), realcell(2.5), nested(integers({1, 2}))});
    // The depth is set by hand to suit the nested cell.
    mixed.element.depth = 2;
    ASSERT_EQ(run(mixed, integers({2})), "");
    EXPECT_EQ(left.element.depth, 2);
    // The two cells kept are plain integers, yet the flags still name what the source held:
    // shortening does not work them out again.
    EXPECT_EQ(left.type_details & (COMPLEXED | HASINTEGER | HASREAL | STRUCTURED),
              COMPLEXED | HASINTEGER | HASREAL | STRUCTURED);
    again();

    // Lengthening a nested array references the nested values.
    pointer inner = integers({7, 8});
    data* innerblock = inner.data_pointer;
    pointer outer = vector({nested(inner), integer(3)});
    // The address of the nested descriptor is noted now, because run takes outer over.
    pointer* box = static_cast<pointer*>(outer.data_pointer[0].Subarray.pointer);
    ASSERT_EQ(run(outer, integers({5})), "");
    EXPECT_EQ(left.data_pointer[2].Subarray.pointer, box);
    EXPECT_EQ(left.data_pointer[4].Subarray.pointer, box);
    // Cells 0, 2 and 4 repeat the nested cell, which makes three holders. The block below counts
    // them too, so inner's data also stands at 3.
    EXPECT_EQ(blockcount(box), 3);
    EXPECT_EQ(blockcount(innerblock), 3);
    EXPECT_EQ(left.data_pointer[3].Integer.number, 3);
}

TEST_F(ReshapeTest, LengthenedOctonionsGetTheirOwnComponents) {
    pointer octonions = vector({octonioncell({1}), octonioncell({2})});
    ASSERT_EQ(run(octonions, integers({5})), "");
    for (uint32_t k = 0; k < 5; ++k) {
        const data& cell = left.data_pointer[k];
        EXPECT_EQ(static_cast<const octonion*>(cell.Subarray.pointer)->real, k % 2 + 1.0);
        // Compares each pair of cells once. Unlike nested values, repeated octonions may not share
        // one component block.
        for (uint32_t m = 0; m < k; ++m) EXPECT_NE(cell.Subarray.pointer, left.data_pointer[m].Subarray.pointer);
    }
    again();
    // Shortening releases the dropped octonions (counted in debug builds).
    ASSERT_EQ(run(vector({octonioncell({1}), octonioncell({2}), octonioncell({3})}), integers({1})), "");
    EXPECT_EQ(static_cast<const octonion*>(left.data_pointer[0].Subarray.pointer)->real, 1.0);
}

TEST_F(ReshapeTest, NamedCellsShareTheirNameByReference) {
    data named = realcell(3.14);
    named.Real.subdetail = NAMED;
    named.Real.name_pointer = stringdup("PI");
    char* name = named.Real.name_pointer;
    ASSERT_EQ(run(vector({named, realcell(1)}), integers({5})), "");
    // Cells 0, 2 and 4 of the five come from the named cell, hence three references to one name.
    EXPECT_EQ(blockcount(name), 3);
    EXPECT_EQ(left.data_pointer[4].Real.name_pointer, name);
    again();  // the last release of each block gives back its cells' names
}

// A lengthening fill is a safe point between its passes: a pending interrupt
// leaves the value with the cells it had, owning nothing more, whether its
// block was its own (resized) or shared (copied).
TEST_F(ReshapeTest, AnInterruptBreaksOffALongFill) {
    pointer inner = integers({7, 8});
    pointer outer = vector({nested(inner), integer(3)});
    pointer* box = static_cast<pointer*>(outer.data_pointer[0].Subarray.pointer);
    pointer pushed = outer;
    referencepoint(&pushed);
    // The first value has a block of its own with three cells, the second shares outer's block of
    // two.
    for (pointer data : {integers({1, 2, 3}), pushed}) {
        const uint32_t old = data.elements;
        left = data;
        right = scalar(integer(1000));
        // The interrupt is set before the call, so it is already waiting at the first safe point.
        // A thousand cells from two or three take more than one pass, so there is such a point.
        interrupt_pending = SIGINT;
        testing::internal::CaptureStdout();
        // The interrupt leaves by an exception and not by a returned refusal, so run, which
        // expects a return, is not used.
        EXPECT_THROW((void)reshape(&left, &right, &cell), ErrorJump);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("** User interrupt. **"), std::string::npos);
        A_Problem = 0;
        EXPECT_EQ(left.elements, old);
        EXPECT_EQ(shapeof(left), (std::vector<int32_t>{int32_t(old)}));
        EXPECT_EQ(right.elements, 1u) << "the shape is not consumed";
        again();
    }
    // The broken-off copy had already taken references to the nested value; a count of 1 shows
    // that all were given back.
    EXPECT_EQ(blockcount(box), 1);
    EXPECT_EQ(blockcount(outer.data_pointer), 1);
    dereferencepoint(&outer);
}

// Each level of ((..((1 2)[6])[6]..)[6]) holds the level below in all its
// six cells: the walks go down once, for the holders of every cell at once,
// not once for each of the 6^depth ways down (which never ends at depth 40).
// The counts are exact; where they would pass the largest int32 the blocks
// are kept for good.
pointer repeatedlyreshaped(int depth, data** innermost) {
    // Starts from one vector and wraps it depth times. Each round nests the last level in a
    // one-cell vector and reshapes that to six cells, so the innermost block counts 6 holders
    // after one round and 36 after two.
    pointer level = integers({1, 2});
    *innermost = level.data_pointer;
    pointer cell = instruction(155);
    for (int d = 0; d < depth; ++d) {
        pointer outer = vector({nested(level)});
        // The innermost vector has depth 1, so round 0 makes depth 2.
        outer.element.depth = d + 2;
        pointer shape = scalar(integer(6));
        EXPECT_EQ(reshape(&outer, &shape, &cell), refusal::none);
        // The references move up with the value: the old level now belongs to outer's cells and
        // must not be released here.
        level = outer;
    }
    return level;
}

TEST_F(ReshapeTest, ALevelHeldByEveryCellOfTheLevelAboveIsWalkedOnce) {
    data* innermost = nullptr;
    left = repeatedlyreshaped(9, &innermost);
    EXPECT_EQ(blockcount(innermost), 10077696);  // 6^9
    pointer copy = left;
    referencepoint(&copy);
    // One more holder at the top doubles the count at the bottom, since the bottom counts the ways
    // down to it.
    EXPECT_EQ(blockcount(innermost), 2 * 10077696);
    dereferencepoint(&copy);
    EXPECT_EQ(blockcount(innermost), 10077696);
}

// Outside the fixture, because blocks kept for good would make its comparison of block counts
// fail.
TEST(ReshapeCounts, HoldersPastTheLargestCountKeepTheirBlocksForGood) {
    data* innermost = nullptr;
    pointer value = repeatedlyreshaped(40, &innermost);
    // 6^11 = 362797056 still fits an int32, 6^12 = 2176782336 does not, so the count gives out
    // long before level 40; -1 marks a block that is kept.
    EXPECT_EQ(blockcount(innermost), -1);
    EXPECT_EQ(blockcount(value.data_pointer), 1);
    dereferencepoint(&value);
}

TEST_F(ReshapeTest, TheCompilersCall) {
    // (1 2 3 4 5 6)[3 2]: the constant's rank and shape are the numbers, and
    // the shape operand shares their block, with references enough.
    pointer constant = integers({1, 2, 3, 4, 5, 6});
    // The shape block that integers made is replaced by numbers, so it has to be released first.
    releaseblock(constant.shape_pointer);
    data* numbers = static_cast<data*>(getblock(2 * sizeof(data)));
    numbers[0] = integer(3);
    numbers[1] = integer(2);
    constant.rank = 2;
    constant.shape_pointer = numbers;
    // The new block starts with one reference, which is the constant's; this adds the one the
    // shape operand will give up.
    holdblock(numbers);
    pointer shape{};
    shape.rank = 1;
    shape.elements = 2;
    shape.type_details = HASINTEGER;
    shape.data_pointer = numbers;
    ASSERT_EQ(run(constant, shape), "");
    EXPECT_EQ(left.shape_pointer, numbers);
    // The result keeps the block as its shape, and the second reference went with the consumed
    // operand.
    EXPECT_EQ(blockcount(numbers), 1);
    EXPECT_EQ(shapeof(left), (std::vector<int32_t>{3, 2}));
    EXPECT_EQ(left.type_details, ISARRAY | HASINTEGER);
}

}  // namespace
