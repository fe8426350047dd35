// vec_strongnand.cpp: the idle coprocessor hook of strongnand.
#include "VEC_DYADICS.h"

void vec_strongnand(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor) {
    VEC_DYADICS(spp, pc, quads, this_processor);
}
