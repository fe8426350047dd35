// contradiction.cpp: CONTRADICTION.
#include "core/operationtable.h"
#include "monadic/engine.h"
#include "number/draws.h"

namespace {

// A hypercomplex value is read as truth degrees, one per component; the
// measure is how far their sum lies from half their number, relative to that
// half: 0 balanced, 1 all false or all true. Trailing NaN components of a
// quaternion (the last) or an octonion (down to the sixth) are not counted.
// Every other element is the boolean 0.
struct contradiction_rules {
    static uint32_t onascii(monadic_context&, data* a, data* r) {
        return putinteger(r, 0, _BOOLEAN_, a->head.subdetail & PROPAG);
    }
    static uint32_t oninteger(monadic_context&, data* a, data* r) {
        return putinteger(r, 0, _BOOLEAN_, a->head.subdetail & PROPAG);
    }
    static uint32_t onreal(monadic_context&, data* a, data* r) {
        return putinteger(r, 0, _BOOLEAN_, a->head.subdetail & PROPAG);
    }
    template <int N>
    static uint32_t onhyper(monadic_context& c, data* a, data* r) {
        hyper<N> h = readhyper<N>(a);
        uint16_t subtype = a->head.subtype;
        bool truthvalue = subtype == _BOOLEAN_ || subtype == _LOGICAL_;
        int n = N;
        if constexpr (N == 4) {
            if (std::isnan(h.x[3])) n = 3;
        } else if constexpr (N == 8) {
            while (n > 5 && std::isnan(h.x[n - 1])) --n;
        }
        double sum = 0.0;
        for (int k = 0; k < n; ++k) sum += truthvalue ? h.x[k] : clampunit(h.x[k]);
        double half = n / 2.0;
        double measure = N == 2 ? std::fabs(sum - 1.0) : std::fabs(sum - half) / half;
        uint16_t resultsubtype = N == 2 && truthvalue ? subtype : uint16_t(_LOGICAL_);
        if constexpr (N == 8) dropocto(c, a);
        putreal(r, measure, resultsubtype, a->head.subdetail & PROPAG);
        return HASREAL;
    }
};

}  // namespace

void contradiction(pointer* sp, pointer* pc, pointer* quads) {
    MONADICS<contradiction_rules>(sp, pc, quads);
}
