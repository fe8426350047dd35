// vec_strongor.cpp: the idle coprocessor hook of strongor.
#include "VEC_DYADICS.h"

void vec_strongor(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor) {
    VEC_DYADICS(spp, pc, quads, this_processor);
}
