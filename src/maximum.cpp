// maximum.cpp: MAXIMUM, the larger of two values, element by element on the dyadic engine.
#include "maximum.h"

#include "operators.h"

void maximum(pointer** spp, pointer* pc, pointer* quads) { DYADICS<maximization>(spp, pc, quads); }
