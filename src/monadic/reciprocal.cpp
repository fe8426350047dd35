// reciprocal.cpp: RECIPROCAL.
#include "core/operationtable.h"
#include "monadic/engine.h"
#include "number/hypercomplex.h"

namespace {

// Division by zero gives the IEEE infinities and NaN, never an error. A
// cartesian hypercomplex value z gives what 1 z DIVIDE gives: its conjugate
// over the sum of its squares, scaled where the plain form would leave the
// range of doubles (scaledquotient), so that 1e160i0 has the reciprocal
// 1e-160 and 1e-300i0 the reciprocal 1e300.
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
            const complex_number z = scaledquotient(1.0, complex_number{h.x[0], h.x[1]});
            h.x[0] = z.real;
            h.x[1] = z.imaginary;
        }
        return puthyper<2>(c, a, r, h, a->head.subtype, a->head.subdetail & PROPAG);
    }
    template <int N>
    static uint32_t onhyper(monadic_context& c, data* a, data* r) {
        hyper<N> h = cartesianparts<N>(a);
        using record = std::conditional_t<N == 4, quaternion_number, octonion>;
        record z;
        std::memcpy(&z, h.x, sizeof z);
        z = scaledquotient(1.0, z);
        std::memcpy(h.x, &z, sizeof z);
        uint16_t subtype = hyperresult<N>(a->head.subtype, h);
        return puthyper<N>(c, a, r, h, subtype, a->head.subdetail & NOTNAMED);
    }
};

}  // namespace

void reciprocal(pointer* sp, pointer* pc, pointer* quads) { MONADICS<reciprocal_rules>(sp, pc, quads); }
