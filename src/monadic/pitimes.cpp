// pitimes.cpp: PITIMES.
#include "core/operationtable.h"
#include "monadic/engine.h"

namespace {

// A polar value has only its magnitude multiplied; the subtype is kept, so a
// _BOOLEAN_ integer gives a REAL that is still marked _BOOLEAN_.
struct pitimes_rules {
    static uint32_t oninteger(monadic_context&, data* a, data* r) {
        return putreal(r, static_cast<double>(a->Integer.number) * PI, a->head.subtype,
                       a->head.subdetail & PROPAG);
    }
    static uint32_t onreal(monadic_context&, data* a, data* r) {
        return putreal(r, a->Real.number * PI, a->head.subtype, a->head.subdetail & PROPAG);
    }
    template <int N>
    static uint32_t onhyper(monadic_context& c, data* a, data* r) {
        hyper<N> h = readhyper<N>(a);
        int last = a->head.subtype == _POLAR_ ? 1 : N;
        for (int k = 0; k < last; ++k) h.x[k] *= PI;
        return puthyper<N>(c, a, r, h, a->head.subtype, a->head.subdetail & NOTNAMED);
    }
};

}  // namespace

void pitimes(pointer* sp, pointer* pc, pointer* quads) { MONADICS<pitimes_rules>(sp, pc, quads); }
