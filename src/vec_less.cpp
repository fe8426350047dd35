// vec_less.cpp: the idle coprocessor hook of less.
#include "VEC_DYADICS.h"

void vec_less(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor) {
    VEC_DYADICS(spp, pc, quads, this_processor);
}
