// vec_minimum.cpp: the idle coprocessor hook of minimum.
#include "VEC_DYADICS.h"

void vec_minimum(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor) {
    VEC_DYADICS(spp, pc, quads, this_processor);
}
