// vec_circular.cpp: the idle coprocessor hook of circular; it reads nothing.
#include "VEC_DYADICS.h"

void vec_circular(pointer**, pointer*, pointer*, uint32_t) {}
