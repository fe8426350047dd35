// subtract.cpp: SUBTRACT, the left value minus the right one element by element.
#include "subtract.h"

#include "operators.h"

void subtract(pointer** spp, pointer* pc, pointer* quads) { DYADICS<subtraction>(spp, pc, quads); }
