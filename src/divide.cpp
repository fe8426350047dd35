// divide.cpp: DIVIDE, the left value divided by the right one element by element.
#include "divide.h"

#include "operators.h"

void divide(pointer** spp, pointer* pc, pointer* quads) { DYADICS<division>(spp, pc, quads); }
