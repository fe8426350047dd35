// vec_residue.cpp: the idle coprocessor hook of residue.
#include "VEC_DYADICS.h"

void vec_residue(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor) {
    VEC_DYADICS(spp, pc, quads, this_processor);
}
