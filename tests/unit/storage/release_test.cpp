// release_test.cpp: what a program leaves behind once it has run.
//
// The tests compile their programs as the main loop does, run them at level 0,
// release each program after its run and finally drop the stack; every block
// made on the way must then be gone again (liveblocks counts them in debug
// builds; elsewhere the count stays -1 and only the runs are checked). The
// programs make no new global names, whose symbols would rightly stay. The
// last test calls the dyadic engine on a value built by hand.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "context.h"
#include "core/globals.h"
#include "core/operationtable.h"
#include "frontend/fill.h"
#include "machine/machine.h"
#include "report/exception.h"
#include "session.h"
#include "storage/references.h"
#include "storage/symtab.h"

namespace {

// A session whose programs' output is gathered across its runs.
class Release : public Session {
protected:
    std::string shown;
    std::string errors;

    void run(const std::string& text) {
        output printed = Session::run(text);
        errors += printed.err;
        shown += printed.out;
    }

    // The blocks that the programs, run in turn, leave alive with the stack
    // dropped; always 0 where blocks are not counted.
    long leftover(const std::vector<std::string>& programs) {
        long before = liveblocks();
        for (const std::string& text : programs) run(text);
        dropstack();
        return liveblocks() - before;
    }
};

// A named constant's cell owns its name; every copy of the constant takes a
// reference on it, which dropping the copy gives back while the program's
// constant still holds the cell.
TEST_F(Release, ANamedConstantGivesBackItsNameWhateverDropsIt) {
    const std::vector<std::vector<std::string>> cases = {
        {"1 #PI + .\n"},                    // the right operand of a dyadic function
        {"#PI 1 + .\n"},                    // the left one
        {"#PI (1 2 3) MULTIPLY .\n"},       // a scalar extended over an array
        {"#PI DUPLICATE ADD .\n"},          // two copies of one constant
        {"#PI NEGATIVE .\n"},               // a monadic function
        {"#PI DISCARD 1 .\n"},              // a stack word
        {"#E .\n", "DISCARD 2 .\n"},        // a copy that outlives its program
        {"#IO 1 + .\n"},                    // a system variable's named cell
    };
    for (const std::vector<std::string>& programs : cases)
        EXPECT_EQ(leftover(programs), 0) << programs[0] << errors;
    EXPECT_EQ(errors, "");
    EXPECT_NE(shown.find("4.141592654"), std::string::npos) << shown;
}

// The results that INTERVAL, the engines, COMPRESS and CATENATE mark as
// owning nothing, met by named cells: joined to them, stored over their cells
// by EACH in place, or carried through them; every name comes back.
TEST_F(Release, NamedCellsInsidePlainResultsAreGivenBack) {
    run("0 @releasep SET .\n");  // the global name, made before counting
    const std::vector<std::vector<std::string>> cases = {
        {"#PI 3 INTERVAL , DISCARD .\n"},
        {"3 INTERVAL #IO , DISCARD .\n"},
        {"3 INTERVAL 1 + #PI , (1 0 1 1) COMPRESS DISCARD .\n"},
        {"3 INTERVAL NEGATIVE #E , DISCARD .\n"},
        {"3 INTERVAL MONADIC DISCARD #PI ; EACH DISCARD .\n"},
        {"3 INTERVAL MONADIC DISCARD #PI ; EACH (1 1 1) , DISCARD .\n"},
        {"3 INTERVAL MONADIC DISCARD #IO ; EACH 1 + DISCARD .\n"},
        {"#IO 3 INTERVAL , @releasep SET .\n", "releasep releasep , DISCARD releasep (1 0 1 1) COMPRESS DISCARD .\n",
         "0 @releasep SET .\n"},  // a value that a variable holds while copies go
    };
    for (const std::vector<std::string>& programs : cases)
        EXPECT_EQ(leftover(programs), 0) << programs[0] << errors;
    EXPECT_EQ(errors, "");
}

// A name or address cell holds a count on its name: the symbol's own, or a
// copy of its own for a prefixed form. The program's release, and the release
// of a function's code block and of its running copy, give it back.
TEST_F(Release, NameCellsGiveBackTheirNames) {
    // The global name, made before counting; its value a counted block of its
    // own (a small integer literal shares a permanent one).
    run("5000 @releasex SET .\n");
    const std::vector<std::vector<std::string>> cases = {
        {"releasex releasex ADD DISCARD .\n"},
        {"_releasex DISCARD .\n"},                          // a prefixed name: a copy
        {"@_releasex DISCARD .\n"},                         // and its address
        {"VARS 1 NILADIC releasex _releasex ADD ; YIELDTO .\n"},
        {"VARS 1 NILADIC releasex _releasex ADD ; DISCARD 1 .\n"},
    };
    for (const std::vector<std::string>& programs : cases)
        EXPECT_EQ(leftover(programs), 0) << programs[0] << errors;
    // FORGET drops the symbol's value, its count on the name and on the value
    // cell, and a node of the bucket's chain; the program's cell gives back
    // the last counts on the name and the value cell. (Uncounted builds: 0.)
    const long gone = leftover({"@releasex FORGET .\n"});
    if (liveblocks() >= 0) {
        EXPECT_EQ(gone, -4) << "the value, the name, the value cell and a node";
    }
    EXPECT_EQ(errors, "");
    EXPECT_NE(shown.find("10"), std::string::npos) << shown;
}

// The cell of a numbered local owns the block of its number: the program's
// release and the release of a function's code block give it back, also when
// the compiler refused the local.
TEST_F(Release, NumberedLocalsGiveBackTheirNumbers) {
    const std::vector<std::vector<std::string>> cases = {
        {"3 VARS 1 MONADIC @&1 SET &1 &1 ADD ; YIELDTO .\n"},
        {"1 2 3 VARS 2 TRIADIC @&1 SET @&2 SET &1 &2 SUBTRACT ADD ; YIELDTO .\n"},
        {"4 VARS 1 MONADIC &1 ; YIELDTO .\n"},          // a local never set: error 23
        {"VARS 1 NILADIC 5 @&1 SET &1 ; DISCARD 1 .\n"},  // a function value dropped unrun
        {"&1 .\n"},                                     // outside a function: error 151
        {"VARS 1 NILADIC &2 ; DISCARD 1 .\n"},          // beyond the declared ones: error 152
    };
    for (const std::vector<std::string>& programs : cases)
        EXPECT_EQ(leftover(programs), 0) << programs[0] << errors;
    for (const char* number : {"\n23 - ", "\n151 - ", "\n152 - "})
        EXPECT_NE(errors.find(number), std::string::npos) << number;
}

// YIELD gives the function on top a copy of its code block, whose cells take
// their own references (a local's number, a name's value cell and table among
// them), and hangs a continuation on the copy's header, which the last
// release of the copy gives back with it.
TEST_F(Release, AYieldedBodyGivesBackTheReferencesOfItsCopy) {
    const std::vector<std::vector<std::string>> cases = {
        {"NILADIC 5 ; YIELD .\n"},
        {"VARS 1 NILADIC 7 @&1 SET &1 ; YIELD .\n"},
        {"NILADIC 3 @.y SET .y $z ; YIELD .\n"},
    };
    for (const std::vector<std::string>& programs : cases) {
        long before = liveblocks();
        for (const std::string& text : programs) run(text);
        dropstack();
        EXPECT_EQ(liveblocks() - before, 0) << programs[0] << errors;
    }
    EXPECT_EQ(errors, "");
}

// An operation's error inside a function jumps past the function's level to
// the level-0 run: the cells that level and the ones above it held (locals,
// arguments, operands) go with them.
TEST_F(Release, AnErrorInsideAFunctionGivesBackWhatItsLevelsHeld) {
    const std::vector<std::string> cases = {
        "(1 2 3) VARS 1 MONADIC @&1 SET &1 &1 (1 2) ADD ; YIELDTO .\n",
        "(4 5 6) MONADIC DUPLICATE MONADIC (1 2) ADD ; YIELDTO ; YIELDTO .\n",
    };
    for (const std::string& program : cases) {
        errors.clear();
        EXPECT_EQ(leftover({program}), 0) << program;
        EXPECT_NE(errors.find("17 - dyadic function arguments are not conformable."), std::string::npos) << program;
    }
}

// The dyadic engine pushes the nested values of a nested pair for a call of its
// own: a pushed scalar whose cell is named references the name as any copy of
// a scalar does, since the call's release of its operand gives one back. (The
// value is the stack's alone, so the call works in it in place; the nested
// scalar has a second holder, as a cell copied into another block would.)
TEST_F(Release, ANestedNamedScalarKeepsItsNameThroughANestedPair) {
    long before = liveblocks();
    data* inner = static_cast<data*>(getblock(sizeof(data)));
    inner->Real.type = REAL;
    inner->Real.subdetail = NAMED;
    inner->Real.number = 1.5;
    inner->Real.name_pointer = stringdup("n");
    auto* nested = static_cast<pointer*>(getblock(sizeof(pointer)));
    nested->rank = SCALAR;
    nested->type_details = ISSCALAR | HASREAL;
    nested->elements = 1;
    nested->data_pointer = inner;

    pointer* top = bottom;
    top[0] = pointer{};
    top[0].rank = 1;
    top[0].type_details = ISVECTOR | STRUCTURED | COMPLEXED | HASINTEGER | HASREAL;
    top[0].element.depth = 2;
    top[0].elements = 2;
    top[0].shape_pointer = static_cast<data*>(getblock(sizeof(data)));
    top[0].shape_pointer->Integer.type = INTEGER;
    top[0].shape_pointer->Integer.number = 2;
    data* cells = top[0].data_pointer = static_cast<data*>(getblock(2 * sizeof(data)));
    cells[0].Subarray.type = SUBARRAY;
    cells[0].Subarray.pointer = nested;
    cells[1].Integer.type = INTEGER;
    cells[1].Integer.number = 2;
    top[1] = summation;
    top[1].type_details = ISSCALAR | HASINTEGER;
    top[1].data_pointer = static_cast<data*>(getblock(sizeof(data)));
    top[1].data_pointer->Integer.type = INTEGER;
    top[1].data_pointer->Integer.number = 10;

    holdblock(nested);
    referencepoint(nested);

    pointer* stacked = top + 1;
    add(&stacked, nullptr, quads[0]);
    ASSERT_EQ(stacked, top);
    ASSERT_EQ(top->data_pointer[0].head.type, SUBARRAY);
    const pointer* sum = static_cast<const pointer*>(top->data_pointer[0].Subarray.pointer);
    EXPECT_DOUBLE_EQ(sum->data_pointer->Real.number, 11.5);
    EXPECT_EQ(top->data_pointer[1].Integer.number, 12);
    dereferencepoint(top);
    ASSERT_NE(inner->Real.name_pointer, nullptr);  // the other holder still has the name
    EXPECT_STREQ(inner->Real.name_pointer, "n");
    dereferencepoint(nested);
    releaseblock(nested);
    EXPECT_EQ(liveblocks(), before);
}

}  // namespace
