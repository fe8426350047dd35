// support.h: the printer of values and code.
//
// disass writes any descriptor on a stream, in the display form (what the user
// sees) or in the structured form (program text that the compiler reads back).
#ifndef QUENTH_SUPPORT_H
#define QUENTH_SUPPORT_H

#include <cstdio>

#include "structures.h"

// what: a label written first; point: by value (the printer may change the
// cells of its data block, not the caller's descriptor); func: nesting level,
// 0 for every outside caller; structured: 0 display form, 1 structured form.
void disass(FILE* stream, const char* what, pointer point, int func, int structured);
// Display form of one descriptor, with PrintOut set around it.
void dump(FILE* stream, const char* what, pointer point);
// Structured form of the stack cells from stack up to sp, one a line, then ".\n".
void dumpstack(FILE* stream, pointer* stack, pointer* sp);

#endif
