// vec_nand.cpp: the idle coprocessor hook of nand.
#include "VEC_DYADICS.h"

void vec_nand(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor) {
    VEC_DYADICS(spp, pc, quads, this_processor);
}
