// vec_signum.cpp: the idle coprocessor hook of SIGNUM.
#include "VEC_MONADICS.h"

void vec_signum(pointer*, pointer*, pointer*, uint32_t) {}
