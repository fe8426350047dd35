// power.cpp: POWER, the left value raised to the right one, element by element.
#include "power.h"

#include "operators.h"

void power(pointer** spp, pointer* pc, pointer* quads) { DYADICS<exponentiation>(spp, pc, quads); }
