// vec_deg.cpp: the idle coprocessor hook of DEG.
#include "VEC_MONADICS.h"

void vec_deg(pointer*, pointer*, pointer*, uint32_t) {}
