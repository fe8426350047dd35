// roll.h: what ROLL and RANDOM share.
#ifndef QUENTH_MONADIC_ROLL_H
#define QUENTH_MONADIC_ROLL_H

#include <algorithm>

#include "monadic/engine.h"
#include "number/draws.h"

// The scales of the draws: numbers by the largest draw, characters by a little
// more, so that their factor stays below 1.
inline constexpr double number_scale = LARGESTDRAW;
inline constexpr double character_scale = 2147483679.0;

// A random character from the blank up to the argument's own.
inline uint32_t putrandomcharacter(data* a, data* r) {
    double draw = monadicdraw();
    int code = a->Ascii.character;
    double step = (code - 31) * (draw / character_scale);
    auto character = static_cast<unsigned char>(32 + static_cast<int32_t>(step));
    return putascii(r, character, _GENERIC_, _PROBABLE_) | ISPROBABLE;
}

// Truncation toward zero as a 32-bit integer would give it; beyond that range
// the real is truncated as a real.
inline double truncate32(double x) {
    if (x > -2147483649.0 && x < 2147483648.0) return static_cast<double>(static_cast<int32_t>(x));
    return std::trunc(x);
}

// ROLL of a whole number n for one draw (0 ... 2147483647): 1 to n, or -1
// down to n. The largest draw would give one step beyond n; it is held at n.
inline int32_t rollinteger(int32_t n, double draw) {
    auto step = static_cast<int64_t>((static_cast<double>(n) * draw) / number_scale);
    int64_t value = n > 0 ? std::min<int64_t>(step + 1, n) : std::max<int64_t>(step - 1, n);
    return static_cast<int32_t>(value);
}

// ROLL of a real x that is neither 0 nor NaN: a whole number from 1 up to the
// ceiling of x (from -1 down to the floor of x below 0).
inline double rollreal(double x, double draw) {
    double value = truncate32((draw * x) / number_scale);
    if (x > 0.0) return std::fmin(value + 1.0, std::ceil(x));
    return std::fmax(value - 1.0, std::floor(x));
}

#endif
