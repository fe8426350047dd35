// vec_conjugate.cpp: the idle coprocessor hook of CONJUGATE.
#include "VEC_MONADICS.h"

void vec_conjugate(pointer*, pointer*, pointer*, uint32_t) {}
