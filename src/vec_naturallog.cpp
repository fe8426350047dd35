// vec_naturallog.cpp: the idle coprocessor hook of NATURALLOG.
#include "VEC_MONADICS.h"

void vec_naturallog(pointer*, pointer*, pointer*, uint32_t) {}
