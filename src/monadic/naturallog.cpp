// naturallog.cpp: NATURALLOG.
#include "core/operationtable.h"
#include "monadic/engine.h"

namespace {

// Logarithms of 0 and of negative reals give the IEEE values; a quaternion or
// octonion with a zero vector part gives a REAL, or a COMPLEX for a negative
// real part.
struct naturallog_rules {
    static uint32_t oninteger(monadic_context&, data* a, data* r) {
        return putreal(r, std::log(static_cast<double>(a->Integer.number)), _NUMBER_,
                       a->head.subdetail & NOTNAMED);
    }
    static uint32_t onreal(monadic_context&, data* a, data* r) {
        return putreal(r, std::log(a->Real.number), _NUMBER_, a->head.subdetail & NOTNAMED);
    }
    static uint32_t oncomplex(monadic_context& c, data* a, data* r) {
        hyper<2> h = cartesianparts<2>(a);
        const complex_number logarithm = complexlog(h.x[0], h.x[1]);
        hyper<2> result{{logarithm.real, logarithm.imaginary}};
        uint16_t subtype = hyperresult<2>(a->head.subtype, result);
        return puthyper<2>(c, a, r, result, subtype, a->head.subdetail & NOTNAMED);
    }
    template <int N>
    static uint32_t onhyper(monadic_context& c, data* a, data* r) {
        hyper<N> h = cartesianparts<N>(a);
        uint16_t argumentsubtype = a->head.subtype;
        uint16_t subdetail = a->head.subdetail;
        double m = std::sqrt(sumofsquares(h));
        double L = std::log(m);
        double v = std::sqrt(sumofsquares(h, 1));
        if (v == 0.0) {
            if constexpr (N == 8) dropocto(c, a);
            if (h.x[0] < 0.0) {
                hyper<2> z{{L, PI}};
                uint16_t subtype = hyperresult<2>(argumentsubtype, z);
                return puthyper<2>(c, a, r, z, subtype, subdetail & NOTNAMED);
            }
            return putreal(r, L, _NUMBER_, subdetail & PROPAG);
        }
        double angle = angleof(h.x[0], v);
        double f = angle / (zeroed(std::sin(angle)) * m);
        hyper<N> result;
        result.x[0] = L;
        for (int i = 1; i < N; ++i) result.x[i] = f * h.x[i];
        uint16_t subtype = hyperresult<N>(argumentsubtype, result);
        return puthyper<N>(c, a, r, result, subtype, subdetail & NOTNAMED);
    }
};

}  // namespace

void naturallog(pointer* sp, pointer* pc, pointer* quads) { MONADICS<naturallog_rules>(sp, pc, quads); }
