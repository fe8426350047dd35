// vec_cartesian.cpp: the idle coprocessor hook of CARTESIAN.
#include "VEC_MONADICS.h"

void vec_cartesian(pointer*, pointer*, pointer*, uint32_t) {}
