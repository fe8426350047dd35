// flooring.h: what FLOOR, CEILING and TRUNCATE share.
#ifndef QUENTH_MONADIC_FLOORING_H
#define QUENTH_MONADIC_FLOORING_H

#include "monadic/engine.h"

// FLOOR, CEILING and FACTORIAL normalise #CT as they begin (normalisect),
// and an instruction that fails leaves #CT as it was. What a program can
// give #CT is a number, of INTEGER or REAL cells (SET refuses the rest): such
// a cell is kept aside with a hold of its own, so that the normalisation
// gives the slot a new block rather than rewrite this one, and it goes back
// into the slot on a failure. A cell the normalisation leaves as it is (a
// REAL scalar within [0, 1] that the slot alone holds) needs nothing.
inline bool keptasidect(const pointer& slot) {
    const data* cell = slot.data_pointer;
    if (slot.rank < 0 || (slot.type_details & STRUCTURED) || !cell) return false;
    if (cell->head.type == INTEGER) return true;
    if (cell->head.type != REAL) return false;
    return !(slot.rank == SCALAR && blockcount(cell) == 1 && cell->Real.number >= 0.0 && cell->Real.number <= 1.0);
}

template <class F>
void withtolerancekept(pointer* sp, pointer* pc, pointer* quads) {
    pointer* slot = quads ? quads + QUADCT : nullptr;
    if (!slot || !keptasidect(*slot)) [[likely]] {
        MONADICS<F>(sp, pc, quads);
        return;
    }
    pointer kept = *slot;
    takereference(&kept);
    try {
        MONADICS<F>(sp, pc, quads);
    } catch (...) {
        dropreference(slot);
        *slot = kept;
        throw;
    }
    dropreference(&kept);
}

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

// A fractional part y - floor(y), exactly, as the sum of a double and its
// rounding error: for a small negative y the difference rounds to 1
// (-1e-20 - -1 is 1 - 1e-20), and the test of the parts against each other
// and against 1 must see what was lost.
struct fraction {
    double head, tail;
};

inline fraction fractionof(double y, double floored) {
    fraction f;
    exactsum(y, -floored, f.head, f.tail);
    return f;
}

// a < b for two exact fractions: the heads are rounded sums, so they order
// the sums unless they are equal, when the tails do.
inline bool less(const fraction& a, const fraction& b) {
    return a.head < b.head || (a.head == b.head && a.tail < b.tail);
}

// The rules of FLOOR (Up false) and CEILING (Up true). A hypercomplex value
// is floored as a whole: the floors of its components, and 1 more on the
// component with the largest fractional part when those parts add up to 1
// (within #CT for quaternions and octonions). The ceiling mirrors it: the
// floors of the negated components, negated, are the ceilings (signed zeros
// included), and the component the floor would move up moves down. The
// fractional parts are compared exactly (fraction), so that a tiny negative
// part, whose fraction rounds to 1, stays below 1 and below a fraction that
// is nearer 1: 0i-1e-20 has the floor -1i, as -1e-20 has the floor -1.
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
        hyper<2> result{{sign * flx, sign * fliy}};
        bool below, realwins;  // dfx + dfiy < 1; dfx >= dfiy
        if (std::isfinite(x) && std::isfinite(y)) [[likely]] {
            const fraction dfx = fractionof(x, flx), dfiy = fractionof(y, fliy);
            // A whole part (every double from 2^52 on is one) leaves the
            // other's fraction, below 1; else 1 - dfiy is exact as
            // (fliy + 1) - y, whose sum fliy + 1 is exact below 2^52.
            if (dfiy.head == 0.0 || dfx.head == 0.0) below = true;
            else below = less(dfx, fractionof(fliy + 1.0, y));
            realwins = !less(dfx, dfiy);
        } else {
            const double dfx = x - flx, dfiy = y - fliy;
            below = dfx + dfiy < 1.0;
            realwins = dfx >= dfiy;
        }
        if (!below) {
            if (realwins)
                result.x[0] = sign * (flx + 1.0);
            else
                result.x[1] = sign * (fliy + 1.0);
        }
        return puthyper<2>(c, a, r, result, a->head.subtype, a->head.subdetail & NOTNAMED);
    }
    // The fractional parts are summed with their rounding errors kept apart
    // and held to 1 - QuadCT as (sum - 1) + QuadCT >= 0; the largest is
    // found exactly, the lowest index first on a tie.
    template <int N>
    static uint32_t onhyper(monadic_context& c, data* a, data* r) {
        hyper<N> h = readhyper<N>(a);
        fraction rem[N];
        double sum = 0.0, error = 0.0;
        int j = 0;
        for (int i = 0; i < N; ++i) {
            const double y = sign * h.x[i];
            const double rounded = std::floor(y);
            rem[i] = fractionof(y, rounded);
            h.x[i] = rounded;
            double roundoff;
            exactsum(sum, rem[i].head, sum, roundoff);
            error += roundoff + rem[i].tail;
            if (less(rem[j], rem[i])) j = i;
        }
        for (int i = 0; i < N; ++i) h.x[i] *= sign;
        if (((sum - 1.0) + error) + c.QuadCT >= 0.0) h.x[j] += sign;
        return puthyper<N>(c, a, r, h, a->head.subtype, a->head.subdetail & NOTNAMED);
    }
};

#endif
