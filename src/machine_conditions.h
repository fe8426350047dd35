// machine_conditions.h: conditional execution: CHECK, IF, JUMP and the
// IF_YES and IF_NO modifier cells.
//
// CHECK sets the truth of its own level (`level_state::truth`): -1 before
// any CHECK, then 0 or 1. A truth degree strictly between 0 and 1 is decided
// by a draw from the process's one generator.
//
// A modifier cell governs the instruction it was compiled from. When that
// instruction is to run, the level runs it from a copy of the cell
// (`level_state::governed`) rewritten into the plain instruction, and the
// stored cell is never changed: a recursive call that meets the same cell,
// an error exit or a jump out of the governed instruction all leave the
// program as it was compiled. `ifyesno` tells that the current instruction
// runs from the copy.
#ifndef QUENTH_MACHINE_CONDITIONS_H
#define QUENTH_MACHINE_CONDITIONS_H

#include "machine.h"

// Returned by modifiercell when the governed instruction is to run: the
// machine dispatches a->governed as the current cell.
constexpr unsigned char RUNGOVERNED = 254;

unsigned char check(level_state* a, pointer* pc);
unsigned char conditional(level_state* a, pointer* pc);    // IF
unsigned char jump(level_state* a, pointer* pc);
unsigned char modifiercell(level_state* a, pointer* pc);   // IF_YES, IF_NO

#endif
