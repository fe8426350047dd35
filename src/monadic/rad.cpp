// rad.cpp: RAD.
#include "core/operationtable.h"
#include "monadic/engine.h"

namespace {

// The angles of a hypercomplex value are marked as radians; nothing is
// converted.
struct rad_rules : realsunchanged {
    template <int N>
    static uint32_t onhyper(monadic_context& c, data* a, data* r) {
        hyper<N> h = readhyper<N>(a);
        return puthyper<N>(c, a, r, h, a->head.subtype, a->head.subdetail & ~_DEG_);
    }
};

}  // namespace

void rad(pointer* sp, pointer* pc, pointer* quads) { MONADICS<rad_rules>(sp, pc, quads); }
