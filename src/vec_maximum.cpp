// vec_maximum.cpp: the idle coprocessor hook of maximum.
#include "VEC_DYADICS.h"

void vec_maximum(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor) {
    VEC_DYADICS(spp, pc, quads, this_processor);
}
