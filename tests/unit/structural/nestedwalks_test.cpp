// nestedwalks_test.cpp: the walks behind ENLIST and MATCH on hand-built values.
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pthread.h>

#include "report/exception.h"
#include "storage/references.h"
#include "structural/nestedwalks.h"
#include "values.h"

namespace {

using namespace testvalues;

// NaN is unequal even to itself, and the difference of two equal infinities is NaN, so neither ==
// nor a subtraction alone can settle whether two reals are the same.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// The values a test made, released at its end; every block must be given back.
class RecursivesTest : public ::testing::Test {
protected:
    std::deque<pointer> made;  // keeps the addresses it hands out
    long blocksbefore = 0;

    void SetUp() override { blocksbefore = liveblocks(); }
    void TearDown() override {
        for (pointer& p : made) dereferencepoint(&p);
        // A negative count turns the leak check off.
        if (blocksbefore >= 0) {
            EXPECT_EQ(liveblocks(), blocksbefore);
        }
    }

    // Takes over the value's reference, so the caller must not release it. The address stays good
    // for the whole test because push_back on a deque does not move the elements already there; a
    // table can therefore hold many of them.
    pointer* keep(pointer p) {
        made.push_back(p);
        return &made.back();
    }
    pointer* vec(const std::vector<data>& cells) { return keep(vector(cells)); }
};

// Braced numbers choose this overload and braced cells the next one, so in({in({2, 3}),
// integer(4)}) builds a nested value inside another.
data in(std::initializer_list<int32_t> numbers) { return nested(integers(numbers)); }
data in(const std::vector<data>& cells) { return nested(vector(cells)); }

// A position is worth two points, one for equal type and one for equal value; the integer 1
// against the real 1.0 earns neither. Two nested cells are scored by their contents: 1 (2 3)
// against 1 (2 4) has three positions, six points, and loses one for 3 against 4. Nested against
// simple costs the position plus the nested contents: 1 (2 3) against 1 5 gives 2 + 2 + 4 = 8,
// with 2 matching. A position missing on one side costs two points whatever stands on the other.
TEST_F(RecursivesTest, MatchScoresThePositionsOfTheLongerArgument) {
    struct row {
        pointer *left, *right;
        matchstruct expected;
    } rows[] = {
        {vec({integer(1), integer(2), integer(3)}), vec({integer(1), integer(2)}), {6, 4}},
        {keep(scalar(integer(1))), keep(scalar(realcell(1.0))), {2, 0}},
        {vec({integer(1), in({2, 3})}), vec({integer(1), in({2, 3})}), {6, 6}},
        {vec({integer(1), in({2, 3})}), vec({integer(1), in({2, 4})}), {6, 5}},
        {vec({integer(1), in({2, 3})}), vec({integer(1), in({2, 3, 4})}), {8, 6}},
        {vec({integer(1), in({2, 3})}), vec({integer(1), integer(5)}), {8, 2}},
        {vec({integer(1), in({in({2, 3}), integer(4)})}), vec({integer(1), in({2, 4})}), {10, 4}},
        {vec({integer(1)}), vec({integer(1), in({2, 3, 4})}), {4, 2}},
        {vec({integer(1), in({})}), vec({integer(1), in({})}), {2, 2}},
        {vec({}), vec({}), {0, 0}},
        {vec({}), vec({integer(1), integer(2)}), {4, 0}},
        {vec({character('a'), character('b')}), vec({character('a'), character('c')}), {4, 3}},
        {vec({integer(1), integer(2), integer(3)}), vec({integer(1), integer(2), integer(4)}), {6, 5}},
    };
    for (const row& r : rows) {
        const matchstruct score = match(r.left, r.right);
        EXPECT_EQ(score.elements, r.expected.elements);
        EXPECT_EQ(score.matching, r.expected.matching);
    }
}

TEST(Recursives, RealsAreTheSameExactlyOrWhenBothAreNaN) {
    struct row {
        double a, b;
        bool same;
    } rows[] = {
        {0.0, -0.0, true}, {NaN, NaN, true}, {Inf, Inf, true}, {-Inf, -Inf, true},
        {NaN, 1.5, false}, {1.5, NaN, false}, {Inf, 1e308, false}, {1.5, 2.5, false},
        {Inf, -Inf, false}, {-Inf, Inf, false},  // opposite infinities: never the same
    };
    for (const row& r : rows) EXPECT_EQ(samereal(r.a, r.b), r.same) << r.a << " " << r.b;
}

// The answer is 1 or 0, with no partial score. Lengths and types must agree, so 2 and 2.0 differ,
// but the subtype is ignored: a _BOOLEAN_ 1 equals a plain 1, and a _POLAR_ complex equals a
// Cartesian one with the same parts. A NaN part matches a NaN part, and octonions in separate
// blocks are compared by their numbers.
TEST_F(RecursivesTest, ExactMatchComparesCellsInStorageOrder) {
    struct row {
        pointer *left, *right;
        unsigned char expected;
    } rows[] = {
        {vec({integer(1), integer(2)}), vec({integer(1), integer(2), integer(3)}), 0},
        {vec({}), vec({}), 1},
        {vec({integer(1), integer(2)}), vec({integer(1), realcell(2.0)}), 0},
        {vec({integer(1, _BOOLEAN_)}), vec({integer(1)}), 1},
        {vec({complexcell(1, NaN)}), vec({complexcell(1, NaN, _POLAR_)}), 1},
        {vec({quaternioncell(1, 2, 3, 4)}), vec({quaternioncell(1, 2, 3, 5)}), 0},
        {vec({octonioncell({1, 2, 3, 4, 5, 6, 7, 8})}), vec({octonioncell({1, 2, 3, 4, 5, 6, 7, 8})}), 1},
        {vec({octonioncell({1, 2, 3, 4, 5, 6, 7, 8})}), vec({octonioncell({1, 2, 3, 4, 5, 6, 7, 9})}), 0},
        {vec({in({1, 2}), integer(3)}), vec({in({1, 2}), integer(3)}), 1},
        {vec({in({1, 2}), integer(3)}), vec({in({1, 4}), integer(3)}), 0},
        {vec({in({1, 2})}), vec({integer(1)}), 0},
        {vec({character('x')}), vec({character('x')}), 1},
    };
    for (const row& r : rows) EXPECT_EQ(exactmatch(r.left, r.right), r.expected);

    // Nested values are compared by their cells: a 2-by-2 array and a vector agree.
    pointer* square = keep(vector({nested(value({integer(1), integer(2), integer(3), integer(4)}, {2, 2}))}));
    pointer* line = vec({in({1, 2, 3, 4})});
    EXPECT_EQ(exactmatch(square, line), 1);
}

TEST_F(RecursivesTest, HandlesEarnTheTypePointOnly) {
    data handle{};
    handle.File.type = HANDLE;
    pointer* left = vec({handle});
    pointer* right = vec({handle});
    // Both sides hold identical cells, so the missing second point, and the 0 from exactmatch,
    // come from the type alone.
    EXPECT_EQ(match(left, right).matching, 1u);
    EXPECT_EQ(exactmatch(left, right), 0);
}

// ENLIST as the machine does it: count, allocate, copy, release the argument.
std::vector<data> flatten(pointer* argument, uint32_t* flags = nullptr) {
    pointer result{};
    // enlist1 adds the flags it finds on its way down to those already here, so the result starts
    // with the argument's own.
    result.type_details = argument->type_details;
    const unsigned n = enlist1(&result, argument, argument->elements);
    // Room for one cell more than counted, which makes the guard a legal write and lets an overrun
    // by enlist2 show up as a changed value.
    data* block = static_cast<data*>(getblock(size_t(n) * sizeof(data) + sizeof(data)));
    block[n].head.type = 0xFEED;  // a guard just beyond the cells counted
    data* end = enlist2(block, argument->data_pointer, argument->elements);
    // enlist2 returns the place after its last cell; any difference means that the counting walk
    // and the copying walk disagree.
    EXPECT_EQ(end, block + n);
    EXPECT_EQ(block[n].head.type, 0xFEEDu) << "enlist2 wrote beyond enlist1's count";
    if (flags) *flags = result.type_details;
    // Released before the copies are, in the order the machine uses, so a copy that took no
    // reference would be left pointing at freed storage.
    dereferencepoint(argument);
    // A bytewise copy for the caller. Once the block's references are given back below, names,
    // octonions and nested values in it may be gone, so callers may read only what lies in the
    // cell itself, such as Integer.number.
    std::vector<data> cells(block, block + n);
    // The copies hold their own references: give them back as the result would.
    dereferencedataelems(block, n);
    releaseblock(block);
    return cells;
}

std::vector<int32_t> numbers(const std::vector<data>& cells) {
    std::vector<int32_t> out;
    // Cells of another type come out as -1, so a nested cell left in the result cannot pass for
    // one of the expected numbers.
    for (const data& cell : cells) out.push_back(cell.head.type == INTEGER ? cell.Integer.number : -1);
    return out;
}

TEST_F(RecursivesTest, EnlistFlattensDepthFirst) {
    pointer a = vector({integer(1), in({2, 3}), integer(4)});
    EXPECT_EQ(numbers(flatten(&a)), (std::vector<int32_t>{1, 2, 3, 4}));

    pointer b = vector({in({integer(1), in({2, 3})}), integer(4), in({in({5}), integer(6)})});
    EXPECT_EQ(numbers(flatten(&b)), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));

