// vec_nor.cpp: the idle coprocessor hook of nor.
#include "VEC_DYADICS.h"

void vec_nor(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor) {
    VEC_DYADICS(spp, pc, quads, this_processor);
}
