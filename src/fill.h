// fill.h: the compiler's entry.
#ifndef QUENTH_FILL_H
#define QUENTH_FILL_H

#include <cstdint>
#include <cstdio>

#include "structures.h"

// Compiles one program into the area at instructions (MAXINSTRUCTIONS cells),
// from the text at *vector when vector and *vector are set, else from file.
// Returns the number of cells written, the end cell included, or 0 when the
// compilation was abandoned. After a normal return from a text, *vector is the
// position after the last character delivered.
int32_t fill(pointer* instructions, symtabs* variables, pointer* quads, FILE* file,
             unsigned char** vector, int flags);

#endif
