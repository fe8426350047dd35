// vec_divide.cpp: the idle coprocessor hook of divide.
#include "VEC_DYADICS.h"

void vec_divide(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor) {
    VEC_DYADICS(spp, pc, quads, this_processor);
}
