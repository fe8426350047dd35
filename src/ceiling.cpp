// ceiling.cpp: CEILING.
#include "flooring.h"
#include "operators.h"

namespace {

// The complex ceiling is the negated floor of the negated value; quaternions
// and octonions take 1 off the component whose ceiling moved it most when the
// moves add up to 1 within #CT.
struct ceiling_rules {
    static constexpr bool reads_ct = true;

    static uint32_t oninteger(monadic_context&, data* a, data* r) {
        copysame(a, r);
        return HASINTEGER;
    }
    static uint32_t onreal(monadic_context&, data* a, data* r) {
        return putrounded(r, std::ceil(a->Real.number), a->head.subtype, a->head.subdetail & NOTNAMED);
    }
    static uint32_t oncomplex(monadic_context& c, data* a, data* r) {
        hyper<2> h = readhyper<2>(a);
        double x = -h.x[0], y = -h.x[1];
        double flx = std::floor(x), fliy = std::floor(y);
        double dfx = x - flx, dfiy = y - fliy;
        hyper<2> result{{-flx, -fliy}};
        if (!(dfx + dfiy < 1.0)) {
            if (dfx >= dfiy)
                result.x[0] = -(flx + 1.0);
            else
                result.x[1] = -(fliy + 1.0);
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
            double rounded = std::ceil(h.x[i]);
            rem[i] = rounded - h.x[i];
            h.x[i] = rounded;
            sum += rem[i];
            if (rem[i] > rem[j]) j = i;
        }
        if (sum >= 1.0 - c.QuadCT) h.x[j] -= 1.0;
        return puthyper<N>(c, a, r, h, a->head.subtype, a->head.subdetail & NOTNAMED);
    }
};

}  // namespace

void ceiling(pointer* sp, pointer* pc, pointer* quads) { MONADICS<ceiling_rules>(sp, pc, quads); }
