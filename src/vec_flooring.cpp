// vec_flooring.cpp: the idle coprocessor hook of FLOOR.
#include "VEC_MONADICS.h"

void vec_flooring(pointer*, pointer*, pointer*, uint32_t) {}
