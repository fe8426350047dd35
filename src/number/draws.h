// draws.h: the random draws. Every random decision and factor comes from the
// platform generator, which the interpreter never seeds, so that a session
// is repeatable from its start; PROBABLY, BOOLEAN and IF realise a truth
// degree through the one draw of PROBABLE_R.
#ifndef QUENTH_NUMBER_DRAWS_H
#define QUENTH_NUMBER_DRAWS_H

#include <cstdint>
#include <cstdlib>

// The largest draw.
inline constexpr double LARGESTDRAW = 2147483647.0;

// One draw of the platform generator: 0 ... LARGESTDRAW.
inline double monadicdraw() { return static_cast<double>(::random()); }

// Clamped into [0, 1]; a NaN passes unchanged.
inline double clampunit(double x) {
    if (x > 1.0) return 1.0;
    if (x < 0.0) return 0.0;
    return x;
}

// 1 with the probability p (clamped to [0, 1]); 0 and 1 take no draw, NaN
// takes one and gives 0.
int32_t PROBABLE_R(double p);

#endif
