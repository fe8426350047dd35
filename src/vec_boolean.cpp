// vec_boolean.cpp: the idle coprocessor hook of BOOLEAN.
#include "VEC_MONADICS.h"

void vec_boolean(pointer*, pointer*, pointer*, uint32_t) {}
