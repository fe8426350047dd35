// VEC_MONADICS.h: the vector-coprocessor hooks of the monadic scalar functions.
//
// Each hook takes its function's arguments and the number of a coprocessor.
// They are idle: no instruction reaches them and each returns at once without
// touching its arguments.
#ifndef QUENTH_VEC_MONADICS_H
#define QUENTH_VEC_MONADICS_H

#include <cstdint>

#include "structures.h"

void vec_conjugate(pointer* sp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_negative(pointer* sp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_signum(pointer* sp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_direction(pointer* sp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_reciprocal(pointer* sp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_magnitude(pointer* sp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_flooring(pointer* sp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_ceiling(pointer* sp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_Truncate(pointer* sp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_exponential(pointer* sp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_naturallog(pointer* sp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_pitimes(pointer* sp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_factorial(pointer* sp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_not(pointer* sp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_boolean(pointer* sp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_logical(pointer* sp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_probably(pointer* sp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_contradiction(pointer* sp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_isboolean(pointer* sp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_islogical(pointer* sp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_isbinary(pointer* sp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_isnumber(pointer* sp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_iscartesian(pointer* sp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_ispolar(pointer* sp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_roll(pointer* sp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_Random(pointer* sp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_binary(pointer* sp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_number(pointer* sp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_polar(pointer* sp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_rad(pointer* sp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_deg(pointer* sp, pointer* pc, pointer* quads, uint32_t this_processor);
void vec_cartesian(pointer* sp, pointer* pc, pointer* quads, uint32_t this_processor);

#endif
