// values_test.cpp: the makers of small values (storage/values.h): what each
// gives, and that storage refused to one leaves its cell and the blocks as
// they were.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "report/exception.h"
#include "storage/blocks.h"
#include "storage/references.h"
#include "storage/values.h"

namespace {

class ValueMakers : public ::testing::Test {
protected:
    long blocksbefore = 0;
    void SetUp() override { blocksbefore = liveblocks(); }
    void TearDown() override {
        if (blocksbefore >= 0) {
            EXPECT_EQ(liveblocks(), blocksbefore);
        }
    }
};

// A fresh counted block, as every maker leaves it: count 1, marked plain
// (its cells, integers and characters without names, own nothing).
void expectfresh(const void* block) {
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(blockcount(block), 1);
    EXPECT_EQ(blockmark(block), PLAINBLOCK);
}

// An INTEGER cell of the subtype, without a name or qualifiers.
void expectinteger(const data& cell, int32_t number, uint16_t subtype = _NUMBER_) {
    EXPECT_EQ(cell.Integer.type, uint32_t(INTEGER));
    EXPECT_EQ(cell.Integer.subtype, subtype);
    EXPECT_EQ(cell.Integer.subdetail, 0u);
    EXPECT_EQ(cell.Integer.number, number);
    EXPECT_EQ(cell.Integer.name_pointer, nullptr);
}

TEST_F(ValueMakers, BlocksOfIntegerCells) {
    struct blockcase {
        uint32_t n;
        int32_t value;
    };
    for (const blockcase& c : std::vector<blockcase>{{1, 0}, {1, -7}, {3, 5}, {8, 1073741823}}) {
        SCOPED_TRACE("n " + std::to_string(c.n) + ", value " + std::to_string(c.value));
        data* block = integerblock(c.n, c.value);
        expectfresh(block);
        for (uint32_t k = 0; k < c.n; ++k) expectinteger(block[k], c.value);
        releaseblock(block);
    }
    for (uint32_t length : {0u, 1u, 42u}) {
        SCOPED_TRACE("shape of " + std::to_string(length));
        data* shape = vectorshape(length);
        expectfresh(shape);
        expectinteger(*shape, int32_t(length));
        releaseblock(shape);
    }
}

// The descriptor each maker writes, field by field, over a cell that held
// something else before (the maker takes no notice of it).
struct descriptorcase {
    std::string what;
    std::function<void(pointer*)> make;
    int32_t rank;
    uint32_t flags;
    uint32_t elements;
    int16_t depth;
    int32_t extent;             // the shape's one cell; -1: no shape block
    std::vector<int32_t> cells; // INTEGER numbers or character codes
};

TEST_F(ValueMakers, Descriptors) {
    const std::vector<descriptorcase> cases = {
        {"integer scalar", [](pointer* p) { integerscalar(p, 42); }, SCALAR, ISSCALAR | HASINTEGER, 1, 0, -1, {42}},
        {"boolean scalar", [](pointer* p) { integerscalar(p, 1, _BOOLEAN_); }, SCALAR, ISSCALAR | HASINTEGER, 1, 0,
         -1, {1}},
        {"empty vector", [](pointer* p) { emptyvector(p); }, VECTOR, ISVECTOR | ISEMPTY, 0, 0, 0, {}},
        {"empty vector of characters", [](pointer* p) { emptyvector(p, true); }, VECTOR,
         HASASCII | ISVECTOR | ISEMPTY, 0, 0, 0, {}},
        {"no characters", [](pointer* p) { charactervalue(p, "", 0); }, VECTOR, HASASCII | ISVECTOR | ISEMPTY, 0, 1,
         0, {}},
        {"one character", [](pointer* p) { charactervalue(p, "q", 1); }, SCALAR, ISSCALAR | HASASCII, 1, 0, -1,
         {'q'}},
        {"characters", [](pointer* p) { charactervalue(p, "ab\xff", 3); }, VECTOR, ISVECTOR | HASASCII, 3, 1, 3,
         {'a', 'b', 0xff}},
    };
    for (const descriptorcase& c : cases) {
        SCOPED_TRACE(c.what);
        pointer cell{};
        cell.rank = ADDRESS;
        cell.type_details = ISLOCAL;
        cell.Named_Union.Processor_Domain[1] = 9;
        c.make(&cell);
        EXPECT_EQ(cell.rank, c.rank);
        EXPECT_EQ(cell.type_details, c.flags);
        EXPECT_EQ(cell.elements, c.elements);
        EXPECT_EQ(cell.element.depth, c.depth);
        EXPECT_EQ(cell.Named_Union.Processor_Domain[0], 0u);
        EXPECT_EQ(cell.Named_Union.Processor_Domain[1], 0u);
        if (c.extent < 0) {
            EXPECT_EQ(cell.shape_pointer, nullptr);
        } else {
            expectfresh(cell.shape_pointer);
            expectinteger(*cell.shape_pointer, c.extent);
        }
        if (c.cells.empty()) {
            EXPECT_EQ(cell.data_pointer, nullptr);
        } else {
            expectfresh(cell.data_pointer);
            for (size_t k = 0; k < c.cells.size(); ++k) {
                const data& element = cell.data_pointer[k];
                if (cell.type_details & HASASCII) {
                    EXPECT_EQ(element.Ascii.type, uint32_t(ASCII));
                    EXPECT_EQ(element.Ascii.subtype, 0u);
                    EXPECT_EQ(int32_t(element.Ascii.character), c.cells[k]);
                } else {
                    expectinteger(element, c.cells[k], c.what == "boolean scalar" ? _BOOLEAN_ : _NUMBER_);
                }
            }
        }
        dropreference(&cell);
    }
}

#ifdef QUENTH_FAULT_INJECTION
// Refused at each of its requests for storage, a maker leaves the cell it
// would have written as it was and gives back what it had made.
TEST_F(ValueMakers, RefusedStorageLeavesTheCell) {
    const std::vector<std::pair<std::string, std::function<void(pointer*)>>> makers = {
        {"integer scalar", [](pointer* p) { integerscalar(p, 3); }},
        {"empty vector", [](pointer* p) { emptyvector(p, true); }},
        {"characters", [](pointer* p) { charactervalue(p, "abc", 3); }},
    };
    for (const auto& [what, make] : makers) {
        for (long n = 1; n <= 2; ++n) {
            SCOPED_TRACE(what + ", request " + std::to_string(n));
            pointer cell{};
            cell.rank = VECTOR;
            cell.elements = 77;
            failallocation(n);
            bool refused = false;
            try {
                make(&cell);
            } catch (const ErrorJump&) {
                refused = true;
            }
            failallocation(0);
            if (refused) {
                EXPECT_EQ(cell.rank, VECTOR);
                EXPECT_EQ(cell.elements, 77u);
                EXPECT_EQ(cell.shape_pointer, nullptr);
                EXPECT_EQ(cell.data_pointer, nullptr);
            } else {
                dropreference(&cell);  // fewer requests than n: made whole
            }
            EXPECT_EQ(liveblocks(), blocksbefore);
        }
    }
}
#endif

}  // namespace
