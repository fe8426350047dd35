// vec_magnitude.cpp: the idle coprocessor hook of MAGNITUDE.
#include "VEC_MONADICS.h"

void vec_magnitude(pointer*, pointer*, pointer*, uint32_t) {}
