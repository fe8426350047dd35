// vec_factorial.cpp: the idle coprocessor hook of FACTORIAL.
#include "VEC_MONADICS.h"

void vec_factorial(pointer*, pointer*, pointer*, uint32_t) {}
