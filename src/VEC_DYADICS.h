// VEC_DYADICS.h: the vector-coprocessor hooks of the dyadic scalar functions.
//
// Every dyadic scalar function has a hook of its name with the prefix vec_,
// taking the function's arguments and the number of a coprocessor; its row of
// the table of operations names it and declares it. The hooks are idle:
// nothing calls them. The hook of
// a function on the dyadic engine reads #CT as the function does at entry and
// returns; it changes neither the stack, nor the cell, nor the system
// variables, and does not read this_processor. vec_circular reads nothing.
#ifndef QUENTH_VEC_DYADICS_H
#define QUENTH_VEC_DYADICS_H

#include <cstdint>

#include "arithmetics.h"
#include "operations.h"
#include "structures.h"

// The body of every hook on the dyadic engine.
inline void VEC_DYADICS(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor) {
    (void)spp;
    (void)pc;
    (void)this_processor;
    [[maybe_unused]] const double QuadCT = comparisontolerance(quads);
}

#endif
