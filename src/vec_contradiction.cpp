// vec_contradiction.cpp: the idle coprocessor hook of CONTRADICTION.
#include "VEC_MONADICS.h"

void vec_contradiction(pointer*, pointer*, pointer*, uint32_t) {}
