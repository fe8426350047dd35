// vec_strongnor.cpp: the idle coprocessor hook of strongnor.
#include "VEC_DYADICS.h"

void vec_strongnor(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor) {
    VEC_DYADICS(spp, pc, quads, this_processor);
}
