// vec_exponential.cpp: the idle coprocessor hook of EXPONENTIAL.
#include "VEC_MONADICS.h"

void vec_exponential(pointer*, pointer*, pointer*, uint32_t) {}
