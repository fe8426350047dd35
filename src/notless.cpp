// notless.cpp: NOTLESS, whether the left value lies no more than #CT below the right one, element by element.
#include "ordering.h"

#include "operators.h"

void notless(pointer** spp, pointer* pc, pointer* quads) { DYADICS<ordering<relation::notless>>(spp, pc, quads); }
