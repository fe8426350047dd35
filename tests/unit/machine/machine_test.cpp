// machine_test.cpp: the machine on programs built cell by cell.
//
// Each test writes a program into its own area, runs it on context 0's stack
// and looks at the stack, the reports and the reference counts afterwards.
// Debug builds also check that every block a test made is released again.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "context.h"
#include "core/globals.h"
#include "core/tokens.h"
#include "machine/levels.h"
#include "machine/machine.h"
#include "report/exception.h"
#include "storage/references.h"
#include "storage/symtab.h"

namespace {

/* Cells. */

data* integercell(int32_t n) {
    data* cell = static_cast<data*>(getblock(sizeof(data)));
    cell->Integer.type = INTEGER;
    cell->Integer.subtype = _NUMBER_;
    cell->Integer.number = n;
    return cell;
}

pointer integer(int32_t n) {
    pointer cell{};
    cell.rank = SCALAR;
    cell.type_details = ISSCALAR | HASINTEGER;
    cell.elements = 1;
    cell.data_pointer = integercell(n);
    return cell;
}

pointer vector(std::vector<int32_t> values) {
    pointer cell{};
    cell.rank = VECTOR;
    cell.type_details = ISVECTOR | HASINTEGER;
    cell.shape_pointer = integercell(static_cast<int32_t>(values.size()));
    cell.element.depth = 1;
    cell.elements = static_cast<uint32_t>(values.size());
    data* cells = static_cast<data*>(getblock(values.size() * sizeof(data)));
    for (size_t i = 0; i < values.size(); ++i) {
        cells[i].Integer.type = INTEGER;
        cells[i].Integer.number = values[i];
    }
    cell.data_pointer = cells;
    return cell;
}

pointer empty() {
    pointer cell{};
    cell.rank = VECTOR;
    cell.type_details = ISVECTOR | ISEMPTY;
    cell.shape_pointer = integercell(0);
    return cell;
}

pointer op(uint16_t verb, uint16_t adverb = 0) {
    pointer cell{};
    cell.rank = OPERATOR;
    cell.type_details = ISOPERATOR;
    cell.shape_pointer = reinterpret_cast<data*>(stringdup(Instructions[verb]));
    cell.element.operator_.verb = verb;
    cell.element.operator_.adverb = adverb;
    return cell;
}

// The index of a numbered local. Nothing releases the index block of a local's
// cell, so the tests keep theirs in static storage.
struct { int32_t header[2]; data cell; } localindex[8];

pointer numberedlocal(int32_t rank, int n) {
    pointer cell{};
    cell.rank = rank;
    cell.type_details = rank == LOCAL_VARIABLE ? ISVARIABLE | ISLOCAL : ISLOCAL | ISADDRESS;
    cell.elements = 1;
    localindex[n].cell.Integer.type = INTEGER;
    localindex[n].cell.Integer.number = n - 1;
    cell.data_pointer = &localindex[n].cell;
    return cell;
}
pointer local(int n) { return numberedlocal(LOCAL_VARIABLE, n); }
pointer localaddress(int n) { return numberedlocal(LOCAL_ADDRESS, n); }

// A function value: the header cell and its code block (header copy, body,
// FUNCTIONEND, end cell). The body's cells go into the block.
pointer function(int16_t arguments, uint16_t locals, std::vector<pointer> body, uint32_t flags = 0) {
    uint32_t k = static_cast<uint32_t>(body.size()) + 1;
    pointer* cells = static_cast<pointer*>(getblock((size_t(k) + 2) * sizeof(pointer)));
    pointer header{};
    header.rank = FUNCTION;
    header.type_details = ISFUNCTION | flags;
    header.shape_pointer = reinterpret_cast<data*>(stringdup("F"));
    header.element.function.arguments = arguments;
    header.element.function.locals = locals;
    header.elements = k + 1;
    header.data_pointer = reinterpret_cast<data*>(cells);
    cells[0] = header;
    cells[0].elements = k;
    for (size_t i = 0; i < body.size(); ++i) cells[i + 1] = body[i];
    cells[k] = op(FUNCTIONEND);
    return header;
}

// Name cells as the compiler writes them: a count on the symbol's own name,
// unbound. Releasing the program area gives the count back.
pointer variable(symbols* symbol) {
    holdblock(symbol->name);
    pointer cell{};
    cell.rank = VARIABLE;
    cell.type_details = ISVARIABLE | ISOPERATOR;
    cell.shape_pointer = reinterpret_cast<data*>(symbol->name);
    cell.element.adverb = SGIG;
    cell.elements = static_cast<uint32_t>(std::strlen(symbol->name));
    return cell;
}

pointer address(symbols* symbol) {
    pointer cell = variable(symbol);
    cell.rank = ADDRESS;
    cell.type_details = ISADDRESS | ISOPERATOR;
    return cell;
}

int32_t number(const pointer& cell) { return cell.data_pointer->Integer.number; }

/* The fixture: context 0 once per process, a program area per test. */

symbols* x;
symbols* y;

class Machine : public ::testing::Test {
protected:
    pointer area[MAXINSTRUCTIONS];
    pointer* const bottom = &stack[0][1];
    pointer* sp = &stack[0][0];
    long livebefore = 0;
    std::string errors;

