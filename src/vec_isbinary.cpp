// vec_isbinary.cpp: the idle coprocessor hook of ISBINARY.
#include "VEC_MONADICS.h"

void vec_isbinary(pointer*, pointer*, pointer*, uint32_t) {}
