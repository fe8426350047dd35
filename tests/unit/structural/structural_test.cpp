// structural_test.cpp: the shape and nesting instructions, FIRST and REST, on
// hand-built values, alone and shared with a second holder (a variable).
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/tokens.h"
#include "report/exception.h"
#include "storage/references.h"
#include "structural/structural.h"
#include "values.h"

namespace {

using namespace testvalues;

using topinstruction = refusal (*)(pointer*, pointer*);

// Fixture for calling one instruction directly on a value built by hand. A test calls run, looks
// at top, and calls again before it starts on a new value, because run overwrites top without
// releasing it. Feeding top itself to the next run needs no again in between. The block count at
// the end shows whether the references taken and released balance.
class StructuralTest : public ::testing::Test {
protected:
    pointer top{}, held{};
    std::vector<int32_t> heldnumbers, heldshape;  // what the other holder had
    pointer cell{};
    // A negative count turns off the comparison in TearDown.
    long blocksbefore = 0;

    void SetUp() override { blocksbefore = liveblocks(); }
    // Releases what the last run left, so a test may end without again(). After again() both
    // pointers are zeroed and these releases find nothing.
    void TearDown() override {
        dereferencepoint(&top);
        dereferencepoint(&held);
        if (blocksbefore >= 0) {
            EXPECT_EQ(liveblocks(), blocksbefore);
        }
    }

