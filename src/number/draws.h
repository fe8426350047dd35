// probably.h: the random realisation of PROBABLY.
#ifndef QUENTH_PROBABLY_H
#define QUENTH_PROBABLY_H

#include <cstdint>

// 1 with the probability p (clamped to [0, 1]); 0 and 1 take no draw, NaN
// gives 0.
int32_t PROBABLE_R(double p);

#endif
