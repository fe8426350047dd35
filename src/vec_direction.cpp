// vec_direction.cpp: the idle coprocessor hook of DIRECTION.
#include "VEC_MONADICS.h"

void vec_direction(pointer*, pointer*, pointer*, uint32_t) {}
