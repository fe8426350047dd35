// interval_test.cpp: INTERVAL on hand-built stacks: progressions, character
// ranges and hypercomplex lattices.
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/operationtable.h"
#include "report/exception.h"
#include "storage/references.h"
#include "values.h"

namespace {

using namespace testvalues;

// Drives interval() through a one-value stack: run() places an argument in stack[0], calls the
// instruction and hands back the error text, and the readers below then take the result apart from
// that same cell. The quads and the global operations counter carry over from one run to the next
// inside a test, so a test that changes the origin or checks the counter has to reset them itself.
// Blocks are counted before anything is allocated and again after everything is released, so a
// reference lost or released twice by the instruction shows up as a failure in TearDown.
class IntervalTest : public ::testing::Test {
protected:
    pointer stack[4]{};
    pointer quads[NUMOFQUADS]{};
    pointer cell{};
    long blocksbefore = 0;

    void SetUp() override {
        // Counted before the two quad cells are allocated; taken later, the count would include
        // them and the comparison in TearDown would fail once they are released.
        blocksbefore = liveblocks();
        quads[QUADIO] = scalar(integer(1));
        quads[QUADCT] = scalar(realcell(1e-15));
        cell = instruction();
        operations = 0;
    }
    void TearDown() override {
        drop();
        dereferencepoint(&quads[QUADIO]);
        dereferencepoint(&quads[QUADCT]);
        // A negative count turns the leak check off.
        if (blocksbefore >= 0) {
            EXPECT_EQ(liveblocks(), blocksbefore);
        }
    }
    // Clearing the slot after the release matters: the next run() or TearDown drops it again, and
    // a stale pointer there would be released a second time.
    void drop() {
        dereferencepoint(&stack[0]);
        stack[0] = pointer{};
    }
    // Overwrites the number inside the cell SetUp made, with no type check, so QUADIO has to stay
    // an integer scalar. The setting lasts until the next call or the end of the test.
    void origin(int32_t io) { quads[QUADIO].data_pointer->Integer.number = io; }

    // Runs INTERVAL on the argument; returns the error's message, or "".
    std::string run(pointer argument) {
        drop();
        // No reference is added here: the stack takes over the caller's one, and the next drop()
        // gives it back. A caller that wants to keep its value must call referencepoint first.
        stack[0] = argument;
        pointer* sp = stack;
        testing::internal::CaptureStderr();
        try {
            // Called inside the capture because a refusal writes its message to stderr and then
            // leaves by throwing ErrorJump.
            interval(&sp, &cell, quads);
        } catch (const ErrorJump&) {
            std::string text = testing::internal::GetCapturedStderr();
            // Cuts out the first message line without the character before it. The search starts
            // at 1, so a line break at index 0 is not taken for the end: if the message is 17
            // characters long, the next break is at 18 and 18 - 1 gives the length.
            return text.substr(1, text.find('\n', 1) - 1);
        }
        // The capture has to be ended on success too, since GoogleTest allows one stderr capture
        // at a time and the next run() starts another.
        testing::internal::GetCapturedStderr();
        // The result replaces its argument, so the stack pointer must come back unmoved.
        EXPECT_EQ(sp, stack);
        return "";
    }

