// vec_reciprocal.cpp: the idle coprocessor hook of RECIPROCAL.
#include "VEC_MONADICS.h"

void vec_reciprocal(pointer*, pointer*, pointer*, uint32_t) {}
