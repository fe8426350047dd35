// vec_subtract.cpp: the idle coprocessor hook of subtract.
#include "subtract.h"
#include "VEC_DYADICS.h"

void vec_subtract(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor) {
    VEC_DYADICS(spp, pc, quads, this_processor);
}