    static void SetUpTestSuite() {
        setupcontextzero();
        x = hashtab(memory[0], stringdup("machinetestx"));
        y = hashtab(memory[0], stringdup("machinetesty"));
    }

    void SetUp() override {
        std::memset(area, 0, sizeof area);
        stacktop = stacktops[0];
        endprocess = 0;
        A_Problem = 0;
        livebefore = liveblocks();
    }

    void TearDown() override {
        while (sp > &stack[0][0]) dropreference(sp--);
        for (symbols* symbol : {x, y}) {
            dropreference(symbol->address);
            *symbol->address = pointer{};
            symbol->address->rank = ADDRESS;
        }
        releaseprogram(area);
        EXPECT_EQ(depth, 0u) << "levels left open";
        if (livebefore >= 0) {
            EXPECT_EQ(liveblocks(), livebefore) << "blocks leaked or freed twice";
        }
    }

    void program(std::vector<pointer> cells) {
        for (size_t i = 0; i < cells.size(); ++i) area[i] = cells[i];
        area[cells.size()] = pointer{};
    }

    // Runs the program as a nested run (no display), with the reports captured.
    void run(unsigned level = 1) {
        testing::internal::CaptureStderr();
        sp = machine(area, variables[0], bottom, bottom, sp, quads[0], level);
        errors = testing::internal::GetCapturedStderr();
    }

    std::string runshown() {
        testing::internal::CaptureStdout();
        run(0);
        return testing::internal::GetCapturedStdout();
    }

