// vec_truncate.cpp: the idle coprocessor hook of TRUNCATE.
#include "VEC_MONADICS.h"

void vec_Truncate(pointer*, pointer*, pointer*, uint32_t) {}