    // Runs the instruction on v; with `shared`, a second holder keeps v too.
    // Returns the report's first line, or "".
    std::string run(topinstruction f, pointer v, uint16_t adverb = 0, bool shared = false) {
        top = v;
        if (shared) {
            // The second holder shares the blocks, with the references a push takes.
            held = v;
            // Copying the struct copies only its block pointers. The extra references let top and
            // held each be released once, and show the instruction that the blocks are not top's
            // alone, so it must not change them in place.
            referencepoint(&held);
            heldnumbers = numbersof(held);
            heldshape = shapeof(held);
        }
        // Built afresh for each run, so the adverb and any change from the run before do not carry
        // over.
        cell = pointer{};
        cell.rank = OPERATOR;
        cell.element.operator_.adverb = adverb;
        // Reports go to stderr. The capture is ended on success as well, before the result is
        // looked at, so that the next run can start its own.
        testing::internal::CaptureStderr();
        const bool failed = f(&top, &cell) == refusal::reported;
        std::string text = testing::internal::GetCapturedStderr();
        if (!failed) return "";
        // Skips the report's first character and stops before the next newline: with the newline
        // at index 6, substr(1, 5) takes characters 1 to 5. A refusal has to print something,
        // since substr(1) throws on an empty string.
        return text.substr(1, text.find('\n', 1) - 1);
    }
    void again() {
        // held has flags only after a shared run. numbersof gives -1 for a cell that is not an
        // INTEGER, so this comparison notices a changed integer but not a changed real or octonion
        // component.
        if (held.type_details) {
            EXPECT_EQ(numbersof(held), heldnumbers) << "the other holder keeps its value";
            EXPECT_EQ(shapeof(held), heldshape);
        }
        dereferencepoint(&top);
        dereferencepoint(&held);
        // Zeroed so that TearDown, or a later again(), does not release the same references twice.
        top = held = pointer{};
    }
};

// These instructions take only the top and give no refusal, so the adapters fit them to
// topinstruction; run then returns "" for them.
refusal shapeop(pointer* top, pointer*) { shapetop(top); return refusal::none; }
refusal ravelop(pointer* top, pointer*) { raveltop(top); return refusal::none; }
refusal rankop(pointer* top, pointer*) { ranktop(top); return refusal::none; }
refusal depthop(pointer* top, pointer*) { depthtop(top); return refusal::none; }
refusal reverseop(pointer* top, pointer*) { reversetop(top); return refusal::none; }

TEST_F(StructuralTest, ShapesRanksAndDepths) {
    struct row {
        const char* what;
        // A maker rather than a value: each instruction takes over the references of its argument,
        // so each run needs a fresh one.
        pointer (*make)();
        std::vector<int32_t> shape;
        // The complete flags of SHAPE's result, not of the argument. A vector has one axis, so its
        // shape is a one-element vector; a scalar has none, so its shape is empty.
        uint32_t shapeflags;
        // Depth is what value() stored: 0 for a scalar, 1 for the rest. That is why the nested row
        // expects 1 although it holds a vector inside a vector.
        int32_t rank, depth;
    } rows[] = {
        {"scalar", [] { return scalar(integer(5)); }, {}, ISEMPTY, 0, 0},
        {"vector", [] { return integers({1, 2, 3}); }, {3}, HASINTEGER | ISVECTOR | ISONEELEMENT, 1, 1},
        {"matrix", [] { return integerarray({1, 2, 3, 4, 5, 6}, {3, 2}); }, {3, 2}, HASINTEGER | ISVECTOR, 2, 1},
        {"empty", [] { return integers({}); }, {0}, HASINTEGER | ISVECTOR | ISONEELEMENT, 1, 1},
        {"nested", [] { return vector({nested(integers({1, 2})), integer(3)}); }, {2},
         HASINTEGER | ISVECTOR | ISONEELEMENT, 1, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        run(shapeop, r.make());
        EXPECT_EQ(numbersof(top), r.shape);
        EXPECT_EQ(top.type_details, r.shapeflags);
        // The shape of the shape is the argument's rank: {3, 2} gives {2}, and a scalar gives {0},
        // a vector without elements.
        EXPECT_EQ(shapeof(top), std::vector<int32_t>{int32_t(r.shape.size())});
        again();
        run(rankop, r.make());
        EXPECT_EQ(numbersof(top), std::vector<int32_t>{r.rank});
        EXPECT_EQ(top.type_details, ISSCALAR | HASINTEGER);
        again();
        run(depthop, r.make());
        EXPECT_EQ(numbersof(top), std::vector<int32_t>{r.depth});
        again();
    }
}

TEST_F(StructuralTest, ShapeOfAnAddressIsItsName) {
    pointer address{};
    address.rank = ADDRESS;
    address.type_details = ISADDRESS;
    // For an address this field carries the characters of the name instead of axis lengths, hence
    // the cast.
    address.shape_pointer = reinterpret_cast<data*>(stringdup("x"));
    address.elements = 1;
    run(shapeop, address);
    // Stops the test here if there is no element, before the cell is read.
    ASSERT_EQ(top.elements, 1u);
    EXPECT_EQ(top.data_pointer[0].Ascii.character, 'x');
    EXPECT_EQ(top.type_details, HASASCII | ISVECTOR | ISONEELEMENT);
}

TEST_F(StructuralTest, RavelAndReverseOfAMatrixAloneAndShared) {
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared);
        run(ravelop, integerarray({1, 2, 3, 4, 5, 6}, {3, 2}), 0, shared);
        EXPECT_EQ(numbersof(top), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(shapeof(top), std::vector<int32_t>{6});
        EXPECT_EQ(top.type_details, HASINTEGER | ISVECTOR);
        again();
        // A half turn: rows in reverse order, each reversed.
        run(reverseop, vector({integer(1), octonioncell({2}), nested(integers({3, 4}))}), 0, shared);
        // The three cells differ in type, so the types alone show the new order.
        ASSERT_EQ(top.elements, 3u);
        EXPECT_EQ(top.data_pointer[0].head.type, uint32_t(SUBARRAY));
        EXPECT_EQ(top.data_pointer[1].head.type, uint32_t(OCTONION));
        EXPECT_EQ(top.data_pointer[2].Integer.number, 1);
        if (shared) {
            EXPECT_EQ(held.data_pointer[0].Integer.number, 1) << "the other holder keeps its order";
            // The reversed cells and the held ones are separate, but both octonion cells point to
            // the same component block, which therefore counts two holders.
            EXPECT_EQ(blockcount(top.data_pointer[1].Subarray.pointer), 2);
        }
        again();
    }
}

TEST_F(StructuralTest, RavelOfAScalarIsAOneElementVector) {
    run(ravelop, scalar(integer(4)));
    EXPECT_EQ(shapeof(top), std::vector<int32_t>{1});
    EXPECT_EQ(top.type_details, HASINTEGER | ISVECTOR | ISONEELEMENT);
    // The scalar came in with depth 0; as a vector it has depth 1.
    EXPECT_EQ(top.element.depth, 1);
}

TEST_F(StructuralTest, EncloseAndDiscloseRoundTrip) {
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared);
        run(enclosetop, vector({integer(1), nested(integers({2, 3}))}), 0, shared);
        EXPECT_EQ(top.type_details, STRUCTURED | ISONEELEMENT | ISVECTOR | ISSTRUCTURE);
        // The builder gave the vector depth 1 despite its nested cell, and each enclosing adds
        // one: 2 here, 3 after the next.
        EXPECT_EQ(top.element.depth, 2);
        // Takes the result of the run before as its argument. shared is left false, so held keeps
        // the original vector until again() checks it.
        EXPECT_EQ(run(enclosetop, top), "");
        EXPECT_EQ(top.element.depth, 3);
        run(disclosetop, top);
        // The second DISCLOSE undoes the first ENCLOSE, so flags, depth and shape must be those
        // vector() gave.
        run(disclosetop, top);
        EXPECT_EQ(top.elements, 2u);
        EXPECT_EQ(top.type_details, STRUCTURED | ISSTRUCTURE | HASINTEGER | ISVECTOR);
        EXPECT_EQ(top.element.depth, 1);
        EXPECT_EQ(shapeof(top), std::vector<int32_t>{2});
        again();
    }
    run(enclosetop, scalar(integer(1)));
    EXPECT_EQ(top.type_details, ISSCALAR | HASINTEGER) << "a simple scalar encloses to itself";
    again();
    // Two nested cells cannot be opened into one value, so DISCLOSE refuses and leaves top for
    // TearDown to release.
    EXPECT_EQ(run(disclosetop, vector({nested(integers({1})), nested(integers({2}))})),
              "973 - DISCLOSE can not work on structured spaces - implementation restriction.");
    EXPECT_EQ(top.elements, 2u) << "the argument stays";
}

