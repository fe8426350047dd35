// vec_not.cpp: the idle coprocessor hook of NOT.
#include "VEC_MONADICS.h"

void vec_not(pointer*, pointer*, pointer*, uint32_t) {}
