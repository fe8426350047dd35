// vec_or.cpp: the idle coprocessor hook of or.
#include "VEC_DYADICS.h"

void vec_or(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor) {
    VEC_DYADICS(spp, pc, quads, this_processor);
}
