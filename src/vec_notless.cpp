// vec_notless.cpp: the idle coprocessor hook of notless.
#include "VEC_DYADICS.h"

void vec_notless(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor) {
    VEC_DYADICS(spp, pc, quads, this_processor);
}
