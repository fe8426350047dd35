// vec_logarithm.cpp: the idle coprocessor hook of logarithm.
#include "VEC_DYADICS.h"

void vec_logarithm(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor) {
    VEC_DYADICS(spp, pc, quads, this_processor);
}
