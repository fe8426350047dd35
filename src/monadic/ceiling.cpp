// ceiling.cpp: CEILING.
#include "flooring.h"
#include "operators.h"

void ceiling(pointer* sp, pointer* pc, pointer* quads) { MONADICS<wholerules<true>>(sp, pc, quads); }
