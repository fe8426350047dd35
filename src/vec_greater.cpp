// vec_greater.cpp: the idle coprocessor hook of greater.
#include "VEC_DYADICS.h"

void vec_greater(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor) {
    VEC_DYADICS(spp, pc, quads, this_processor);
}
