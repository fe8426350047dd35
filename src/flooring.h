// flooring.h: what FLOOR, CEILING and TRUNCATE share.
#ifndef QUENTH_FLOORING_H
#define QUENTH_FLOORING_H

#include "MONADICS.h"

// A rounded real is an INTEGER when it fits the integer range, else it stays
// REAL (so do NaN and the infinities).
inline uint32_t putrounded(data* r, double rounded, uint16_t subtype, uint16_t subdetail) {
    if (std::fabs(rounded) <= integer_limit)
        return putinteger(r, static_cast<int32_t>(rounded), subtype, subdetail);
    return putreal(r, rounded, subtype, subdetail);
}

// Toward zero: floor for a component that is not below 0, ceil otherwise (a
// NaN goes through ceil).
inline double towardzero(double x) { return x >= 0.0 ? std::floor(x) : std::ceil(x); }

#endif
