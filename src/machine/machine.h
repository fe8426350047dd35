// machine.h: the virtual machine.
//
// `machine` runs one compiled program (cells up to an end cell, whose
// type_details is 0) against the data stack and returns the new top. The stack
// grows upward; a level's operands are the cells from its `subframe` up to the
// top, and every operand check counts only these. A called function's locals
// lie between `frame` and `subframe`, below its arguments.
//
// Levels. A call of a user function does not recurse in C++: the loop pushes a
// new `level_state` on the machine's own stack of levels and goes on in the
// callee, and pops it again when the callee ends. Only the nested runs that an
// instruction starts through `machine` itself (EACH, MASK, INPUT, EXECUTE, the
// file readers, a line typed at the step prompt) recurse, and their depth is
// bounded by MAXNESTING. No more than MAXLEVELS levels exist at once; both
// limits are error 806 ("stack full"), as is a push beyond `stacktop`. Above
// level 0 an 806 abandons the whole program with one message, as an
// operation's error does (stackfull), so a runaway recursion ends once and
// the interpreter goes on. The stack of levels itself is the machine's own
// (machine/levels.h).
//
// Ends. However a level ends (its end cell, FUNCTIONEND, RETURN, ENDPROCESS
// above level 0, or its error exit), a level with a frame of its own releases
// its locals and moves its remaining operands down over them, so that only
// values reach its caller. A level that runs on its caller's frame (`shared`:
// a neadic function without locals, a text executed in place, a step-prompt
// line) moves nothing. Every scope a level pushed on its chain is popped.
//
// Errors. A check of the machine itself reports its number through `exception`
// and leaves only the current level (its error exit); the calling level goes on
// with its next cell. Running out of stack above level 0 is no such check: it
// jumps. An operation that fails throws ErrorJump, which abandons
// every level up to the innermost level-0 run: each level-0 run (a top-level
// program, a step-prompt line) is a recovery point, where the operands of the
// instruction that ran the abandoned levels come back (holdoperands).
//
// References. Whatever the machine copies onto the stack takes its references
// (`takereference`), whatever it drops gives them back (`dropreference`). The
// address of a local variable points into the stack, not at a counted block,
// and is neither referenced nor released.
#ifndef QUENTH_MACHINE_MACHINE_H
#define QUENTH_MACHINE_MACHINE_H

#include <cstdint>

#include "core/operationtable.h"
#include "core/structures.h"

// Runs the program at instructions against the stack whose top is stack and
// returns the new top. frame: the level's first local; subframe: its first
// operand; level: 0 for a top-level or step-mode line, +1 per nested run.
// failed, when given, tells whether a nested run ended through its error exit;
// a level-0 run recovers by itself and answers false. A nested run that
// cannot begin (806) jumps.
pointer* machine(pointer* instructions, symtabs* variables, pointer* frame, pointer* subframe,
                 pointer* stack, pointer* quads, unsigned level, bool* failed = nullptr);

constexpr unsigned MAXLEVELS = MAXSTACK;    // levels alive at once
constexpr unsigned MAXNESTING = 1000;       // nested calls of `machine` alive at once

// The private instruction areas of a level, one per kind of nested compilation.
enum private_areas : unsigned {
    INPUTAREA = 0,
    READAREA = 1,       // READ and LOAD
    EXECUTEAREA = 2,    // EXECUTE and ASSEMBLE
    STEPAREA = 3,       // the line typed at the step prompt
    PRIVATEAREAS = 4,
};

// How a level was entered, and so what its end hands back.
enum level_kinds : unsigned char {
    NESTEDRUN = 0,      // a call of `machine`: its end returns from `machine`
    CALLED = 1,         // a user function called from the level below
    DIPPED = 2,         // a function run by DIP, which puts `held` back on top after it
};

