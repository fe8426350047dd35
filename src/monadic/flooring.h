// flooring.h: what FLOOR, CEILING and TRUNCATE share.
#ifndef QUENTH_MONADIC_FLOORING_H
#define QUENTH_MONADIC_FLOORING_H

#include "monadic/engine.h"

// A rounded real is an INTEGER when it fits the integer range, else it stays
// REAL (so do NaN and the infinities).
inline uint32_t putrounded(data* r, double rounded, uint16_t subtype, uint16_t subdetail) {
    if (withinintegerbound(rounded))
        return putinteger(r, static_cast<int32_t>(rounded), subtype, subdetail);
    return putreal(r, rounded, subtype, subdetail);
}

// Toward zero: floor for a component that is not below 0, ceil otherwise (a
// NaN goes through ceil).
inline double towardzero(double x) { return x >= 0.0 ? std::floor(x) : std::ceil(x); }

// The rules of FLOOR (Up false) and CEILING (Up true). A hypercomplex value
// is floored as a whole: the floors of its components, and 1 more on the
// component with the largest fractional part when those parts add up to 1
// (within #CT for quaternions and octonions). The ceiling mirrors it: the
// floors of the negated components, negated, are the ceilings (signed zeros
// included), and the component the floor would move up moves down.
template <bool Up>
struct wholerules {
    static constexpr bool reads_ct = true;
    static constexpr bool keeps_integers = true;
    static constexpr double sign = Up ? -1.0 : 1.0;

    static uint32_t oninteger(monadic_context&, data* a, data* r) {
        copysame(a, r);
        return HASINTEGER;
    }
    static uint32_t onreal(monadic_context&, data* a, data* r) {
        return putrounded(r, sign * std::floor(sign * a->Real.number), a->head.subtype,
                          a->head.subdetail & NOTNAMED);
    }
    static uint32_t oncomplex(monadic_context& c, data* a, data* r) {
        hyper<2> h = readhyper<2>(a);
        const double x = sign * h.x[0], y = sign * h.x[1];
        const double flx = std::floor(x), fliy = std::floor(y);
        const double dfx = x - flx, dfiy = y - fliy;
        hyper<2> result{{sign * flx, sign * fliy}};
        if (!(dfx + dfiy < 1.0)) {
            if (dfx >= dfiy)
                result.x[0] = sign * (flx + 1.0);
            else
                result.x[1] = sign * (fliy + 1.0);
        }
        return puthyper<2>(c, a, r, result, a->head.subtype, a->head.subdetail & NOTNAMED);
    }
    template <int N>
    static uint32_t onhyper(monadic_context& c, data* a, data* r) {
        hyper<N> h = readhyper<N>(a);
        double rem[N];
        double sum = 0.0;
        int j = 0;
        for (int i = 0; i < N; ++i) {
            const double y = sign * h.x[i];
            const double rounded = std::floor(y);
            rem[i] = y - rounded;
            h.x[i] = rounded;
            sum += rem[i];
            if (rem[i] > rem[j]) j = i;
        }
        for (int i = 0; i < N; ++i) h.x[i] *= sign;
        if (sum >= 1.0 - c.QuadCT) h.x[j] += sign;
        return puthyper<N>(c, a, r, h, a->head.subtype, a->head.subdetail & NOTNAMED);
    }
};

#endif
