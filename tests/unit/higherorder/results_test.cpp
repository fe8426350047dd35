// results_test.cpp: what RESULT keeps: the text cache in a function's END cell,
// the remembered value's references, and the probable mark of its arguments.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "context.h"
#include "core/globals.h"
#include "frontend/compilation.h"
#include "frontend/fill.h"
#include "machine/machine.h"
#include "report/exception.h"
#include "storage/compact.h"
#include "storage/references.h"
#include "storage/symtab.h"

namespace {

// Runs program texts at level 0 and keeps the stack between runs, so a test can look at the value
// one run left and then run another program over it.
class Remembered : public ::testing::Test {
protected:
    pointer* const bottom = &stack[0][1];
    // Slot 0 stands for the empty stack: the first value goes to slot 1, so sp equals bottom when
    // exactly one value is left.
    pointer* sp = &stack[0][0];
    pointer area[MAXINSTRUCTIONS];

    static void SetUpTestSuite() { setupcontextzero(); }

    void SetUp() override {
        std::memset(area, 0, sizeof area);
        stacktop = stacktops[0];
        endprocess = 0;
    }

    // Values are dropped from the top down to slot 1; slot 0 holds none and is not released.
    void TearDown() override {
        while (sp > &stack[0][0]) dropreference(sp--);
        EXPECT_EQ(currentlevel(), nullptr) << "levels left open";
    }

    void run(const char* text) {
        unsigned char* position = reinterpret_cast<unsigned char*>(const_cast<char*>(text));
        ASSERT_GT(fill(area, variables[0], quads[0], nullptr, &position, NORMAL), 0);
        // The new top is carried into the next run, and the cells in area are released only once
        // the machine has returned.
        sp = machine(area, variables[0], bottom, bottom, sp, quads[0], 1);
        releaseprogram(area);
    }

    static pointer* valueof(const char* name) {
        symbols* symbol = checkhash(memory[0], name);
        return symbol ? symbol->address : nullptr;
    }
};

TEST_F(Remembered, TheFunctionsTextIsCachedInItsEndCellAndTheResultGoesWithTheFunction) {
    run("MONADIC 1 ADD ; @memotestf SET .");
    run("(1 2 3) memotestf RESULT .");
    ASSERT_EQ(sp, bottom);
    pointer* function = valueof("memotestf");
    ASSERT_NE(function, nullptr);
    // The END cell lies one past the function's counted elements, at index elements.
    const pointer* end = reinterpret_cast<pointer*>(function->data_pointer) + function->elements;
    ASSERT_NE(end->shape_pointer, nullptr);
    const char* cache = reinterpret_cast<const char*>(end->shape_pointer);
    char* text = nullptr;
    size_t all = 0;
    const size_t textlength = keytext1(*function, 0, &text, &all, 0);
    // The cache is laid out as four zero bytes, a four-byte length, that many bytes of text and a
    // closing null, so the text starts at offset 8.
    uint32_t zero, length;
    std::memcpy(&zero, cache, 4);
    std::memcpy(&length, cache + 4, 4);
    EXPECT_EQ(zero, 0u);
    EXPECT_EQ(std::string(cache + 8, length), std::string(text, textlength));
    EXPECT_EQ(cache[8 + length], '\0');
    freeblock(text);

    // This plain pointer adds no reference of its own; the stack's reference keeps the block
    // readable after FORGET takes the count from 2 to 1.
    data* result = sp->data_pointer;
    EXPECT_EQ(blockcount(result), 2);  // the stack and the remembered entry
    run("@memotestf FORGET .");
    EXPECT_EQ(blockcount(result), 1);  // the entry went with the function
}

TEST_F(Remembered, AProbableArgumentMarksTheResultAndKeepsItsOwnMark) {
    run("MONADIC 1 ADD ; @memotestp SET 0.3 PROBABLY @memotestv SET .");
    ASSERT_TRUE(valueof("memotestv")->type_details & ISPROBABLE);
    run("memotestv memotestp RESULT .");
    EXPECT_TRUE(sp->type_details & ISPROBABLE);
    // The stack still holds the first result here, so sp now points at a second one above it.
    run("memotestv memotestp RESULT .");  // from the memo
    EXPECT_TRUE(sp->type_details & ISPROBABLE);
    // The flag was cleared in the stack's copies only.
    EXPECT_TRUE(valueof("memotestv")->type_details & ISPROBABLE);
    run("@memotestp FORGET .");
}

}  // namespace
