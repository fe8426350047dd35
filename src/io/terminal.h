// terminal.h: the terminal and clock instructions, and the listing of names.
//
// Each is called by the machine after the operand check of its class, with
// the running level and the instruction cell, and returns how the cell ended
// (cell_outcomes, core/operationtable.h): FINISHED, or FAILED after reporting
// a check of its own (806 for a push above the limit, 949 for a negative
// time), which leaves only the current level. A user interrupt while one of them waits
// (QUOTEDIN, WAIT, SLEEP) ends the wait at once and jumps to the innermost
// recovery point, as every interrupt does; exhausted storage is 27 through
// exceptionjump. Whatever the user should see is flushed before a wait.
#ifndef QUENTH_IO_TERMINAL_H
#define QUENTH_IO_TERMINAL_H

#include "core/operationtable.h"
#include "machine/machine.h"

// The instructions (quotedin, outputtop, printtop, waitkey, sleeptop,
// juliandate, listvariables, listfunctions) are declared by their rows in
// core/operationtable.h.

// One byte of standard input, as getc, but a user interrupt ends the wait:
// it is raised (a jump) instead of being held until a byte arrives. Bytes the
// compiler read ahead from standard input come first.
int terminalbyte();

#endif
