// VEC_DYADICS.h: the vector-coprocessor hooks of the dyadic scalar functions.
//
// Every dyadic scalar function has a hook of its name with the prefix vec_,
// taking the function's arguments and the number of a coprocessor. The hooks
// are idle: nothing calls them and nothing holds their addresses. The hook of
// a function on the dyadic engine reads #CT as the function does at entry and
// returns; it changes neither the stack, nor the cell, nor the system
// variables, and does not read this_processor. vec_circular reads nothing.
#ifndef QUENTH_VEC_DYADICS_H
#define QUENTH_VEC_DYADICS_H

#include <cstdint>

#include "arithmetics.h"
#include "structures.h"

// The body of every hook on the dyadic engine.
inline void VEC_DYADICS(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor) {
    (void)spp;
    (void)pc;
    (void)this_processor;
    [[maybe_unused]] const double QuadCT = comparisontolerance(quads);
}

void vec_add(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_subtract(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_multiply(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_divide(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_minimum(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_maximum(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_residue(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_less(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_notgreater(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_equivalent(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_notless(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_greater(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_notequivalent(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_power(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_logarithm(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_binomial(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_and(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_or(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_nand(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_nor(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_strongand(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_strongor(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_strongnand(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_strongnor(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_identical(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_notidentical(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_circular(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor);

#endif
