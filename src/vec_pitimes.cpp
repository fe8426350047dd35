// vec_pitimes.cpp: the idle coprocessor hook of PITIMES.
#include "VEC_MONADICS.h"

void vec_pitimes(pointer*, pointer*, pointer*, uint32_t) {}
