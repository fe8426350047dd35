// magnitude.cpp: MAGNITUDE.
#include "core/operationtable.h"
#include "monadic/engine.h"
#include "number/math.h"

namespace {

// Integers stay integers, but the most negative one, whose magnitude 2^31 is
// no 32-bit integer: it is the REAL 2147483648. The magnitude of a
// hypercomplex value is a REAL, the stored one of a polar value.
struct magnitude_rules {
    static uint32_t oninteger(monadic_context&, data* a, data* r) {
        const int32_t n = a->Integer.number;
        if (n == INT32_MIN) [[unlikely]]
            return putreal(r, 2147483648.0, _NUMBER_, a->head.subdetail & PROPAG);
        return putinteger(r, n < 0 ? -n : n, _NUMBER_, a->head.subdetail & PROPAG);
    }
    static uint32_t onreal(monadic_context&, data* a, data* r) {
        return putreal(r, std::fabs(a->Real.number), _NUMBER_, a->head.subdetail & PROPAG);
    }
    template <int N>
    static uint32_t onhyper(monadic_context& c, data* a, data* r) {
        hyper<N> h = readhyper<N>(a);
        double m = a->head.subtype == _POLAR_ ? h.x[0] : magnitudeof(h.x, N);
        if constexpr (N == 8) dropocto(c, a);
        return putreal(r, m, _NUMBER_, a->head.subdetail & NOTNAMED);
    }
};

}  // namespace

void magnitude(pointer* sp, pointer* pc, pointer* quads) { MONADICS<magnitude_rules>(sp, pc, quads); }
