// vec_negative.cpp: the idle coprocessor hook of NEGATIVE.
#include "VEC_MONADICS.h"

void vec_negative(pointer*, pointer*, pointer*, uint32_t) {}