TEST_F(StructuralTest, EnlistFlattensMixedNestedValues) {
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared);
        // Built inside the loop because nested(deep) moves its references into the cell; deep must
        // not be released or used again by itself.
        pointer deep = vector({character('a'), nested(vector({octonioncell({1, 2}), complexcell(3, 4)}))});
        run(enlisttop, vector({integer(1), nested(deep), nested(integers({})), nested(integers({5}))}), 0, shared);
        // 1 comes from the outer vector, the character, octonion and complex cells from deep,
        // nothing from the empty vector, and 5 from the last: five elements.
        ASSERT_EQ(top.elements, 5u);
        const uint32_t kinds[] = {INTEGER, ASCII, OCTONION, COMPLEX, INTEGER};
        for (int k = 0; k < 5; ++k) EXPECT_EQ(top.data_pointer[k].head.type, kinds[k]);
        EXPECT_EQ(top.type_details & (uint32_t(STRUCTURED) | IS), uint32_t(ISVECTOR));
        // Four kinds among five cells, so COMPLEXED is set; the flags have to be gathered from
        // every level.
        EXPECT_EQ(top.type_details & (CELLKINDS | COMPLEXED),
                  HASINTEGER | HASASCII | HASOCTONION | HASCOMPLEX | COMPLEXED);
        EXPECT_EQ(octonionof(top.data_pointer[2]).i, 2.0);
        again();
    }
    // Nested cells that are all empty leave an empty vector, not a vector of two empties.
    run(enlisttop, vector({nested(integers({})), nested(integers({}))}));
    EXPECT_EQ(top.type_details & (ISEMPTY | ISVECTOR), ISEMPTY | ISVECTOR);
    EXPECT_EQ(top.elements, 0u);
}

TEST_F(StructuralTest, FirstOfEachRank) {
    struct row {
        const char* what;
        pointer (*make)();
        uint16_t adverb;
        std::vector<int32_t> numbers, shape;
        // The expected flags among ISSCALAR and ISONEELEMENT; 0 means neither. HASINTEGER is added
        // at the check, since every row yields integers.
        uint32_t form;
    } rows[] = {
        {"scalar", [] { return scalar(integer(5)); }, 0, {5}, {}, ISSCALAR},
        {"vector", [] { return integers({7, 8, 9}); }, 0, {7}, {}, ISSCALAR},
        {"one-element vector", [] { return integers({7}); }, 0, {7}, {}, ISSCALAR},
        {"matrix", [] { return integerarray({1, 2, 3, 4, 5, 6}, {3, 2}); }, 0, {1, 2, 3}, {3}, 0},
        {"three axes", [] { return integerarray({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,
                                             19, 20, 21, 22, 23, 24}, {2, 3, 4}); },
         0, {1, 2, 3, 4, 5, 6}, {2, 3}, 0},
        {"one column", [] { return integerarray({1, 2, 3}, {1, 3}); }, 0, {1}, {1}, ISONEELEMENT},
        {"first element of a matrix", [] { return integerarray({1, 2, 3, 4}, {2, 2}); }, FIRST, {1}, {}, ISSCALAR},
        {"empty", [] { return integers({}); }, 0, {0}, {}, ISSCALAR},
        {"empty matrix", [] { return integerarray({}, {0, 2}); }, 0, {0}, {}, ISSCALAR},
    };
    // Lengths run from the fastest axis to the slowest, so {3, 2} is two rows of three. FIRST
    // drops the last axis: {2, 3, 4} gives the first 2 * 3 = 6 numbers in shape {2, 3}. With the
    // adverb FIRST it gives a single element, and an empty argument yields 0.
    for (const row& r : rows) {
        for (bool shared : {false, true}) {
            SCOPED_TRACE(std::string(r.what) + (shared ? " shared" : ""));
            EXPECT_EQ(run(firsttop, r.make(), r.adverb, shared), "");
            EXPECT_EQ(numbersof(top), r.numbers);
            EXPECT_EQ(shapeof(top), r.shape);
            EXPECT_EQ(top.type_details & (ISSCALAR | ISONEELEMENT | CELLKINDS), r.form | HASINTEGER);
            // An empty expected shape means a scalar result, which must have depth 0.
            if (r.shape.empty()) {
                EXPECT_EQ(top.element.depth, 0);
            }
            again();
        }
    }
}

