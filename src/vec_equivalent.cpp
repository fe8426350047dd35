// vec_equivalent.cpp: the idle coprocessor hook of equivalent.
#include "VEC_DYADICS.h"

void vec_equivalent(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor) {
    VEC_DYADICS(spp, pc, quads, this_processor);
}
