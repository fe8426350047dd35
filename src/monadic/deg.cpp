// deg.cpp: DEG.
#include "core/operationtable.h"
#include "monadic/engine.h"

namespace {

// The angles of a hypercomplex value are marked as degrees; nothing is
// converted.
struct deg_rules : realsunchanged {
    template <int N>
    static uint32_t onhyper(monadic_context& c, data* a, data* r) {
        hyper<N> h = readhyper<N>(a);
        return puthyper<N>(c, a, r, h, a->head.subtype, a->head.subdetail | _DEG_);
    }
};

}  // namespace

void deg(pointer* sp, pointer* pc, pointer* quads) { MONADICS<deg_rules>(sp, pc, quads); }
