// draws.h: the random realisation of PROBABLY.
#ifndef QUENTH_NUMBER_DRAWS_H
#define QUENTH_NUMBER_DRAWS_H

#include <cstdint>

// 1 with the probability p (clamped to [0, 1]); 0 and 1 take no draw, NaN
// gives 0.
int32_t PROBABLE_R(double p);

#endif
