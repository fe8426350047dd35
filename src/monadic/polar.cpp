// polar.cpp: POLAR.
#include "core/operationtable.h"
#include "monadic/engine.h"

namespace {

// Only a value marked _CARTESIAN_ (the bit) is converted; every hypercomplex
// value comes out marked _POLAR_, and reals stay as they are.
struct polar_rules : realsunchanged {
    template <int N>
    static uint32_t onhyper(monadic_context& c, data* a, data* r) {
        hyper<N> h = readhyper<N>(a);
        if (a->head.subtype & _CARTESIAN_) topolarform(h);
        return puthyper<N>(c, a, r, h, _POLAR_, a->head.subdetail);
    }
};

}  // namespace

void polar(pointer* sp, pointer* pc, pointer* quads) { MONADICS<polar_rules>(sp, pc, quads); }
