// vec_notgreater.cpp: the idle coprocessor hook of notgreater.
#include "VEC_DYADICS.h"

void vec_notgreater(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor) {
    VEC_DYADICS(spp, pc, quads, this_processor);
}
