// pairframe_test.cpp: nested values lent to the calls on their parts.
//
// A scalar function over a nested value that a name also holds makes its
// result in new blocks and lends the parts of the value to the calls on its
// nested pairs and elements, without the references of copies; over a value
// the stack alone holds it writes in place. Both ways must give one result,
// leave every count of the held value as it found it, and give back every
// block they made once the result goes.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/structures.h"
#include "session.h"
#include "storage/blocks.h"

namespace {

// The counts of every block reachable from a value, depth first: data and
// shape blocks, and the nested-value block of each nested cell.
void countsof(const pointer& value, std::vector<int32_t>& counts) {
    if (value.shape_pointer) counts.push_back(blockcount(value.shape_pointer));
    if (!value.data_pointer || value.rank < 0) return;
    counts.push_back(blockcount(value.data_pointer));
    const uint32_t cells = value.rank == SCALAR ? 1 : value.elements;
    for (uint32_t k = 0; k < cells; ++k) {
        const data& cell = value.data_pointer[k];
        if (cell.head.type != SUBARRAY || !cell.Subarray.pointer) continue;
        const pointer* holder = static_cast<const pointer*>(cell.Subarray.pointer);
        counts.push_back(blockcount(holder));
        countsof(*holder, counts);
    }
}

class LentValues : public Session {
protected:
    // The counts of the blocks of the value that the program `text` leaves
    // on top of the stack, which is dropped again.
    std::vector<int32_t> countsafter(const std::string& text) {
        run(text);
        std::vector<int32_t> counts;
        if (sp > &stack[0][0]) countsof(*sp, counts);
        dropstack();
        return counts;
    }
};

// X stands for the value: a name's (shared: new blocks, lent parts) or a
// copy that the stack alone holds (written in place).
const char* const operations[] = {
    "X 1 ADD",        "2 X SUBTRACT",  "X 3 SUBTRACT", "X DUP ADD",    "X X MULTIPLY",
    "X 0 EQUAL",      "X DUP IDENTICAL", "X 1 CIRCULAR", "X NEGATIVE", "X FLOOR",
    "X MONADIC NEGATIVE ; EACH",
};

std::string with(const char* operation, const std::string& value) {
    std::string text = operation;
    for (size_t at; (at = text.find('X')) != std::string::npos;) text.replace(at, 1, value);
    return text;
}

TEST_F(LentValues, ASharedValueAndAnUnsharedOneGiveOneResultAndTheSharedOneKeepsItsCounts) {
    const struct {
        const char* what;
        const char* value;
    } values[] = {
        {"nested at several levels", "((1 2) ((3 4.5) (5 (6 7))))"},
        {"empty vectors among the nested ones", "((1 2) () ((3) ()))"},
        {"a chain 40 deep", "(1 2.5) 40 DYADIC DISCARD ENCLOSE ; LOOP"},
        {"pairs", "6 INTERVAL MONADIC DUP CATENATE ; EACH"},
        {"one value shared at every level", "(1 2) ENCLOSE 2 RESHAPE ENCLOSE 2 RESHAPE ENCLOSE 2 RESHAPE"},
    };
    for (const auto& value : values) {
        SCOPED_TRACE(value.what);
        run(std::string(value.value) + " @held SET .");
        dropstack();
        const std::vector<int32_t> counts = countsafter("held");
        ASSERT_FALSE(counts.empty());
        for (const char* operation : operations) {
            SCOPED_TRACE(operation);
            const long before = liveblocks();
            const Session::output shared = run(with(operation, "held") + " .");
            dropstack();
            const Session::output unshared = run(with(operation, "held NEGATIVE NEGATIVE") + " .");
            dropstack();
            EXPECT_EQ(shared.out, unshared.out);
            EXPECT_EQ(shared.err, "");
            EXPECT_EQ(unshared.err, "");
            EXPECT_EQ(liveblocks(), before);
            EXPECT_EQ(countsafter("held"), counts);
        }
    }
}

// A refusal deep inside a lent value, and an interrupt-free error of the
// pair's shapes: the held value keeps its counts and the call gives back
// what it made.
TEST_F(LentValues, ARefusalInsideALentValueLeavesItsCounts) {
    run("((1 2) ((3 4) ('ab' 5))) @odd SET ((1 2) ((3 4) (5 6 7))) @uneven SET .");
    dropstack();
    const std::vector<int32_t> oddcounts = countsafter("odd"), unevencounts = countsafter("uneven");
    const char* const refused[] = {"odd 1 ADD .", "odd NEGATIVE .", "odd DUP ADD .",
                                   "uneven ((1 2) ((3 4) (5 6))) ADD .", "odd MONADIC NEGATIVE ; EACH ."};
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        run(text);
        dropstack();
        const long before = liveblocks();
        const Session::output shown = run(text);
        dropstack();
        EXPECT_NE(shown.err, "");
        EXPECT_EQ(liveblocks(), before);
        EXPECT_EQ(countsafter("odd"), oddcounts);
        EXPECT_EQ(countsafter("uneven"), unevencounts);
    }
}

}  // namespace