    // An empty nested value adds nothing: three cells go in and two come out.
    pointer c = vector({integer(1), in({}), integer(4)});
    EXPECT_EQ(numbers(flatten(&c)), (std::vector<int32_t>{1, 4}));
}

TEST_F(RecursivesTest, EnlistCollectsTheFlagsOfEveryLevel) {
    pointer deep = vector({in({realcell(0.5)})});  // a real two levels down
    pointer a = vector({in({in({character('a')}), integer(1)}), nested(deep)});
    uint32_t flags = 0;
    // The three cells, 'a', 1 and 0.5, come from different depths, and the flag of each kind must
    // reach the result's type_details.
    std::vector<data> cells = flatten(&a, &flags);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(flags & (HASASCII | HASINTEGER | HASREAL), HASASCII | HASINTEGER | HASREAL);
}

TEST_F(RecursivesTest, EnlistedOctonionsAndNamesOutliveTheArgument) {
    data named = integer(7);
    named.Integer.subdetail = NAMED;
    // The name is a block of its own that belongs to the cell; NAMED in subdetail marks it as
    // present.
    named.Integer.name_pointer = stringdup("SEVEN");
    pointer inner = vector({octonioncell({1, 2, 3, 4, 5, 6, 7, 8}), named});
    inner.type_details |= HASOCTONION;
    pointer a = vector({nested(inner), integer(9)});
    pointer result{};
    const unsigned n = enlist1(&result, &a, a.elements);
    ASSERT_EQ(n, 3u);
    data* block = static_cast<data*>(getblock(n * sizeof(data)));
    enlist2(block, a.data_pointer, a.elements);
    dereferencepoint(&a);  // the argument goes; the copies hold their blocks
    // Reads through the copies after the argument has gone, which works only if enlist2 took
    // references to the octonion's block and to the name.
    EXPECT_EQ(octonionof(block[0]).o, 8.0);
    EXPECT_STREQ(block[1].Integer.name_pointer, "SEVEN");
    // Gives back the last references; without it the octonion and the name would count as leaked
    // in TearDown.
    dereferencedataelems(block, n);
    releaseblock(block);
}

