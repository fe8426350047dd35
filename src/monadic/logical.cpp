// logical.cpp: LOGICAL.
#include "core/operationtable.h"
#include "monadic/engine.h"
#include "number/draws.h"

namespace {

// Numbers become truth degrees by clamping; characters and integers become
// booleans; values already marked as truth values stay as they are.
struct logical_rules : wholesasbooleans {
    static bool istruthvalue(const data* a) {
        return a->head.subtype == _LOGICAL_ || a->head.subtype == _BOOLEAN_;
    }
    static uint32_t onreal(monadic_context&, data* a, data* r) {
        if (istruthvalue(a)) {
            copysame(a, r);
            return HASREAL;
        }
        return putreal(r, clampunit(a->Real.number), _LOGICAL_, a->head.subdetail & PROPAG);
    }
    template <int N>
    static uint32_t onhyper(monadic_context& c, data* a, data* r) {
        hyper<N> h = readhyper<N>(a);
        if (istruthvalue(a)) {
            if constexpr (N == 8) return puthyper<N>(c, a, r, h, _LOGICAL_, a->head.subdetail & PROPAG);
            copysame(a, r);
            return hyperbit<N>;
        }
        for (double& x : h.x) x = clampunit(x);
        return puthyper<N>(c, a, r, h, _LOGICAL_, a->head.subdetail & PROPAG);
    }
};

}  // namespace

void logical(pointer* sp, pointer* pc, pointer* quads) { MONADICS<logical_rules>(sp, pc, quads); }
