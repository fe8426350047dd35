// values.h: the makers of the small values every part builds: INTEGER cells
// and scalars, the shape block of a vector, the empty vector and character
// values (values.cpp).
//
// Every maker gives blocks of count 1, zero-filled and unmarked (not
// PLAINBLOCK), and INTEGER cells of subtype _NUMBER_ unless it is told
// another one; none of them names a cell. A maker that fills a descriptor
// makes every block first and writes the descriptor last: when storage runs
// out (error 27, a thrown ErrorJump) the descriptor is as it was and no block
// is left behind. The old value of that descriptor is the caller's to
// release, before or after.
#ifndef QUENTH_STORAGE_VALUES_H
#define QUENTH_STORAGE_VALUES_H

#include <cstddef>
#include <cstdint>

#include "core/structures.h"

// A new block of n INTEGER cells, each holding value.
data* integerblock(uint32_t n, int32_t value);

// The shape block of a vector of length elements: one INTEGER cell.
data* vectorshape(uint32_t length);

// cell becomes an INTEGER scalar holding value: rank SCALAR, depth 0,
// ISSCALAR | HASINTEGER, one element in a block of its own.
void integerscalar(pointer* cell, int32_t value, uint16_t subtype = _NUMBER_);

// cell becomes the empty vector: rank VECTOR, shape [0], depth 0, no data
// block, ISVECTOR | ISEMPTY, and HASASCII as well when characters.
void emptyvector(pointer* cell, bool characters = false);

// cell becomes the empty vector of emptyvector on a permanent shape block:
// nothing is made, so that a clean-up can leave a cell that owns nothing
// when storage is refused, and nothing is given back when it is released.
void permanentemptyvector(pointer* cell);

// cell becomes the characters of bytes[0 ... count - 1]: a scalar for one
// byte, else a vector of depth 1 (the empty vector of characters for none,
// with no data block).
void charactervalue(pointer* cell, const char* bytes, size_t count);

#endif