    long count() const { return sp - &stack[0][0]; }
    bool reported(int number) const {
        char text[24];
        std::snprintf(text, sizeof text, "\n%d - ", number);
        return errors.find(text) != std::string::npos;
    }
};

/* The loop and the cell kinds. */

TEST_F(Machine, DataCellsArePushedWithAReference) {
    program({integer(5), vector({1, 2, 3})});
    run();
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(number(sp[-1]), 5);
    EXPECT_EQ(sp[0].data_pointer, area[1].data_pointer);  // a copy, sharing the block
    EXPECT_EQ(blockcount(area[1].data_pointer), 2);
    EXPECT_EQ(blockcount(area[1].shape_pointer), 2);
    EXPECT_EQ(errors, "");
}

TEST_F(Machine, AnEmptyProgramReturnsTheStackAsItWas) {
    program({integer(1)});
    run();
    pointer* before = sp;
    releaseprogram(area);
    program({});
    run();
    EXPECT_EQ(sp, before);
    EXPECT_EQ(errors, "");
}

TEST_F(Machine, APushMayStartFromTheStackTopButNotAboveIt) {
    stacktop = &stack[0][2];
    program({integer(1), integer(2), integer(3), integer(4), integer(5)});
    runshown();
    EXPECT_EQ(count(), 3);  // the third push started from stacktop itself
    EXPECT_TRUE(reported(806));
    EXPECT_EQ(number(*sp), 3);
}

TEST_F(Machine, AnUnknownNameIsError23AndEndsTheLevel) {
    program({integer(1), variable(x), integer(2)});
    run();
    EXPECT_TRUE(reported(23));
    EXPECT_EQ(count(), 1);
}

TEST_F(Machine, ANameCellPushesTheBoundValueAndCachesTheBinding) {
    program({integer(42), address(x), op(SET), variable(x), variable(x)});
    run();
    ASSERT_EQ(count(), 2) << errors;
    EXPECT_EQ(number(sp[0]), 42);
    EXPECT_EQ(area[3].data_pointer, reinterpret_cast<data*>(x->address));
    EXPECT_EQ(area[3].Named_Union.ConText, variables[0]->symbol_table);
    EXPECT_EQ(blockcount(x->address->data_pointer), 4);  // the constant, the variable, two copies
}

TEST_F(Machine, UnusableCellsEndTheLevelWithTheirMessage) {
    pointer unused{}, invalid{};
    unused.rank = UNUSED;
    unused.type_details = ISVARIABLE;
    invalid.rank = INVALID;
    invalid.type_details = ISVARIABLE;
    program({integer(1), unused, integer(2)});
    run();
    EXPECT_EQ(errors, " Unused type:");
    EXPECT_EQ(count(), 1);
    releaseprogram(area);
    program({integer(3), invalid, integer(4)});
    run();
    EXPECT_EQ(errors, " Unusable symbol:");
    EXPECT_EQ(count(), 2);
}

TEST_F(Machine, AConditionalCellBeforeAnyCheckIsRefused) {
    pointer yes = integer(1), no = integer(2);
    yes.type_details |= CONDITIONAL | YES;
    no.type_details |= CONDITIONAL;
    program({yes});
    run();
    EXPECT_TRUE(reported(147));
    releaseprogram(area);
    program({no});
    run();
    EXPECT_TRUE(reported(148));
    EXPECT_EQ(count(), 0);
}

TEST_F(Machine, CellsAreCountedCommentsAreNot) {
    pointer comment = op(NOOP);
    releaseblock(comment.shape_pointer);
    comment.shape_pointer = reinterpret_cast<data*>(stringdup("\"a comment\""));
    program({integer(1), comment, op(NOOP), integer(2)});
    operators = 0;
    run();
    EXPECT_EQ(operators, 3u);
}

/* The operand check and the dispatch. */

struct Needs {
    uint16_t token;
    int operands;   // pushed before the instruction
    bool refused;   // with 800
};

TEST_F(Machine, TheOperandCheckCountsByClass) {
    const Needs cases[] = {
        {DUPLICATE, 0, true},  {DUPLICATE, 1, false}, {ADD, 1, true},    {SWAP, 0, false},
        {DISCARD, 0, false},   {RIGHT, 1, false},     {CLEAR, 0, false}, {DIP, 1, true},
        {DEEP, 2, true},       {ASSIGN, 1, true},     {FORGET, 0, true}, {RESHAPE, 1, true},
        {CONTEXT, 0, true},    {NOOP, 0, false},
    };
    for (const Needs& c : cases) {
        std::vector<pointer> cells;
        for (int i = 0; i < c.operands; ++i) cells.push_back(integer(i));
        cells.push_back(op(c.token));
        cells.push_back(integer(99));
        program(cells);
        run();
        EXPECT_EQ(reported(800), c.refused) << Instructions[c.token] << " " << errors;
        EXPECT_EQ(c.refused, count() == 0 || number(*sp) != 99) << Instructions[c.token];
        while (sp > &stack[0][0]) dropreference(sp--);
        releaseprogram(area);
    }
}

TEST_F(Machine, InstructionsNotCarriedOutKeepTheirOperands) {
    const uint16_t tokens[] = {
                               SCAN, REDUCEAXIS, SIN, LOG, PEEK,
                               POKE, GOTO, PARALLEL, WRAP, BASIC, SGIG, END_OF_TOKENS};
    for (uint16_t token : tokens) {
        program({integer(1), integer(2), integer(3), op(token), integer(99)});
        run();
        EXPECT_TRUE(reported(993)) << Instructions[token];
        ASSERT_EQ(count(), 3) << Instructions[token];
        EXPECT_EQ(number(*sp), 3);
        while (sp > &stack[0][0]) dropreference(sp--);
        releaseprogram(area);
    }
    program({integer(1), op(POSITION)});
    run();
    EXPECT_TRUE(reported(994));
    EXPECT_EQ(count(), 1);
}

TEST_F(Machine, AnEmptyOperandOfADyadicScalarIsTheOtherOnesResult) {
    // The operation is not called: ADD need not be built for these.
    program({vector({1, 2}), empty(), op(ADD), empty(), vector({3}), op(MULTIPLY), empty(), empty(), op(LESS)});
    run();
    ASSERT_EQ(count(), 3) << errors;
    EXPECT_EQ(sp[-2].data_pointer, area[0].data_pointer);
    EXPECT_EQ(sp[-1].data_pointer, area[4].data_pointer);
    EXPECT_EQ(sp[0].shape_pointer, area[6].shape_pointer);  // the left one of two empties
    EXPECT_EQ(blockcount(area[7].shape_pointer), 1);        // the right one was released
}

TEST_F(Machine, TheBlockOfADiscardedLargeSumServesTheNextSum) {
    // a b + DISCARD a b +: the operands are shared, so each sum needs a new
    // block of a million cells; the second must get the first one's back
    // rather than fresh pages.
    const std::vector<int32_t> values(1000000, 1);
    program({vector(values), vector(values), op(ADD)});
    run();
    ASSERT_EQ(count(), 1) << errors;
    data* first = sp->data_pointer;
    ASSERT_NE(first, area[0].data_pointer);
    ASSERT_NE(first, area[1].data_pointer);
    dropreference(sp--);
    run();
    ASSERT_EQ(count(), 1) << errors;
    EXPECT_EQ(sp->data_pointer, first);
    EXPECT_EQ(sp->data_pointer[0].Integer.number, 2);
    EXPECT_EQ(sp->data_pointer[999999].Integer.number, 2);
    dropreference(sp--);
    trimblocks();
}

TEST_F(Machine, FloorCeilingAndTruncateLeaveIntegersAlone) {
    operations = 0;
    program({integer(7), op(FLOOR), op(CEILING), op(TRUNCATE)});
    run();
    ASSERT_EQ(count(), 1) << errors;
    EXPECT_EQ(sp->data_pointer, area[0].data_pointer);
    EXPECT_EQ(sp->type_details, area[0].type_details);
    EXPECT_EQ(operations, 0.0);
}

/* Calls, frames and returns. */

TEST_F(Machine, AMonadicFunctionWithLocalsGetsItsFrameAndReturnsItsResults) {
    // [a b] f: f sees only b; its locals lie between a and b; its three
    // results end where its first local was.
    pointer f = function(1, 2, {localaddress(2), op(SET), integer(7), localaddress(1), op(ASSIGN), local(2),
                                local(1), op(SWAP)});
    program({integer(10), integer(20), f, op(YIELDTO)});
    run();
    ASSERT_EQ(count(), 4) << errors;
    EXPECT_EQ(number(sp[-3]), 10);
    EXPECT_EQ(number(sp[-2]), 7);
    EXPECT_EQ(number(sp[-1]), 7);
    EXPECT_EQ(number(sp[0]), 20);
    for (pointer* cell = bottom; cell <= sp; ++cell) EXPECT_GE(cell->rank, 0);
}

TEST_F(Machine, AFunctionThatLeavesNothingReturnsBelowItsFrame) {
    program({integer(1), integer(2), function(1, 1, {op(DISCARD)}), op(YIELDTO)});
    run();
    ASSERT_EQ(count(), 1) << errors;
    EXPECT_EQ(number(*sp), 1);
}

TEST_F(Machine, ANiladicFunctionCannotTouchItsCallersOperands) {
    program({integer(1), integer(2), function(0, 0, {op(CLEAR), op(DISCARD), integer(3)}), op(YIELDTO)});
    run();
    ASSERT_EQ(count(), 3) << errors;
    EXPECT_EQ(number(sp[-2]), 1);
    EXPECT_EQ(number(*sp), 3);
}

TEST_F(Machine, ANeadicFunctionWorksOnItsCallersOperands) {
    program({integer(1), integer(2), function(-1, 0, {op(DISCARD), op(DUPLICATE)}), op(YIELDTO)});
    run();
    ASSERT_EQ(count(), 2) << errors;
    EXPECT_EQ(number(sp[-1]), 1);
    EXPECT_EQ(number(sp[0]), 1);
}

TEST_F(Machine, AFunctionMarkedAsAnOperatorRunsWhenReached) {
    program({integer(4), function(1, 0, {op(DUPLICATE)}, ISOPERATOR)});
    run();
    ASSERT_EQ(count(), 2) << errors;
    EXPECT_EQ(number(*sp), 4);
}

TEST_F(Machine, TooFewArgumentsConsumeTheFunctionOnly) {
    program({integer(1), function(2, 1, {integer(5)}), op(YIELDTO)});
    run();
    EXPECT_TRUE(reported(800));
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(number(*sp), 1);
}

TEST_F(Machine, NoRoomForTheLocalsMovesNothing) {
    stacktop = &stack[0][3];
    program({integer(1), integer(2), function(1, 5, {integer(5)}), op(YIELDTO)});
    runshown();
    EXPECT_TRUE(reported(806));
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(number(sp[-1]), 1);
    EXPECT_EQ(number(sp[0]), 2);
}

TEST_F(Machine, ACalleeThatFailsReleasesItsLocalsAndHandsBackRealValues) {
    // The callee stores into one of its locals, then fails on an unset one:
    // its frame goes, and no unset local reaches the caller.
    pointer f = function(1, 2, {integer(8), localaddress(1), op(SET), integer(9), local(2), integer(10)});
    program({integer(1), f, op(YIELDTO), integer(11)});
    run();
    EXPECT_TRUE(reported(23));
    ASSERT_EQ(count(), 3) << errors;
    EXPECT_EQ(number(sp[-2]), 1);
    EXPECT_EQ(number(sp[-1]), 9);
    EXPECT_EQ(number(sp[0]), 11);  // the caller went on after the call
    for (pointer* cell = bottom; cell <= sp; ++cell) EXPECT_GE(cell->rank, 0);
}

TEST_F(Machine, AnEndInALevelOnItsCallersFrameKeepsTheCallersLocals) {
    // g is neadic without locals: it runs on f's frame. Its FUNCTIONEND (and a
    // RETURN) must not release f's locals or move f's operands over them.
    pointer g = function(-1, 0, {integer(6), op(RETURN)});
    pointer f = function(1, 1, {integer(5), localaddress(1), op(SET), g, op(YIELDTO), local(1)});
    program({f, integer(1), op(SWAP), op(YIELDTO)});
    run();
    ASSERT_EQ(count(), 3) << errors;
    EXPECT_EQ(number(sp[-2]), 1);
    EXPECT_EQ(number(sp[-1]), 6);
    EXPECT_EQ(number(sp[0]), 5);  // the local kept its value
    EXPECT_EQ(errors, "");
}

TEST_F(Machine, NumberedLocalsOutsideTheFrameAreRefused) {
    program({integer(3), localaddress(1), op(SET), integer(4)});
    run();
    EXPECT_TRUE(reported(151));
    ASSERT_EQ(count(), 1);  // nothing written, the level ended
    EXPECT_EQ(number(stack[0][1]), 3);
    EXPECT_EQ(stack[0][0].type_details, END);
    releaseprogram(area);
    while (sp > &stack[0][0]) dropreference(sp--);
    program({integer(1), function(1, 2, {local(3)}), op(YIELDTO)});
    run();
    EXPECT_TRUE(reported(152));
    ASSERT_EQ(count(), 1);  // the callee's argument, handed back
    EXPECT_EQ(number(*sp), 1);
}

// A runaway recursion ends its whole program with one report, whichever
// bound stops it, and the machine goes on: ending only the deepest level
// would let every caller go on, fail again and show a result.
TEST_F(Machine, ARunawayRecursionEndsItsProgramOnce) {
    // r calls itself without growing the stack; only the bound on levels
    // stops it. s pushes a 1 at each level until the stack is full.
    pointer r = function(-1, 0, {variable(x), op(YIELDTO)});
    pointer s = function(0, 1, {integer(1), localaddress(1), op(ASSIGN), variable(x), op(YIELDTO)});
    for (const pointer& recursion : {r, s}) {
        stacktop = recursion.data_pointer == s.data_pointer ? &stack[0][300] : stacktops[0];
        program({integer(7), recursion, address(x), op(SET), variable(x), op(YIELDTO), integer(5)});
        const std::string shown = runshown();
        EXPECT_EQ(shown, "\nException processing:...");
        EXPECT_EQ(errors.find("\n806 - "), errors.rfind("\n806 - ")) << "one report";
        EXPECT_TRUE(reported(806));
        EXPECT_EQ(depth, 0u);
        ASSERT_EQ(count(), 1);  // the 7, and nothing after the call
        EXPECT_EQ(number(*sp), 7);
        releaseprogram(area);
        program({integer(6)});
        run();
        EXPECT_EQ(number(*sp), 6);
        releaseprogram(area);
        while (sp > &stack[0][0]) dropreference(sp--);
    }
}

TEST_F(Machine, YieldGivesTheFunctionOnTopACodeBlockOfItsOwnWithTheLevelsState) {
    pointer g = function(0, 0, {integer(5)});
    program({integer(1), g, op(YIELD), integer(2)});
    run();
    ASSERT_EQ(count(), 2) << errors;
    pointer* cells = reinterpret_cast<pointer*>(sp->data_pointer);
    ASSERT_NE(sp->data_pointer, area[1].data_pointer);
    EXPECT_EQ(blockcount(area[1].data_pointer), 1);  // the program's own hold only
    EXPECT_EQ(cells[0].data_pointer, sp->data_pointer);
    EXPECT_EQ(number(cells[1]), 5);
    EXPECT_EQ(blockcount(cells[1].data_pointer), 2);  // shared by both code blocks
    continuation* state = cells[0].Named_Union.ConTinue;
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->type, YIELD);
    EXPECT_EQ(state->pc, &area[2]);
    EXPECT_EQ(state->pcpoint, 2u);
    EXPECT_EQ(state->sppoint, 1u);  // two cells from the frame up
    // The saved state goes with the last release of the code (TearDown).
}

