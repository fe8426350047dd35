// vec_roll.cpp: the idle coprocessor hook of ROLL.
#include "VEC_MONADICS.h"

void vec_roll(pointer*, pointer*, pointer*, uint32_t) {}
