// group.cpp: GROUP, which is not implemented: it reports the restriction and
// jumps, and both operands stay on the stack.
#include "core/operationtable.h"
#include "report/exception.h"

void group(pointer** spp, pointer* pc, pointer*) { exceptionthrow(994, spp, pc); }
