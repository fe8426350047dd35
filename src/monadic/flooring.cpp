// flooring.cpp: FLOOR.
#include "flooring.h"
#include "operators.h"

void flooring(pointer* sp, pointer* pc, pointer* quads) { MONADICS<wholerules<false>>(sp, pc, quads); }
