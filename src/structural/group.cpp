// group.cpp: GROUP, which is not implemented: it reports the restriction and
// jumps, and both operands stay on the stack.
#include "exception.h"
#include "operators.h"

void group(pointer** spp, pointer* pc, pointer*) { exceptionthrow(994, spp, pc); }
