// cartesian.cpp: CARTESIAN.
#include "core/operationtable.h"
#include "monadic/engine.h"

namespace {

// Only a value marked exactly _POLAR_ is converted; every hypercomplex value
// comes out marked _CARTESIAN_, and reals stay as they are.
struct cartesian_rules : realsunchanged {
    template <int N>
    static uint32_t onhyper(monadic_context& c, data* a, data* r) {
        hyper<N> h = readhyper<N>(a);
        if (a->head.subtype == _POLAR_) tocartesianform(h);
        return puthyper<N>(c, a, r, h, _CARTESIAN_, a->head.subdetail);
    }
};

}  // namespace

void cartesian(pointer* sp, pointer* pc, pointer* quads) { MONADICS<cartesian_rules>(sp, pc, quads); }
