// vec_iscartesian.cpp: the idle coprocessor hook of ISCARTESIAN.
#include "VEC_MONADICS.h"

void vec_iscartesian(pointer*, pointer*, pointer*, uint32_t) {}
