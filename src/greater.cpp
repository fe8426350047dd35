// greater.cpp: GREATER, whether the left value lies above the right one by more than #CT, element by element.
#include "ordering.h"

#include "operators.h"

void greater(pointer** spp, pointer* pc, pointer* quads) { DYADICS<ordering<relation::greater>>(spp, pc, quads); }
