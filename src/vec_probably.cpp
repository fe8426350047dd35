// vec_probably.cpp: the idle coprocessor hook of PROBABLY.
#include "VEC_MONADICS.h"

void vec_probably(pointer*, pointer*, pointer*, uint32_t) {}