/* Stack words. */

TEST_F(Machine, StackWordsRearrangeTheOperands) {
    program({integer(1), integer(2), op(SWAP), integer(3), op(RIGHT), op(DUPLICATE), integer(4), op(DISCARD)});
    run();
    ASSERT_EQ(count(), 3) << errors;
    EXPECT_EQ(number(sp[-2]), 2);
    EXPECT_EQ(number(sp[-1]), 3);
    EXPECT_EQ(number(sp[0]), 3);
    EXPECT_EQ(blockcount(area[3].data_pointer), 3);
}

TEST_F(Machine, DipRunsTheFunctionBelowTheValueOnTop) {
    pointer f = function(1, 0, {integer(100), op(SWAP), op(DISCARD)});
    program({integer(1), integer(2), integer(3), f, op(DIP)});
    run();
    ASSERT_EQ(count(), 3) << errors;
    EXPECT_EQ(number(sp[-2]), 1);
    EXPECT_EQ(number(sp[-1]), 100);
    EXPECT_EQ(number(sp[0]), 3);
}

TEST_F(Machine, DipValidatesBeforeItMovesAnything) {
    program({integer(1), integer(2), op(DIP)});
    run();
    EXPECT_TRUE(reported(995));
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(number(sp[-1]), 1);
    EXPECT_EQ(number(sp[0]), 2);
    releaseprogram(area);
    while (sp > &stack[0][0]) dropreference(sp--);
    program({integer(3), function(2, 0, {}), op(DIP)});
    run();
    EXPECT_TRUE(reported(800));
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(number(sp[-1]), 3);
    EXPECT_EQ(sp[0].rank, FUNCTION);
}

