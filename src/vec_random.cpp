// vec_random.cpp: the idle coprocessor hook of RANDOM.
#include "VEC_MONADICS.h"

void vec_Random(pointer*, pointer*, pointer*, uint32_t) {}
