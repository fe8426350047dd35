// vec_binary.cpp: the idle coprocessor hook of BINARY.
#include "VEC_MONADICS.h"

void vec_binary(pointer*, pointer*, pointer*, uint32_t) {}
