// notgreater.cpp: NOTGREATER, whether the left value lies no more than #CT above the right one, element by element.
#include "ordering.h"

#include "operators.h"

void notgreater(pointer** spp, pointer* pc, pointer* quads) { DYADICS<ordering<relation::notgreater>>(spp, pc, quads); }
