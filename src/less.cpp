// less.cpp: LESS, whether the left value lies below the right one by more than #CT, element by element.
#include "ordering.h"

#include "operators.h"

void less(pointer** spp, pointer* pc, pointer* quads) { DYADICS<ordering<relation::less>>(spp, pc, quads); }
