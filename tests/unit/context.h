// context.h: context 0 as start-up leaves it, for the unit tests that compile
// and run programs.
#pragma once

#include "COMMON.h"
#include "symtab.h"

// Sets up context 0 once per process: its global table and scope chain, its
// system variables and the limit of its stack.
inline void setupcontextzero() {
    if (variables[0]) return;
    memory[0] = makehashtab();
    variables[0] = makemeaning(memory[0]);
    setupsystemvariables(quads[0]);
    stacktops[0] = &stack[0][MAXSTACK - 1];
}