TEST_F(RecursivesTest, EnlistCopiesAValueNotFlaggedStructuredAsItStands) {
    // A nested value whose own nested cell lacks the flag: counted by its
    // element count, so it is copied whole, its nested cell included.
    pointer misflagged = vector({in({5, 6, 7}), integer(8)});
    misflagged.type_details &= ~uint32_t(STRUCTURED);
    pointer a = vector({integer(1), nested(misflagged)});
    pointer result{};
    const unsigned n = enlist1(&result, &a, a.elements);
    // 1 for the integer and 2 for the unflagged value's own cells. Walking on into 5 6 7 would
    // have given 5.
    ASSERT_EQ(n, 3u);
    data* block = static_cast<data*>(getblock(n * sizeof(data)));
    EXPECT_EQ(enlist2(block, a.data_pointer, a.elements), block + n);
    // The nested cell was copied as it stood. Both walks must go by the same flag, or enlist2
    // would write more cells than enlist1 counted.
    EXPECT_EQ(block[1].head.type, uint32_t(SUBARRAY));
    // Flagged again, so that the release walk reaches what it holds.
    static_cast<pointer*>(a.data_pointer[1].Subarray.pointer)->type_details |= STRUCTURED;
    dereferencepoint(&a);
    // The copy holds its own reference to the nested value, which therefore outlives the argument.
    EXPECT_EQ(static_cast<pointer*>(block[1].Subarray.pointer)->data_pointer[2].Integer.number, 7);
    dereferencedataelems(block, n);
    releaseblock(block);
}

