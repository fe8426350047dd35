// vec_multiply.cpp: the idle coprocessor hook of multiply.
#include "VEC_DYADICS.h"

void vec_multiply(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor) {
    VEC_DYADICS(spp, pc, quads, this_processor);
}
