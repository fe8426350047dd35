// minimum.cpp: MINIMUM, the smaller of two values, element by element on the dyadic engine.
#include "minimum.h"

#include "operators.h"

void minimum(pointer** spp, pointer* pc, pointer* quads) { DYADICS<minimization>(spp, pc, quads); }
