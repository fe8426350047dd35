// identical.cpp: IDENTICAL, exact identity element by element.
#include "identity.h"

#include "operators.h"

void identical(pointer** spp, pointer* pc, pointer* quads) { DYADICS<identity>(spp, pc, quads); }
