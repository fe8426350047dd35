// functionruns.h: the run of a user function on one value in a cell of the
// stack, and the storing of what the run left as one cell of a result block.
// EACH runs it once per element, MASK once per neighbourhood.
//
// A `functionrun` is made once per instruction: it pushes the function's
// private table on a copy of the caller's chain and pops it again when it goes
// (also when a jump passes through). Each run is a nested call of `machine`
// one level deeper, on a frame that begins at the value's cell E:
//
//   before:   ... | v                      (E the top)
//   run:      ... | L1 ... Lm | v | ...    (frame E, subframe E + m)
//   after:    ... | r1 ... rk              (returned top E + k - 1, at least E)
//
// A run that leaves nothing gets an empty vector in E. An error the machine
// finds inside the run ends only the run; an operation's error jumps past it.
#ifndef QUENTH_RUNTIME_FUNCTIONRUNS_H
#define QUENTH_RUNTIME_FUNCTIONRUNS_H

#include <cstdint>

#include "core/structures.h"
#include "machine/nested.h"

class functionrun {
public:
    // function: the FUNCTION value (its code block must exist); level: the
    // level of the runs' caller, the runs go one deeper.
    functionrun(const pointer* function, symtabs* variables, pointer* quads, unsigned level, pointer* pc);
    ~functionrun();
    functionrun(const functionrun&) = delete;
    functionrun& operator=(const functionrun&) = delete;

    // Runs the function on the arguments cells first ... first + arguments - 1
    // (the top; for no arguments first is one above the top) and returns the
    // top the run left: first - 1 when it left nothing. The locals are slotted
    // in below the arguments; no room for them: the arguments are released,
    // 806 and a jump. After any jump the cells from first up are released.
    // *failed, when asked for, tells whether the run took its error exit
    // (bodyruns, machine/nested.h).
    pointer* run(pointer* first, unsigned arguments, bool* failed = nullptr);
    // Runs the function on the value in E, the top; returns the top the run
    // left, never below E: a run that leaves nothing gets an empty vector in E.
    pointer* runon(pointer* E);

private:
    bodyruns runs;  // the level of the runs, opened by the first
    pointer* code;
    symtabs* chain;
    pointer* quads;
    unsigned level;
    unsigned locals;
    bool pushed;
    pointer* pc;
};

// After a jump out of a series of runs begun in cell base, whose current
// value cell is E: releases the values earlier runs left below E (cells base
// ... E - 1) and E's own value when held says the caller owns it (placed, or
// a run's result not yet stored). The caller then writes a value into base,
// the top its level keeps.
void abandonruns(pointer* base, pointer* E, bool held);

// Refuses, through a jump from cell pc, a run result that cannot be stored
// as a cell: a function value or an address (994), or a value as deep as a
// depth can tell, which no array may hold (806, as ENCLOSE refuses it).
void checkstorable(const pointer* result, pointer* pc);

// Stores the storable value into cell and gives up the value's own hold on
// what passes to the cell: an array becomes a SUBARRAY cell with a new
// holder, and depth rises to the array's depth + 1; a scalar becomes its one
// data cell. Returns the flags a holder adds (STRUCTURED, ISSTRUCTURE), 0 for
// a scalar. The value is consumed; the holder's allocation (27) comes first,
// so that a jump leaves the value untouched.
uint32_t storevalue(data* cell, pointer* value, int16_t& depth);

// Stores the storable run result into cell and gives up the result's own hold
// on what passes to the cell: an array becomes a SUBARRAY cell with a new
// holder, a scalar its one data cell. Has gains the result's flags (and
// STRUCTURED, ISSTRUCTURE for an array), depth the nested depth. The result
// descriptor is consumed; the holder's allocation (27) comes first, so that a
// jump leaves the result untouched.
void storerunresult(data* cell, pointer* result, uint32_t& Has, int16_t& depth);

// Puts into E the result of n cells gathered from runs: the argument's
// descriptor, whose shape it keeps, with the result block, the depth and the
// flags. The flags are the argument's, whose kinds and COMPLEXED give way to
// the runs' flags collected in Has; with more than one element COMPLEXED is
// set for more than one kind. ISSCALAR, ISONEELEMENT and ISEMPTY stay the
// argument's, which has the result's rank and count. Counts the n operations.
void finishresult(pointer* E, pointer argument, data* result, uint32_t Has, int16_t depth, uint32_t n);

// Marks cells from ... from + n - 1 as plain INTEGER 0 cells that own
// nothing: the places of a result block not (or no longer) holding a value.
void plaincells(data* block, uint32_t from, uint32_t n);

// Releases a result block held only here, whose n cells each own what they
// point to (stored results, elements not yet read, plain cells).
void dropresults(data* block, uint32_t n);

// EACH and MASK: function is the caller's copy of the function value; each
// re-enters the machine one level deeper and returns the new top.
pointer* monadiceach(pointer* function, symtabs* variables, pointer* frame, pointer* subframe,
                     pointer* sp, pointer* pc, pointer* quads, unsigned level);
pointer* mask(pointer* function, symtabs* variables, pointer* frame, pointer* subframe,
              pointer* sp, pointer* pc, pointer* quads, unsigned level);

#endif
