// binomial.cpp: BINOMIAL, the binomial coefficient of the right value over the left one, element by element.
#include "binomial.h"

#include "operators.h"

void binomial(pointer** spp, pointer* pc, pointer* quads) { DYADICS<binomials>(spp, pc, quads); }
