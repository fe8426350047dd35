// vec_number.cpp: the idle coprocessor hook of NUMBER.
#include "VEC_MONADICS.h"

void vec_number(pointer*, pointer*, pointer*, uint32_t) {}
