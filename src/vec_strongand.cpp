// vec_strongand.cpp: the idle coprocessor hook of strongand.
#include "VEC_DYADICS.h"

void vec_strongand(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor) {
    VEC_DYADICS(spp, pc, quads, this_processor);
}