    const pointer& top() { return stack[0]; }
    std::vector<int32_t> shape() {
        std::vector<int32_t> cells;
        for (int32_t k = 0; k < top().rank; ++k) cells.push_back(top().shape_pointer[k].Integer.number);
        return cells;
    }
    std::vector<double> numbers() {
        std::vector<double> values;
        for (uint32_t k = 0; k < top().elements; ++k) {
            const data& c = top().data_pointer[k];
            // Cells that are not INTEGER are read as Real, so this suits number results only;
            // characters and complex cells need their own reading.
            values.push_back(c.head.type == INTEGER ? c.Integer.number : c.Real.number);
        }
        return values;
    }
    std::vector<std::pair<double, double>> complexes() {
        std::vector<std::pair<double, double>> values;
        for (uint32_t k = 0; k < top().elements; ++k) {
            const data& c = top().data_pointer[k];
            // Reads the Complex member without looking at the cell's type, so the caller must know
            // the result is complex.
            values.push_back({c.Complex.number.real, c.Complex.number.imaginary});
        }
        return values;
    }
};

using numbers_t = std::vector<double>;

TEST_F(IntervalTest, CountsFromTheIndexOrigin) {
    struct row {
        int32_t io;
        // A function rather than a value: nothing is allocated until the row is run, and so a
        // failed ASSERT leaves no later row's value behind unreleased.
        pointer (*argument)();
        numbers_t expected;
    } rows[] = {
        {1, [] { return scalar(integer(4)); }, {1, 2, 3, 4}},
        {1, [] { return scalar(integer(-3)); }, {-1, -2, -3}},
        {0, [] { return scalar(integer(4)); }, {0, 1, 2, 3}},
        {0, [] { return scalar(integer(-3)); }, {0, -1, -2}},
        {1, [] { return scalar(realcell(4.0)); }, {1, 2, 3, 4}},
        {1, [] { return scalar(realcell(3.9999999999999996)); }, {1, 2, 3, 4}},
        {1, [] { return integers({2}); }, {1, 2}},
    };
    // The origin shifts the start and not the count: -3 gives -1 -2 -3 from origin 1 and 0 -1 -2
    // from origin 0, three cells both times. The real 3.9999999999999996 lies about 4.4e-16 below
    // 4, less than the 1e-15 SetUp stored in QUADCT, and still counts as 4.
    for (const row& r : rows) {
        origin(r.io);
        ASSERT_EQ(run(r.argument()), "");
        EXPECT_EQ(numbers(), r.expected) << "#IO " << r.io;
        EXPECT_EQ(top().type_details, ISVECTOR | HASINTEGER);
        EXPECT_EQ(top().data_pointer[0].head.type, INTEGER);
        EXPECT_EQ(top().data_pointer[0].head.subtype, _CARTESIAN_);
        EXPECT_EQ(shape(), (std::vector<int32_t>{int32_t(r.expected.size())}));
        EXPECT_EQ(top().element.depth, 1);
        // Holds the last index, not the length: 3 for a result of four cells.
        EXPECT_EQ(top().Named_Union.Processor_Domain[1], r.expected.size() - 1);
        EXPECT_EQ(operations, double(r.expected.size()));
        // The counter adds up over runs, so without this the next row would be compared with the
        // sum of both.
        operations = 0;
    }
}

TEST_F(IntervalTest, OneZeroAndEmpty) {
    ASSERT_EQ(run(scalar(integer(1))), "");
    EXPECT_EQ(top().type_details, ISVECTOR | ISONEELEMENT | HASINTEGER);
    // A single cell is marked _NUMBER_, where the longer progressions above carry _CARTESIAN_.
    EXPECT_EQ(top().data_pointer[0].head.subtype, _NUMBER_);

    // The unary plus turns each lambda into a plain function pointer; two lambdas have different
    // types and could not share one initializer list.
    for (pointer (*zero)() : {+[] { return scalar(integer(0)); }, +[] { return integers({0}); }}) {
        operations = 0;
        ASSERT_EQ(run(zero()), "");
        EXPECT_EQ(top().rank, 1);
        EXPECT_EQ(shape(), (std::vector<int32_t>{0}));
        EXPECT_EQ(top().type_details, ISEMPTY | ISVECTOR);
        // Zero cells means no data block at all, so readers have to go by elements before they
        // touch data_pointer.
        EXPECT_EQ(top().data_pointer, nullptr);
        EXPECT_EQ(operations, 0);
    }

    // An empty argument gives the scalar 0, its shape block shared or not.
    pointer variable = integers({});
    // A second pointer to the same blocks, with a reference of its own, as when a variable's value
    // is pushed. The run uses up this reference and leaves the one held by variable.
    pointer pushed = variable;
    referencepoint(&pushed);
    for (pointer argument : {integers({}), value({}, {3, 0}), pushed}) {
        operations = 0;
        ASSERT_EQ(run(argument), "");
        EXPECT_EQ(top().rank, 0);
        // The argument was a vector with a shape block, the result is a scalar without one, so the
        // instruction has to let go of that block rather than leave it attached.
        EXPECT_EQ(top().shape_pointer, nullptr);
        EXPECT_EQ(top().type_details, ISSCALAR | HASINTEGER);
        EXPECT_EQ(top().data_pointer[0].head.type, INTEGER);
        EXPECT_EQ(top().data_pointer[0].Integer.number, 0);
        EXPECT_EQ(top().data_pointer[0].head.subtype, _NUMBER_);
        EXPECT_EQ(operations, 1);
    }
    // Reads the shape through the variable after the run: the shared block must be neither freed
    // nor overwritten when the result becomes a scalar.
    EXPECT_EQ(variable.shape_pointer[0].Integer.number, 0);
    dereferencepoint(&variable);
}

// The end value is included when a step lands on it and never passed otherwise: 1 10 3 gives 1 4 7
// 10, while 1 10 4 stops at 9 because 13 lies beyond 10. Without a step the direction follows the
// two ends, as in 7 3. The result's kind depends on the values: 2.0 and -1.0 are whole and give
// integers, but 0.5 3 gives reals and stops at 2.5.
TEST_F(IntervalTest, FromToAndStep) {
    struct row {
        pointer (*argument)();
        numbers_t expected;
        uint32_t kind;
    } rows[] = {
        {[] { return integers({3, 7}); }, {3, 4, 5, 6, 7}, HASINTEGER},
        {[] { return integers({7, 3}); }, {7, 6, 5, 4, 3}, HASINTEGER},
        {[] { return integers({5, 5}); }, {5}, HASINTEGER},
        {[] { return integers({1, 10, 3}); }, {1, 4, 7, 10}, HASINTEGER},
        {[] { return integers({1, 10, 4}); }, {1, 5, 9}, HASINTEGER},
        {[] { return integers({10, 1, -3}); }, {10, 7, 4, 1}, HASINTEGER},
        {[] { return vector({realcell(0.5), integer(3)}); }, {0.5, 1.5, 2.5}, HASREAL},
        {[] { return vector({integer(1), integer(2), realcell(0.25)}); }, {1, 1.25, 1.5, 1.75, 2}, HASREAL},
        {[] { return vector({realcell(2.0), realcell(-1.0)}); }, {2, 1, 0, -1}, HASINTEGER},
    };
    for (int io : {0, 1}) {
        origin(io);  // plays no part here
        for (const row& r : rows) {
            ASSERT_EQ(run(r.argument()), "");
            EXPECT_EQ(numbers(), r.expected);
            // HAS masks out the shape flags and leaves the kind of element, so the one-cell row 5
            // 5 can be checked like the others.
            EXPECT_EQ(top().type_details & HAS, r.kind);
        }
    }
    // Ten successive additions of 0.1, not 10 x 0.1.
    ASSERT_EQ(run(vector({integer(0), integer(1), realcell(0.1)})), "");
    ASSERT_EQ(top().elements, 11u);
    // The product 10 x 0.1 is exactly 1.0 in doubles, so this equality tells the two ways of
    // computing apart. The cell still has to be there although the sum falls short of 1.
    EXPECT_EQ(top().data_pointer[10].Real.number, 0.9999999999999999);
    EXPECT_EQ(top().data_pointer[10].head.subtype, _CARTESIAN_);
}

TEST_F(IntervalTest, CharacterRanges) {
    ASSERT_EQ(run(scalar(character('e'))), "");
    // One character counts up from the space: 'e' is 101 and the space 32, so 101 - 32 + 1 = 70
    // cells. The index origin has no say in this.
    ASSERT_EQ(top().elements, 70u);
    EXPECT_EQ(top().data_pointer[0].Ascii.character, ' ');
    EXPECT_EQ(top().data_pointer[69].Ascii.character, 'e');
    EXPECT_EQ(top().data_pointer[0].head.subtype, _GENERIC_);
    EXPECT_EQ(top().type_details, ISVECTOR | HASASCII);

    // Two characters may run downwards: 122 - 97 + 1 = 26 cells from 'z' to 'a'.
    ASSERT_EQ(run(vector({character('z'), character('a')})), "");
    ASSERT_EQ(top().elements, 26u);
    EXPECT_EQ(top().data_pointer[0].Ascii.character, 'z');
    EXPECT_EQ(top().data_pointer[25].Ascii.character, 'a');
    ASSERT_EQ(run(vector({character(200), character(202)})), "");
    // Codes above 127 must stay positive; read as a signed byte, 202 would come back as -54.
    EXPECT_EQ(top().data_pointer[2].Ascii.character, 202);
    ASSERT_EQ(run(scalar(character(' '))), "");
    EXPECT_EQ(top().type_details, ISVECTOR | ISONEELEMENT | HASASCII);
}

TEST_F(IntervalTest, RefusalsLeaveTheArgumentAsItWas) {
    // Built by hand as a UNI_CODE cell. Its code does not fit in one byte, and INTERVAL refuses
    // the type where it accepts an ASCII character.
    data wide{};
    wide.Unicode.type = UNI_CODE;
    wide.Unicode.character = 0x263A;
    // The first cell decides which rule applies: 'a' 1 is refused as a character range, 1 'a' as
    // an unavailable type. A step of the wrong sign counts as infinite even when both ends are
    // equal, as in 5 5 -1. A lone tab (9) lies below the space (32) and is refused rather than
    // counted downwards. The real 2e9 is whole and fits an int32_t, yet gets the same refusal as
    // 2.5.
    struct refusal {
        pointer argument;
        const char* message;
    } refusals[] = {
        {scalar(realcell(2.5)), "153 - a scalar argument to INTERVAL must consist only of INTEGER elements."},
        {scalar(realcell(2e9)), "153 - a scalar argument to INTERVAL must consist only of INTEGER elements."},
        {scalar(realcell(NAN)), "153 - a scalar argument to INTERVAL must consist only of INTEGER elements."},
        {integers({1, 2, 3, 4}), "154 - the argument to INTERVAL must be a scalar or a 1-, 2- or 3-element vector."},
        {vector({integer(1), complexcell(1, 1)}), "157 - all arguments to INTERVAL shall be of the same dimensionality."},
        {integers({1, 10, -1}), "158 - the specified INTERVAL would be infinite."},
        {integers({10, 1, 2}), "158 - the specified INTERVAL would be infinite."},
        {integers({5, 5, -1}), "158 - the specified INTERVAL would be infinite."},
        {integers({1, 10, 0}), "158 - the specified INTERVAL would be infinite."},
        {vector({realcell(1), realcell(2), realcell(0)}), "158 - the specified INTERVAL would be infinite."},
        {scalar(character('\t')), "158 - the specified INTERVAL would be infinite."},
        {vector({character('a'), integer(1)}), "156 - in character INTERVAL both from and to must be characters."},
        {vector({character('a'), character('b'), character('c')}), "155 - character INTERVAL can not have a step specified."},
        {scalar(wide), "142 - INTERVAL is not available for given data type."},
        {vector({integer(1), character('a')}), "142 - INTERVAL is not available for given data type."},
        // Counts that do not fit 32 bits.
        {integers({-2147483647, 2147483647}), "146 - resulting array is too big for internal representation."},
        {vector({realcell(0), realcell(1e300)}), "146 - resulting array is too big for internal representation."},
        {vector({realcell(0), realcell(NAN)}), "146 - resulting array is too big for internal representation."},
        {vector({realcell(0.5), realcell(1), realcell(1e-300)}), "146 - resulting array is too big for internal representation."},
    };
    for (refusal& r : refusals) {
        // A bitwise copy that holds no reference; it serves for comparison only and must not be
        // released.
        pointer before = r.argument;
        EXPECT_EQ(run(r.argument), r.message);
        // Comparing the raw bytes covers block addresses, flags and counts at once, so a refusal
        // that replaced a block by an equal copy would fail too. The value itself is released by
        // the next run() or by TearDown.
        EXPECT_EQ(std::memcmp(&top(), &before, sizeof(pointer)), 0) << r.message;
    }
    pointer nestedvalue = vector({integer(1)});
    // The cell is a plain integer, and a one-element vector is otherwise accepted; the flag alone
    // brings the refusal.
    nestedvalue.type_details |= STRUCTURED;
    EXPECT_EQ(run(nestedvalue), "154 - the argument to INTERVAL must be a scalar or a 1-, 2- or 3-element vector.");
}

TEST_F(IntervalTest, ComplexLattices) {
    ASSERT_EQ(run(scalar(complexcell(2, 3))), "");
    EXPECT_EQ(top().rank, 2);
    EXPECT_EQ(shape(), (std::vector<int32_t>{2, 3}));
    // The real part runs fastest: cell k holds real k % 2 + 1 and imaginary k / 2 + 1, so cell 3
    // is 2 and 2.
    EXPECT_EQ(complexes(), (std::vector<std::pair<double, double>>{{1, 1}, {2, 1}, {1, 2}, {2, 2}, {1, 3}, {2, 3}}));
    EXPECT_EQ(top().data_pointer[0].head.subtype, _CARTESIAN_);
    EXPECT_EQ(top().type_details, ISARRAY | HASCOMPLEX);
    EXPECT_EQ(top().element.depth, 1);
    EXPECT_EQ(operations, 6);

    origin(0);
    ASSERT_EQ(run(scalar(complexcell(2, 3))), "");
    EXPECT_EQ(complexes(), (std::vector<std::pair<double, double>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}}));
    // Back to 1, since the origin set above would otherwise apply to the rest of the test.
    origin(1);
    ASSERT_EQ(run(scalar(complexcell(-2, 3))), "");
    // Each component takes its own direction: the real part goes down to -2 while the imaginary
    // part goes up to 3.
    EXPECT_EQ(complexes(), (std::vector<std::pair<double, double>>{{-1, 1}, {-2, 1}, {-1, 2}, {-2, 2}, {-1, 3}, {-2, 3}}));

    ASSERT_EQ(run(scalar(complexcell(1, 1))), "");
    // One cell in all, yet the rank stays 2, unlike the scalar 1, which gives a vector.
    EXPECT_EQ(shape(), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(top().type_details, ISARRAY | ISONEELEMENT | HASCOMPLEX);
    EXPECT_EQ(top().data_pointer[0].head.subtype, _NUMBER_);

    // Pairs and triples, component by component.
    ASSERT_EQ(run(vector({complexcell(1, 1), complexcell(3, 2)})), "");
    EXPECT_EQ(shape(), (std::vector<int32_t>{3, 2}));
    EXPECT_EQ(complexes(), (std::vector<std::pair<double, double>>{{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}));
    ASSERT_EQ(run(vector({complexcell(3, 2), complexcell(1, 1)})), "");
    EXPECT_EQ(complexes(), (std::vector<std::pair<double, double>>{{3, 2}, {2, 2}, {1, 2}, {3, 1}, {2, 1}, {1, 1}}));
    ASSERT_EQ(run(vector({complexcell(0, 0), complexcell(4, 2), complexcell(2, 1)})), "");
    // Extents are worked out per component: 0 to 4 by 2 and 0 to 2 by 1 give three each. Cell 4 is
    // then column 1 of row 1 (4 = 1 + 3 x 1), that is 2 and 1.
    EXPECT_EQ(shape(), (std::vector<int32_t>{3, 3}));
    EXPECT_EQ(complexes().back(), (std::pair<double, double>{4, 2}));
    EXPECT_EQ(complexes()[4], (std::pair<double, double>{2, 1}));
    ASSERT_EQ(run(vector({complexcell(1, 1), complexcell(5, 1), complexcell(1, 1)})), "");
    EXPECT_EQ(shape(), (std::vector<int32_t>{5, 1}));
}

// Trailing components that are zero add no axis. With only the real part left the result is an
// ordinary integer vector, and a fraction is cut off, 4.7 counting to 4, although the plain real
// 2.5 is refused as a scalar.
TEST_F(IntervalTest, LatticesHandedBackToProgressions) {
    struct row {
        pointer argument;
        numbers_t expected;
    } rows[] = {
        {scalar(complexcell(4, 0)), {1, 2, 3, 4}},
        {scalar(complexcell(4.7, 0)), {1, 2, 3, 4}},
        {scalar(octonioncell({3})), {1, 2, 3}},
        {vector({complexcell(1, 0), complexcell(5, 0)}), {1, 2, 3, 4, 5}},
        {vector({complexcell(1, 0), complexcell(9, 0), complexcell(4, 0)}), {1, 5, 9}},
    };
    for (row& r : rows) {
        ASSERT_EQ(run(r.argument), "");
        EXPECT_EQ(numbers(), r.expected);
        EXPECT_EQ(top().type_details & HAS, HASINTEGER);
    }
    ASSERT_EQ(run(scalar(quaternioncell(3, 2, 0, 0))), "");
    EXPECT_EQ(shape(), (std::vector<int32_t>{3, 2}));
    // Two components remain of the four, so the cells are complex and not quaternions.
    EXPECT_EQ(top().data_pointer[0].head.type, COMPLEX);
}

TEST_F(IntervalTest, QuaternionAndOctonionLattices) {
    ASSERT_EQ(run(scalar(quaternioncell(2, 2, 2, 0))), "");
    EXPECT_EQ(shape(), (std::vector<int32_t>{2, 2, 2}));
    EXPECT_EQ(top().type_details, ISARRAY | HASQUATERNION);
    // Cell 7 is the last of 2 x 2 x 2 and holds 2 in each of three parts, hence the sum of 6. The
    // fourth part has no axis and stays 0 even though the origin is 1.
    const quaternion_number& last = top().data_pointer[7].Quaternion.number;
    EXPECT_EQ(last.real + last.i + last.j, 6.0);
    EXPECT_EQ(last.k, 0.0);

    ASSERT_EQ(run(scalar(octonioncell({2, 1, 1, 1, 2}))), "");
    EXPECT_EQ(top().rank, 5);
    // 2 x 1 x 1 x 1 x 2 = 4 cells. The ones in the middle keep their axes because a larger extent
    // follows them.
    EXPECT_EQ(top().elements, 4u);
    EXPECT_EQ(top().type_details, ISARRAY | HASOCTONION);
    for (uint32_t k = 0; k < 4; ++k) {
        const octonion* o = static_cast<const octonion*>(top().data_pointer[k].Subarray.pointer);
        EXPECT_EQ(o->m + o->n + o->o, 0.0);
        EXPECT_EQ(o->real, k % 2 + 1.0);
        EXPECT_EQ(o->l, k / 2 + 1.0);
        // An octonion lives in a block outside its cell, so each cell needs its own; the inner
        // loop compares it with the blocks of the cells before it.
        for (uint32_t m = 0; m < k; ++m) EXPECT_NE(o, top().data_pointer[m].Subarray.pointer);
    }
}

// Each component is checked by itself. A zero step is refused as too big here, where integers call
// it infinite, and this holds even if that component's ends are equal, as in 1 to 1 by 0. A
// negative step there is infinite. 40000 by 40000 makes 1.6e9 cells and is refused although the
// count is below 2^32.
TEST_F(IntervalTest, LatticeRefusals) {
    struct refusal {
        pointer argument;
        const char* message;
    } refusals[] = {
        {scalar(complexcell(1073741823, 1)), "153 - a scalar argument to INTERVAL must consist only of INTEGER elements."},
        {scalar(complexcell(2, NAN)), "153 - a scalar argument to INTERVAL must consist only of INTEGER elements."},
        {scalar(complexcell(40000, 40000)), "146 - resulting array is too big for internal representation."},
        {vector({complexcell(0, 0), complexcell(4, 2), complexcell(2, 0)}), "146 - resulting array is too big for internal representation."},
        {vector({complexcell(1, 1), complexcell(5, 1), complexcell(1, 0)}), "146 - resulting array is too big for internal representation."},
        {vector({complexcell(0, 0), complexcell(4, 2), complexcell(-2, 1)}), "158 - the specified INTERVAL would be infinite."},
        {vector({complexcell(1, 1), complexcell(5, 1), complexcell(1, -1)}), "158 - the specified INTERVAL would be infinite."},
        {vector({complexcell(1, 1), integer(2)}), "157 - all arguments to INTERVAL shall be of the same dimensionality."},
        {vector({complexcell(1, 1), complexcell(2, 2), quaternioncell(1, 1, 1, 1)}), "157 - all arguments to INTERVAL shall be of the same dimensionality."},
    };
    for (refusal& r : refusals) {
        pointer before = r.argument;
        EXPECT_EQ(run(r.argument), r.message);
        EXPECT_EQ(std::memcmp(&top(), &before, sizeof(pointer)), 0) << r.message;
    }
}

// A zero in front of a nonzero component keeps its axis with extent 0, in contrast to trailing
// zeros, which are dropped: 2 0 3 0 gives the shape 2 0 3. The part 0.5 is cut to 0 and empties
// the lattice as well.
TEST_F(IntervalTest, AZeroExtentGivesAnEmptyLattice) {
    for (data argument : {complexcell(0, 3), complexcell(0.5, 2), quaternioncell(2, 0, 3, 0)}) {
        operations = 0;
        ASSERT_EQ(run(scalar(argument)), "");
        EXPECT_EQ(top().elements, 0u);
        EXPECT_EQ(top().data_pointer, nullptr);
        EXPECT_EQ(top().type_details, ISEMPTY | ISARRAY);
        EXPECT_EQ(operations, 0);
    }
    // Looks at the last argument of the loop, whose result is still on the stack.
    EXPECT_EQ(shape(), (std::vector<int32_t>{2, 0, 3}));
}

TEST_F(IntervalTest, AMillionCells) {
    ASSERT_EQ(run(scalar(integer(1000000))), "");
    ASSERT_EQ(top().elements, 1000000u);
    EXPECT_EQ(top().data_pointer[999999].Integer.number, 1000000);
    // Checked at the far end of the block, where a fill that stopped early would leave the name
    // field unset.
    EXPECT_EQ(top().data_pointer[999999].Integer.name_pointer, nullptr);
}

}  // namespace