// One activation of the machine: a running program or function body.
struct level_state {
    pointer* pc;                // the current cell
    pointer* sp;                // the top of the stack
    pointer* frame;             // the first local, or subframe when there are none
    pointer* subframe;          // the first operand
    pointer* instructions;      // the first cell of the running code (position 1)
    symtabs* variables;         // the scope chain names resolve in
    pointer* quads;             // the system-variable cells
    unsigned level;             // 0 for a top-level or step-mode line
    unsigned pushes;            // scopes this level pushed on its chain, popped at its end
    int32_t truth;              // the last CHECK: -1 none, 0 false, 1 true
    uint16_t ifyesno;           // the modifier token while its instruction runs from `governed`
    unsigned char trace;        // TRACE or STEP ran at this level: trace lines
    unsigned char step;         // STEP ran at this level: the step prompt
    unsigned char watched;      // trace | step, which the loop tests with Watching once a cell
    unsigned char shared;       // runs on its caller's frame: its end never collapses it
    unsigned char keepsframe;   // ended by ENDPROCESS: its locals stay, nothing moves down
    unsigned char kind;         // level_kinds
    double durtime;             // the time of entry
    double starttime;           // the start of the current instruction (-i)
    double ops;                 // `operations` at that start
    pointer function;           // CALLED, DIPPED: the function value, released after the call
    pointer held;               // DIPPED: the value set aside, put back after the call
    pointer* areas;             // PRIVATEAREAS areas of MAXINSTRUCTIONS cells, made on first use
    pointer governed;           // the instruction a modifier cell runs, rewritten from a copy of it
    pointer* keptfrom;          // level 0: the first cell of the operands held (holdoperands)
    pointer* kept;              // their copies, keptroom cells made on first use and kept
    unsigned keptcount;         // how many are held now
    unsigned keptroom;
};

// The innermost level that is running, or null outside the machine.
level_state* currentlevel();

// The private area `which` of a level, made (zeroed) when first asked for.
pointer* privatearea(level_state* level, unsigned which);

// Releases a compiled program area (the cells up to its end cell) and marks
// the area empty. A function definition among the cells, the first one
// included, releases only its own function.
void releaseprogram(pointer* area);

// The end of a top-level program, when nothing runs and every holder is
// counted: releaseprogram, and then the rings of values that nothing outside
// holds any more are given back (collectrings, storage/rings.h).
void endprogram(pointer* area);

// Whether one more nested run of `machine` may begin: fewer than MAXNESTING
// are alive and fewer than MAXLEVELS levels.
bool cannest();

// The symbol an address names (an address cell, or one made by AT): found
// through the chain, else created where no lookup finds it: in the current
// table for the local kinds (SAIL, SLIL), in the basic table otherwise.
symbols* addresssymbol(symtabs* chain, const char* name, uint16_t kind);

// The operands first ... last of a level-0 instruction that runs nested
// levels (a call, LOOP, RESULT, EXECUTE of a text, DO) are held while they
// run: a jump out of them puts the operands back as they were when the
// instruction began, in place of whatever the runs left there (the function
// value the instruction consumed aside); so does a refusal of the
// instruction's own after its runs (refuseheld). A text, and a function that
// runs on its caller's frame, may take any operand of the level, and all of
// them are held. The instruction lets them go (releaseoperands) on every
// other way its runs end. Each held copy takes its own
// references, so that no run rewrites an operand in place. Above level 0
// nothing is held: a jump abandons such a level with every cell it holds.
// Room for the copies is made before anything is held (27 when refused).
// The first hold of an instruction stands: DO holds its name before the
// text or the function it names holds anything.
void holdoperands(level_state* running, pointer* first, pointer* last);

// Whether the cells of a level's operands stay on the stack when a jump
// leaves the runs its instruction starts: those of a level-0 run, and of a
// level that runs on its caller's frame (a text it executes) down to one.
// An instruction that changes an operand while its runs go on must then be
// able to put it back as it was.
bool survivesjump(const level_state* running);
void dropheld(level_state* running);
inline void releaseoperands(level_state* running) {
    if (running->keptcount) dropheld(running);
}

// A level-0 instruction refused by its own check once its runs have begun
// (LOOP after a pass, DIP with no room to put its value back): reports the
// number, and the operands it held go back in place of what the runs left,
// as after a jump. Above level 0 nothing is held and the level's error exit
// follows.
cell_outcomes refuseheld(level_state* running, pointer* pc, int number);
// The same after a refusal reported already.
void restoreheld(level_state* running);

// No room on the stack (806). At level 0 a check of the level; above it a
// run that outgrows the stack (a runaway recursion, a function that leaves
// a value too many each time) abandons the whole program at once with one
// message, as a jump: ending only the level would let its caller go on and
// fill the stack again, one report per level, and then show a result.
cell_outcomes stackfull(level_state* running, pointer* pc);

// The operands of a level.
inline long operandsof(const level_state* running) { return static_cast<long>(running->sp - running->subframe) + 1; }

// What operations share of the machine's own words (calls.cpp): the call of
// the function value on a level's top (EXECUTE, a neadic RESULT), two stack
// words, and WIPE (LOAD).
enum call_forms : unsigned char {
    CALLFORM = 0,   // the function's private scope is pushed on the caller's chain
    DIPFORM = 1,    // DIP: no private scope; the value below the function is set aside
};
cell_outcomes callfunction(level_state* running, pointer* pc, unsigned char form);
void discardtop(level_state* running);
void righttop(level_state* running);
void wipe(level_state* running);

#endif
