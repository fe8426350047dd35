// vec_isboolean.cpp: the idle coprocessor hook of ISBOOLEAN.
#include "VEC_MONADICS.h"

void vec_isboolean(pointer*, pointer*, pointer*, uint32_t) {}
