// vec_add.cpp: the idle coprocessor hook of add.
#include "add.h"
#include "VEC_DYADICS.h"

void vec_add(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor) {
    VEC_DYADICS(spp, pc, quads, this_processor);
}
