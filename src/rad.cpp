// rad.cpp: RAD.
#include "MONADICS.h"
#include "operators.h"

namespace {

// The angles of a hypercomplex value are marked as radians; nothing is
// converted.
struct rad_rules {
    static uint32_t oninteger(monadic_context&, data* a, data* r) {
        copysame(a, r);
        return HASINTEGER;
    }
    static uint32_t onreal(monadic_context&, data* a, data* r) {
        copysame(a, r);
        return HASREAL;
    }
    template <int N>
    static uint32_t onhyper(monadic_context& c, data* a, data* r) {
        hyper<N> h = readhyper<N>(a);
        return puthyper<N>(c, a, r, h, a->head.subtype, a->head.subdetail & ~_DEG_);
    }
};

}  // namespace

void rad(pointer* sp, pointer* pc, pointer* quads) { MONADICS<rad_rules>(sp, pc, quads); }
