// flooring.cpp: FLOOR.
#include "flooring.h"
#include "operators.h"

namespace {

// A hypercomplex value is floored as a whole: the floors of its components,
// and 1 more on the component with the largest fractional part when those
// parts add up to 1 (within #CT for quaternions and octonions).
struct floor_rules {
    static constexpr bool reads_ct = true;

    static uint32_t oninteger(monadic_context&, data* a, data* r) {
        copysame(a, r);
        return HASINTEGER;
    }
    static uint32_t onreal(monadic_context&, data* a, data* r) {
        return putrounded(r, std::floor(a->Real.number), a->head.subtype, a->head.subdetail & NOTNAMED);
    }
    static uint32_t oncomplex(monadic_context& c, data* a, data* r) {
        hyper<2> h = readhyper<2>(a);
        double flx = std::floor(h.x[0]), fliy = std::floor(h.x[1]);
        double dfx = h.x[0] - flx, dfiy = h.x[1] - fliy;
        hyper<2> result{{flx, fliy}};
        if (!(dfx + dfiy < 1.0)) {
            if (dfx >= dfiy)
                result.x[0] = flx + 1.0;
            else
                result.x[1] = fliy + 1.0;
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
            double rounded = std::floor(h.x[i]);
            rem[i] = h.x[i] - rounded;
            h.x[i] = rounded;
            sum += rem[i];
            if (rem[i] > rem[j]) j = i;
        }
        if (sum >= 1.0 - c.QuadCT) h.x[j] += 1.0;
        return puthyper<N>(c, a, r, h, a->head.subtype, a->head.subdetail & NOTNAMED);
    }
};

}  // namespace

void flooring(pointer* sp, pointer* pc, pointer* quads) { MONADICS<floor_rules>(sp, pc, quads); }
