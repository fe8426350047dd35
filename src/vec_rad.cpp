// vec_rad.cpp: the idle coprocessor hook of RAD.
#include "VEC_MONADICS.h"

void vec_rad(pointer*, pointer*, pointer*, uint32_t) {}
