// residue.cpp: RESIDUE, the left value modulo the right one, element by element.
#include "residue.h"

#include "operators.h"

void residue(pointer** spp, pointer* pc, pointer* quads) { DYADICS<residuation>(spp, pc, quads); }
