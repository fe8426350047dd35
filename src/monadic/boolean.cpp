// boolean.cpp: BOOLEAN.
#include "monadic/boolean.h"

#include "core/operationtable.h"
#include "monadic/engine.h"
#include "number/draws.h"

// A degree below or above one half needs no draw (a degree beyond [0, 1]
// is decided as its clamped value would be); one half, or NaN, is drawn as
// PROBABLY draws it.
int32_t BOOL_R(double x, pointer* value) {
    if (x < 0.5) return 0;
    if (x > 0.5) return 1;
    value->type_details |= ISPROBABLE;
    return PROBABLE_R(x);
}

namespace {

// Characters are true above the blank (binary ones when not 0), integers above
// 0; degrees go through BOOL_R. Once a value has been decided at random, each
// element decided after that is marked _PROBABLE_.
struct boolean_rules : wholesasbooleans {
    static uint16_t decided(monadic_context& c, uint16_t subdetail) {
        uint16_t marked = subdetail & PROPAG;
        if (c.sp->type_details & ISPROBABLE) marked |= _PROBABLE_;
        return marked;
    }
    static uint32_t onreal(monadic_context& c, data* a, data* r) {
        if (a->head.subtype == _BOOLEAN_) {
            copysame(a, r);
            return HASREAL;
        }
        int32_t truth = BOOL_R(a->Real.number, c.sp);
        return putinteger(r, truth, _BOOLEAN_, decided(c, a->head.subdetail));
    }
    template <int N>
    static uint32_t onhyper(monadic_context& c, data* a, data* r) {
        hyper<N> h = readhyper<N>(a);
        if (a->head.subtype == _BOOLEAN_) {
            if constexpr (N == 8) return puthyper<N>(c, a, r, h, _BOOLEAN_, a->head.subdetail & PROPAG);
            copysame(a, r);
            return hyperbit<N>;
        }
        for (double& x : h.x) x = BOOL_R(x, c.sp);
        return puthyper<N>(c, a, r, h, _BOOLEAN_, decided(c, a->head.subdetail));
    }
};

}  // namespace

void boolean(pointer* sp, pointer* pc, pointer* quads) { MONADICS<boolean_rules>(sp, pc, quads); }
