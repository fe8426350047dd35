// equivalent.cpp: EQUIVALENT, tolerant equality element by element.
#include "equivalence.h"

#include "operators.h"

void equivalent(pointer** spp, pointer* pc, pointer* quads) { DYADICS<equivalence>(spp, pc, quads); }
