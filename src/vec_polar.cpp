// vec_polar.cpp: the idle coprocessor hook of POLAR.
#include "VEC_MONADICS.h"

void vec_polar(pointer*, pointer*, pointer*, uint32_t) {}