/* Assignment. */

TEST_F(Machine, AssignKeepsTheValueSetConsumesIt) {
    program({vector({1, 2}), address(x), op(ASSIGN), address(y), op(ASSIGN)});
    run();
    ASSERT_EQ(count(), 1) << errors;
    EXPECT_EQ(blockcount(area[0].data_pointer), 4);  // the program, the stack, x and y
    releaseprogram(area);
    program({vector({3}), address(x), op(SET)});
    run();
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(blockcount(area[0].data_pointer), 2);  // the program and x
    EXPECT_EQ(blockcount(x->address->shape_pointer), 2);
}

TEST_F(Machine, AssignWithoutAnAddressLeavesBoth) {
    program({integer(1), integer(2), op(ASSIGN)});
    run();
    EXPECT_TRUE(reported(55));
    ASSERT_EQ(count(), 2);
}

TEST_F(Machine, ForgottenNamesHaveNoMeaningForCompiledCells) {
    // The symbol goes out of its table: the blocks it leaves are not this test's to count.
    livebefore = -1;
    symbols* z = hashtab(memory[0], stringdup("machinetestz"));
    program({integer(9), address(z), op(SET), variable(z), address(z), op(FORGET),
             variable(z), integer(1)});
    pointer* later = &area[6];
    run();
    EXPECT_TRUE(reported(23));
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(number(*sp), 9);
    EXPECT_EQ(later->data_pointer, nullptr);
}

