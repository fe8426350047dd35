// boolean.h: the random decision of BOOLEAN.
#ifndef QUENTH_MONADIC_BOOLEAN_H
#define QUENTH_MONADIC_BOOLEAN_H

#include <cstdint>

#include "core/structures.h"

// The boolean nearest to the truth degree x (clamped to [0, 1]); exactly one
// half, or NaN, is decided by a draw, which marks `value` ISPROBABLE.
int32_t BOOL_R(double x, pointer* value);

#endif