TEST_F(StructuralTest, FirstOfNestedAndMixedValues) {
    // The first row of a mixed matrix holds integers only.
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared);
        // The cells are 1, 2, 0.5 and 1.5, so the argument is flagged for integers and reals
        // together. The row taken is 1, 2, and its flags must be worked out anew rather than
        // copied.
        run(firsttop, value({integer(1), integer(2), realcell(0.5), realcell(1.5)}, {2, 2}), 0, shared);
        EXPECT_EQ(top.type_details & (KINDMASK), HASINTEGER);
        again();
        // FIRST of a nested first element: a nested scalar; FIRST ELEMENT: the value.
        run(firsttop, vector({nested(integers({1, 2})), integer(3)}), 0, shared);
        EXPECT_EQ(top.type_details & (KINDMASK | IS), STRUCTURED | ISSTRUCTURE | ISSCALAR);
        // The vector inside has depth 1, and the scalar around it adds one.
        EXPECT_EQ(top.element.depth, 2);
        again();
        run(firsttop, vector({nested(integers({1, 2})), integer(3)}), FIRST, shared);
        EXPECT_EQ(numbersof(top), (std::vector<int32_t>{1, 2}));
        EXPECT_EQ(top.type_details, HASINTEGER | ISVECTOR);
        again();
        data polar = octonioncell({1, 2, 3}, _POLAR_);
        // Set by hand because octonioncell has no parameter for it. Both the subtype and the
        // subdetail must travel with the cell, or the components would lose the form they are
        // given in.
        polar.head.subdetail = _DEG_;
        run(firsttop, vector({polar, integer(1)}), 0, shared);
        EXPECT_EQ(top.data_pointer->head.subtype, _POLAR_);
        EXPECT_EQ(top.data_pointer->head.subdetail, _DEG_);
        EXPECT_EQ(octonionof(*top.data_pointer).j, 3.0);
        // Holds in the shared pass too: unlike REVERSE, which shares the component block, FIRST
        // gives its result a separate one.
        EXPECT_EQ(blockcount(top.data_pointer->Subarray.pointer), 1) << "components of its own";
        again();
    }
    // Blank for an empty character vector.
    pointer chars = vector({});
    // vector({}) has no cells to take a kind from. This flag is what makes FIRST fill with a
    // blank; integers({}) has no kind flag and gets 0.
    chars.type_details |= HASASCII;
    run(firsttop, chars);
    EXPECT_EQ(top.type_details, ISSCALAR | HASASCII);
    EXPECT_EQ(top.data_pointer->Ascii.character, ' ');
    again();
    data handle{};
    handle.File.type = HANDLE;
    pointer handles = vector({handle, handle});
    // Replaces the flags the builder worked out, so the value is marked as a vector of files and
    // nothing else.
    handles.type_details = ISVECTOR | HASFILE;
    EXPECT_EQ(run(firsttop, handles), "994 - implementation restriction.");
    EXPECT_EQ(top.rank, 1) << "the argument stays";
}

