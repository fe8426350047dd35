// vec_logical.cpp: the idle coprocessor hook of LOGICAL.
#include "VEC_MONADICS.h"

void vec_logical(pointer*, pointer*, pointer*, uint32_t) {}