/* Level-0 runs. */

TEST_F(Machine, ALevelZeroRunCatchesAJumpFromAnOperation) {
    // ADD of two vectors of different lengths reports 17 and jumps; the
    // levels above the run are abandoned.
    pointer f = function(2, 1, {op(ADD)});
    program({integer(1), vector({1, 2}), vector({1, 2, 3}), f, op(YIELDTO)});
    std::string shown = runshown();
    EXPECT_NE(errors, "");
    EXPECT_EQ(shown, "\nException processing:...");
    EXPECT_EQ(depth, 0u);
    ASSERT_EQ(count(), 3);  // the arguments are back, the function value consumed
    EXPECT_EQ(number(sp[-2]), 1);
    // The abandoned level's cells were released: the program's constants and
    // the arguments back on the stack are their only holders.
    EXPECT_EQ(sp[-1].data_pointer, area[1].data_pointer);
    EXPECT_EQ(sp[0].data_pointer, area[2].data_pointer);
    EXPECT_EQ(blockcount(area[1].data_pointer), 2);
    EXPECT_EQ(blockcount(area[2].data_pointer), 2);
}

TEST_F(Machine, AJumpFromALevelOnTheRunsOwnFrameKeepsThatLevelsTop) {
    // The neadic function clears the run's operands and pushes four of its
    // own before ADD jumps: the run's top is the function's, not the one
    // recorded before the call, whose cells are gone. What the function
    // pushed goes, and the operands it cleared come back, with the 9 that
    // DIP set aside in its own cell.
    pointer f = function(-1, 0, {op(CLEAR), integer(3), integer(4), vector({1, 2}), vector({1, 2, 3}), op(ADD)});
    program({integer(1), integer(2), integer(9), f, op(DIP)});
    std::string shown = runshown();
    EXPECT_EQ(shown, "\nException processing:...");
    EXPECT_EQ(depth, 0u);
    ASSERT_EQ(count(), 3);
    EXPECT_EQ(number(sp[-2]), 1);
    EXPECT_EQ(number(sp[-1]), 2);
    EXPECT_EQ(number(sp[0]), 9);
    EXPECT_EQ(blockcount(area[2].data_pointer), 2);
}

