// notidentical.cpp: NOTIDENTICAL, exact non-identity element by element.
#include "identity.h"

#include "operators.h"

void notidentical(pointer** spp, pointer* pc, pointer* quads) { DYADICS<nonidentity>(spp, pc, quads); }