TEST_F(RecursivesTest, EnlistCountsBeyondThirtyTwoBitsSaturate) {
    // 70000 cells sharing one nested value of 70000 cells: 4.9e9 cells in all.
    const uint32_t n = 70000;
    std::vector<int32_t> shape{int32_t(n)};
    std::vector<data> inner(n, integer(1));
    // The holder is allocated by hand because one nested value is to stand in 70000 cells, and its
    // reference count is not raised for them.
    pointer* shared = static_cast<pointer*>(getblock(sizeof(pointer)));
    *shared = value(inner, shape);
    data cell{};
    cell.Subarray.type = SUBARRAY;
    cell.Subarray.pointer = shared;
    pointer outer = value(std::vector<data>(n, cell), shape);
    pointer result{};
    // 4.9e9 modulo 2^32 would be 605032704, a believable count that leads to a block far too
    // small; the largest unsigned value cannot be mistaken for a real size.
    EXPECT_EQ(enlist1(&result, &outer, outer.elements), std::numeric_limits<unsigned>::max());
    // Only the outer blocks are released directly: dereferencepoint on outer would walk its cells
    // and give back the one shared value 70000 times.
    releaseblock(outer.data_pointer);
    releaseblock(outer.shape_pointer);
    dereferencepoint(shared);
    releaseblock(shared);
}

// A value nested deeper than the C stack allows (a level of any walk takes
// more than 32 bytes of it): each level a vector holding the next. Released
// level by level, since the release walks recurse too.
class DeepNesting : public ::testing::Test {
protected:
    pointer top{};

    void SetUp() override {
        pthread_attr_t attributes;
        void* base = nullptr;
        size_t size = 0;
        ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
        pthread_attr_getstack(&attributes, &base, &size);
        pthread_attr_destroy(&attributes);
        // Beyond 256 MB the nesting would take too many levels to build. TearDown still runs after
        // a skip and finds top zeroed, so its loop does nothing.
        if (size > (size_t(256) << 20)) GTEST_SKIP() << "a stack of " << size << " bytes";
        top = integers({1});
        // Each round wraps the previous value as the single cell of a new vector. A stack of 8 MB
        // gives 8388608 / 32 = 262144 levels.
        for (size_t k = 0, levels = size / 32; k < levels; ++k) top = vector({nested(top)});
    }
    void TearDown() override {
        while (top.type_details & STRUCTURED) {
            pointer* holder = static_cast<pointer*>(top.data_pointer->Subarray.pointer);
            // Copied out before the holder is released, because the way to the next level lies
            // inside it.
            pointer next = *holder;
            releaseblock(top.data_pointer);
            releaseblock(top.shape_pointer);
            releaseblock(holder);
            // The loop ends at the innermost vector, which holds a plain integer and has no
            // STRUCTURED flag; being flat, it can be released the usual way.
            top = next;
        }
        dereferencepoint(&top);
    }
};

// The walk's report, or "" when it did not jump.
template <typename Walk>
std::string refusal(Walk walk) {
    testing::internal::CaptureStderr();
    // Kept apart from the text because only a jump guarantees a message to cut: substr(1) on an
    // empty string would itself throw.
    bool jumped = false;
    try {
        walk();
    } catch (const ErrorJump&) {
        jumped = true;
    }
    // Fetched on both paths, so that the capture has ended before the next walk begins another.
    std::string text = testing::internal::GetCapturedStderr();
    return jumped ? text.substr(1, text.find('\n', 1) - 1) : "";
}

TEST_F(DeepNesting, EveryWalkEndsInStackFull) {
    pointer result{};
    EXPECT_EQ(refusal([&] { enlist1(&result, &top, top.elements); }), "806 - stack full.");
    // Compared with itself, the value shows no difference that could end the walk before it runs
    // out of stack.
    EXPECT_EQ(refusal([&] { match(&top, &top); }), "806 - stack full.");
    EXPECT_EQ(refusal([&] { exactmatch(&top, &top); }), "806 - stack full.");
}

}  // namespace
