// vec_power.cpp: the idle coprocessor hook of power.
#include "VEC_DYADICS.h"

void vec_power(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor) {
    VEC_DYADICS(spp, pc, quads, this_processor);
}
