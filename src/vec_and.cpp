// vec_and.cpp: the idle coprocessor hook of and.
#include "VEC_DYADICS.h"

void vec_and(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor) {
    VEC_DYADICS(spp, pc, quads, this_processor);
}
