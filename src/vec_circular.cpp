// vec_circular.cpp: the idle coprocessor hook of circular; it reads nothing.
#include <cstdint>

#include "structures.h"

void vec_circular(pointer**, pointer*, pointer*, uint32_t) {}
