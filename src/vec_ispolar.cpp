// vec_ispolar.cpp: the idle coprocessor hook of ISPOLAR.
#include "VEC_MONADICS.h"

void vec_ispolar(pointer*, pointer*, pointer*, uint32_t) {}
