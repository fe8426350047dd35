// conjugate.cpp: CONJUGATE.
#include "core/operationtable.h"
#include "monadic/engine.h"

namespace {

// Reals are their own conjugates; a hypercomplex value has its imaginary parts
// negated as stored, so a polar value negates its angles.
struct conjugate_rules : realsunchanged {
    template <int N>
    static uint32_t onhyper(monadic_context& c, data* a, data* r) {
        hyper<N> h = readhyper<N>(a);
        for (int k = 1; k < N; ++k) h.x[k] = -h.x[k];
        uint16_t subtype = a->head.subtype & (_CARTESIAN_ | _POLAR_) ? a->head.subtype : uint16_t(_NUMBER_);
        return puthyper<N>(c, a, r, h, subtype, a->head.subdetail & NOTNAMED);
    }
};

}  // namespace

void conjugate(pointer* sp, pointer* pc, pointer* quads) { MONADICS<conjugate_rules>(sp, pc, quads); }
