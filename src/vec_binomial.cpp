// vec_binomial.cpp: the idle coprocessor hook of binomial.
#include "VEC_DYADICS.h"

void vec_binomial(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor) {
    VEC_DYADICS(spp, pc, quads, this_processor);
}
