// vec_ceiling.cpp: the idle coprocessor hook of CEILING.
#include "VEC_MONADICS.h"

void vec_ceiling(pointer*, pointer*, pointer*, uint32_t) {}
