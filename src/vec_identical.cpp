// vec_identical.cpp: the idle coprocessor hook of identical.
#include "VEC_DYADICS.h"

void vec_identical(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor) {
    VEC_DYADICS(spp, pc, quads, this_processor);
}