TEST_F(Machine, ALevelZeroRunDisplaysTheTop) {
    program({integer(1), integer(2)});
    std::string shown = runshown();
    EXPECT_EQ(shown.substr(0, 2), "\n\n");
    releaseprogram(area);
    program({op(CLEAR)});
    EXPECT_EQ(runshown(), "\n-\n");
}

TEST_F(Machine, ABadTopIsDiscardedAfterAnInterruptOrExhaustedStorage) {
    program({vector({1, 2, 3}), vector({1, 2}), op(ADD)});
    A_Problem = 1;
    std::string shown = runshown();
    EXPECT_EQ(shown, "\nException processing:...\n-- - Discarding the bad TOS value...\n");
    EXPECT_EQ(A_Problem, 0);
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(sp->type_details, ISVECTOR | ISEMPTY);
    EXPECT_EQ(sp->elements, 0u);
    EXPECT_EQ(sp->shape_pointer->Integer.number, 0);
    // A check of the machine itself discards as well.
    releaseprogram(area);
    while (sp > &stack[0][0]) dropreference(sp--);
    program({vector({4}), op(DIP)});
    A_Problem = 1;
    EXPECT_EQ(runshown(), "\n-- - Discarding the bad TOS value...\n");
}

TEST_F(Machine, EndprocessEndsOnlyALevelAboveZero) {
    program({integer(1), function(0, 0, {integer(2), op(ENDPROCESS), integer(3)}), op(YIELDTO), integer(4)});
    run();
    EXPECT_EQ(endprocess, 0);
    ASSERT_EQ(count(), 3) << errors;
    EXPECT_EQ(number(sp[-1]), 2);
    EXPECT_EQ(number(sp[0]), 4);
    releaseprogram(area);
    program({integer(5), op(ENDPROCESS), integer(6)});
    EXPECT_EQ(runshown(), "");  // no display, no "Exception processing"
    EXPECT_EQ(endprocess, 1);
    EXPECT_EQ(number(*sp), 5);
}

TEST_F(Machine, PrivateAreasAreMadeWhenFirstAskedFor) {
    program({function(0, 0, {})});
    run();
    ASSERT_NE(levels[0], nullptr);
    pointer* input = privatearea(levels[0], INPUTAREA);
    pointer* step = privatearea(levels[0], STEPAREA);
    EXPECT_EQ(step - input, 3 * MAXINSTRUCTIONS);
    EXPECT_EQ(step[0].type_details, END);
}

}  // namespace
