// machine.h: the virtual machine.
#ifndef QUENTH_MACHINE_H
#define QUENTH_MACHINE_H

#include "structures.h"

// Runs the program at instructions against the stack whose top is stack and
// returns the new top. frame: the level's first local; subframe: its first
// operand; level: 0 for a top-level or step-mode line, +1 per nested run.
pointer* machine(pointer* instructions, symtabs* variables, pointer* frame, pointer* subframe,
                 pointer* stack, pointer* quads, unsigned level);

#endif
