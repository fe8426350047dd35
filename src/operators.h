// operators.h: the operations, and the services the structural operations
// share (the ENLIST and MATCH walks of recursives.h, EACH and MASK).
//
// The operations the machine calls are declared by their rows in the table of
// operations.h, and only there. Monadic scalar functions take the top of the
// stack, the current instruction cell (for reports only) and the calling
// level's row of system-variable cells, and rewrite the top descriptor in
// place. Dyadic scalar functions, the reductions, INTERVAL, the converters and
// GROUP take the address of the stack pointer: a dyadic function's right
// argument is the top, its left argument the cell below; the result replaces
// the left argument and the stack pointer is lowered by one cell. Their errors
// are reported through `exception` and end in a jump to the innermost recovery
// point. RESHAPE returns 0 when done and 1 after reporting an error.
//
// The C++ keywords `not`, `and` and `or` are spelled Not, And and Or.
#ifndef QUENTH_OPERATORS_H
#define QUENTH_OPERATORS_H

#include <cstdint>

#include "operations.h"
#include "recursives.h"  // ENLIST and MATCH support
#include "structures.h"

// EACH and MASK: function is the caller's copy of the function value; each
// re-enters the machine one level deeper and returns the new top.
pointer* monadiceach(pointer* function, symtabs* variables, pointer* frame, pointer* subframe,
                     pointer* sp, pointer* pc, pointer* quads, unsigned level);
pointer* mask(pointer* function, symtabs* variables, pointer* frame, pointer* subframe,
              pointer* sp, pointer* pc, pointer* quads, unsigned level);

#endif
