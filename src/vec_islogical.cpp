// vec_islogical.cpp: the idle coprocessor hook of ISLOGICAL.
#include "VEC_MONADICS.h"

void vec_islogical(pointer*, pointer*, pointer*, uint32_t) {}
