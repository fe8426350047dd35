// vec_isnumber.cpp: the idle coprocessor hook of ISNUMBER.
#include "VEC_MONADICS.h"

void vec_isnumber(pointer*, pointer*, pointer*, uint32_t) {}
