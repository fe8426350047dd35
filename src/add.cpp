// add.cpp: ADD, the sum of two values element by element.
#include "add.h"

#include "operators.h"

void add(pointer** spp, pointer* pc, pointer* quads) { DYADICS<addition>(spp, pc, quads); }
