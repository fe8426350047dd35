// reciprocal.cpp: RECIPROCAL.
#include "core/operationtable.h"
#include "monadic/engine.h"

namespace {

// Division by zero gives the IEEE infinities and NaN, never an error.
struct reciprocal_rules {
    static uint32_t oninteger(monadic_context&, data* a, data* r) {
        return putreal(r, 1.0 / static_cast<double>(a->Integer.number), a->head.subtype,
                       a->head.subdetail & PROPAG);
    }
    static uint32_t onreal(monadic_context&, data* a, data* r) {
        return putreal(r, 1.0 / a->Real.number, a->head.subtype, a->head.subdetail & PROPAG);
    }
    // A complex number is inverted in the form it is stored in.
    static uint32_t oncomplex(monadic_context& c, data* a, data* r) {
        hyper<2> h = readhyper<2>(a);
        if (a->head.subtype == _POLAR_) {
            h.x[0] = 1.0 / h.x[0];
            h.x[1] = -h.x[1];
        } else {
            double d = h.x[0] * h.x[0] + h.x[1] * h.x[1];
            h.x[0] = h.x[0] / d;
            h.x[1] = -h.x[1] / d;
        }
        return puthyper<2>(c, a, r, h, a->head.subtype, a->head.subdetail & PROPAG);
    }
    template <int N>
    static uint32_t onhyper(monadic_context& c, data* a, data* r) {
        hyper<N> h = cartesianparts<N>(a);
        double d = sumofsquares(h);
        h.x[0] = h.x[0] / d;
        for (int k = 1; k < N; ++k) h.x[k] = -h.x[k] / d;
        uint16_t subtype = hyperresult<N>(a->head.subtype, h);
        return puthyper<N>(c, a, r, h, subtype, a->head.subdetail & NOTNAMED);
    }
};

}  // namespace

void reciprocal(pointer* sp, pointer* pc, pointer* quads) { MONADICS<reciprocal_rules>(sp, pc, quads); }
