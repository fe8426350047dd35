// vec_notequivalent.cpp: the idle coprocessor hook of notequivalent.
#include "VEC_DYADICS.h"

void vec_notequivalent(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor) {
    VEC_DYADICS(spp, pc, quads, this_processor);
}
