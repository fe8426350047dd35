// logarithm.cpp: LOGARITHM, the right value's logarithm to the left value as base, element by element.
#include "logarithm.h"

#include "operators.h"

void logarithm(pointer** spp, pointer* pc, pointer* quads) { DYADICS<logarithms>(spp, pc, quads); }
