// exponential.cpp: EXPONENTIAL.
#include "core/operationtable.h"
#include "monadic/engine.h"

namespace {

// A quaternion or octonion whose vector part is zero has a real exponential
// and gives a REAL cell.
struct exponential_rules {
    static uint32_t oninteger(monadic_context&, data* a, data* r) {
        return putreal(r, std::exp(static_cast<double>(a->Integer.number)), _NUMBER_,
                       a->head.subdetail & NOTNAMED);
    }
    static uint32_t onreal(monadic_context&, data* a, data* r) {
        return putreal(r, std::exp(a->Real.number), _NUMBER_, a->head.subdetail & NOTNAMED);
    }
    static uint32_t oncomplex(monadic_context& c, data* a, data* r) {
        hyper<2> h = cartesianparts<2>(a);
        double k = zeroed(std::cos(h.x[1]));
        double s = zeroed(std::sin(h.x[1]));
        double e = std::exp(h.x[0]);
        hyper<2> result{{k * e, s * e}};
        uint16_t subtype = hyperresult<2>(a->head.subtype, result);
        return puthyper<2>(c, a, r, result, subtype, a->head.subdetail & NOTNAMED);
    }
    template <int N>
    static uint32_t onhyper(monadic_context& c, data* a, data* r) {
        hyper<N> h = cartesianparts<N>(a);
        double e = std::exp(h.x[0]);
        double v = std::sqrt(sumofsquares(h, 1));
        if (v == 0.0) {
            if constexpr (N == 8) dropocto(c, a);
            return putreal(r, e, _NUMBER_, a->head.subdetail & PROPAG);
        }
        double s = zeroed(std::sin(v)) * e / v;
        double k = zeroed(std::cos(v));
        hyper<N> result;
        result.x[0] = k * e;
        for (int i = 1; i < N; ++i) result.x[i] = s * h.x[i];
        uint16_t subtype = hyperresult<N>(a->head.subtype, result);
        return puthyper<N>(c, a, r, result, subtype, a->head.subdetail & NOTNAMED);
    }
};

}  // namespace

void exponential(pointer* sp, pointer* pc, pointer* quads) { MONADICS<exponential_rules>(sp, pc, quads); }
