// vec_notidentical.cpp: the idle coprocessor hook of notidentical.
#include "VEC_DYADICS.h"

void vec_notidentical(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor) {
    VEC_DYADICS(spp, pc, quads, this_processor);
}