TEST_F(StructuralTest, RestOfEachRank) {
    struct row {
        const char* what;
        pointer (*make)();
        uint16_t adverb;
        std::vector<int32_t> numbers, shape;
        // The expected form and kind flags together. Empty results have no HASINTEGER, and the {3,
        // 1} result carries ISVECTOR although its rank is 2.
        uint32_t form;
    } rows[] = {
        {"vector", [] { return integers({7, 8, 9}); }, 0, {8, 9}, {2}, ISVECTOR | HASINTEGER},
        {"two", [] { return integers({8, 9}); }, 0, {9}, {1}, ISVECTOR | ISONEELEMENT | HASINTEGER},
        {"one", [] { return integers({9}); }, 0, {}, {0}, ISVECTOR | ISEMPTY},
        {"scalar", [] { return scalar(integer(9)); }, 0, {}, {}, ISEMPTY},
        {"scalar reducing", [] { return scalar(integer(9)); }, REDUCE, {}, {0}, ISVECTOR | ISEMPTY},
        {"matrix", [] { return integerarray({1, 2, 3, 4, 5, 6}, {3, 2}); }, 0, {4, 5, 6}, {3, 1},
         ISVECTOR | HASINTEGER},
        {"matrix reducing", [] { return integerarray({1, 2, 3, 4, 5, 6}, {3, 2}); }, REDUCE, {4, 5, 6}, {3},
         ISVECTOR | HASINTEGER},
        {"two reducing", [] { return integers({7, 8}); }, REDUCE, {8}, {}, ISSCALAR | HASINTEGER},
        {"three reducing", [] { return integers({7, 8, 9}); }, REDUCE, {8, 9}, {2}, ISVECTOR | HASINTEGER},
        {"one row", [] { return integerarray({1, 2, 3}, {3, 1}); }, 0, {}, {0, 0}, ISEMPTY},
        {"one row reducing", [] { return integerarray({1, 2, 3}, {3, 1}); }, REDUCE, {}, {0}, ISVECTOR | ISEMPTY},
        {"one element matrix", [] { return integerarray({1}, {1, 1}); }, 0, {}, {0, 0}, ISEMPTY},
    };
    // REST drops the first item along the last axis: 7 8 9 gives 8 9, and {3, 2} gives {3, 1}.
    // REDUCE also removes that axis when one item is left, so the matrix gives {3} and 7 8 gives
    // the scalar 8, while 7 8 9 still gives a vector of two. When no row is left, {3, 1} gives {0,
    // 0}, or {0} with REDUCE.
    for (const row& r : rows) {
        for (bool shared : {false, true}) {
            SCOPED_TRACE(std::string(r.what) + (shared ? " shared" : ""));
            EXPECT_EQ(run(resttop, r.make(), r.adverb, shared), "");
            EXPECT_EQ(numbersof(top), r.numbers);
            EXPECT_EQ(shapeof(top), r.shape);
            EXPECT_EQ(top.type_details & (IS | CELLKINDS | COMPLEXED | STRUCTURED), r.form);
            again();
        }
    }
}

TEST_F(StructuralTest, RestRebuildsTheKinds) {
    struct row {
        const char* what;
        std::vector<data> (*make)();
        // The kinds of the remaining cells only. Dropping the integer leaves just HASREAL;
        // dropping the character leaves an integer and a real, still two kinds, so COMPLEXED
        // stays; dropping the only nested cell clears STRUCTURED.
        uint32_t kinds;
        int16_t depth;
    } rows[] = {
        {"integer, reals", [] { return std::vector<data>{integer(1), realcell(2), realcell(3)}; }, HASREAL, 1},
        {"char, integer, real", [] { return std::vector<data>{character('a'), integer(1), realcell(3)}; },
         HASINTEGER | HASREAL | COMPLEXED, 1},
        {"nested, integers", [] { return std::vector<data>{nested(integers({1})), integer(2), integer(3)}; },
         HASINTEGER, 1},
    };
    for (const row& r : rows) {
        for (bool shared : {false, true}) {
            SCOPED_TRACE(std::string(r.what) + (shared ? " shared" : ""));
            run(resttop, vector(r.make()), 0, shared);
            EXPECT_EQ(top.type_details & KINDMASK, r.kinds);
            EXPECT_EQ(top.element.depth, r.depth);
            again();
        }
    }
    // A nested cell two levels deep.
    run(resttop, vector({integer(1), nested(vector({nested(integers({1}))})), realcell(3)}));
    // COMPLEXED is absent because the nested cell does not count as a second kind beside the real.
    EXPECT_EQ(top.type_details & KINDMASK, HASREAL | STRUCTURED) << "STRUCTURED is no kind of REST's";
    EXPECT_EQ(top.element.depth, 2);  // the builders give every vector depth 1
    again();
    run(resttop, vector({nested(integers({1}))}));
    // An emptied nested vector keeps STRUCTURED, whereas an emptied integer vector loses
    // HASINTEGER.
    EXPECT_EQ(top.type_details & (STRUCTURED | ISEMPTY), STRUCTURED | ISEMPTY);
}

}  // namespace
