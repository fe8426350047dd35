// levels.h: the machine's stack of levels and the handlers of its own words,
// shared by the machine's own sources and by nothing outside machine/.
//
// levels[0 ... depth - 1] are alive, the innermost last; `nesting` counts the
// calls of `machine` among them. A level is opened by `machine` (a nested
// run, NESTEDRUN) or by a call of a user function (CALLED, DIPPED); `execute`
// runs levels from the one `machine` opened until that one ends. A jump out
// of a run leaves its levels behind: whoever catches it (the recovery point
// of a level-0 run, a series of `bodyruns`) takes them down with `takedownlevels`.
#ifndef QUENTH_MACHINE_LEVELS_H
#define QUENTH_MACHINE_LEVELS_H

#include "machine/machine.h"

extern level_state* levels[MAXLEVELS];  // levels[0 ... depth - 1] are alive
extern unsigned depth;
extern unsigned nesting;                // calls of `machine` alive

// Pushes a fresh level; null (nothing changed) when MAXLEVELS are alive.
level_state* openlevel(pointer* code, symtabs* chain, pointer* frame, pointer* subframe,
                       pointer* top, pointer* quads, unsigned level, unsigned char kind);
// Sets up a level's record as a fresh level begins, for openlevel and for a
// level opened once and run again (bodyruns, machine/nested.h).
void startlevel(level_state* running, pointer* code, symtabs* chain, pointer* frame, pointer* subframe,
                pointer* top, pointer* quads, unsigned level, unsigned char kind);
// Runs levels from `base` (the one just opened) until base ends; returns its
// top; *failed tells whether base ended through its error exit.
pointer* execute(level_state* base, bool* failed);
// Ends level a: collapses its frame (unless shared), pops the scopes it pushed.
pointer* closelevel(level_state* running);

// After a jump: takes down the levels levels[bottom] ... levels[depth - 1],
// innermost first. Each one's cell that a modifier rewrote is put back and
// the scopes it pushed are popped; the function value a call ran and the
// value DIP set aside go. Then the stack cells above keep, up to the top of
// the innermost level, are released: they were those levels' own (their
// locals, arguments and operands, each level's frame beginning above its
// caller's top). The counts are left at `leftdepth` levels and `leftnesting`
// calls of `machine`.
void takedownlevels(unsigned bottom, pointer* keep, unsigned leftdepth, unsigned leftnesting);

// After a jump, once the abandoned levels are taken down: the operands the
// level-0 level `running` held go back in place of what its own cells from
// the first of them up to top hold now (or just above top, when the level
// has fallen below them); returns the new top.
pointer* restoreoperands(level_state* running, pointer* top);

// toplevel.cpp: level-0 runs, tracing, stepping and timing.
pointer* runlevelzero(level_state* running);
void traceorstep(level_state* running, pointer* pc);
cell_outcomes switchwatch(level_state* running, pointer* pc);
void timeinstruction(level_state* running, pointer* pc);
void restorecell(level_state* running, pointer* pc);
cell_outcomes endprocessing(level_state* running, pointer* pc);

// calls.cpp: returns, stack words, assignment and contexts (callfunction,
// discardtop, righttop and wipe are in machine.h, for the operations).
cell_outcomes resumecaller(level_state* caller, level_state* callee);
cell_outcomes yield(level_state* running, pointer* pc);
cell_outcomes yieldto(level_state* running, pointer* pc);
void clearlevel(level_state* running);
void swaptop(level_state* running);
cell_outcomes duplicatetop(level_state* running, pointer* pc);
cell_outcomes dip(level_state* running, pointer* pc);
cell_outcomes assign(level_state* running, pointer* pc, bool keep);
void forgetname(level_state* running);
cell_outcomes context(level_state* running, pointer* pc);

#endif
