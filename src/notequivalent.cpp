// notequivalent.cpp: NOTEQUIVALENT, tolerant inequality element by element.
#include "equivalence.h"

#include "operators.h"

void notequivalent(pointer** spp, pointer* pc, pointer* quads) { DYADICS<nonequivalence>(spp, pc, quads); }
