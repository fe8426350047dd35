// probably.cpp: PROBABLY.
#include "core/operationtable.h"
#include "monadic/engine.h"
#include "number/draws.h"

namespace {

// Characters and integers are decided by their truth; every degree is
// realised at random and its result marked _PROBABLE_, whatever its subtype.
struct probably_rules {
    static constexpr bool marks_probable = true;

    static uint32_t onascii(monadic_context&, data* a, data* r) {
        return putinteger(r, a->Ascii.character > 32, _BOOLEAN_, 0);
    }
    static uint32_t oninteger(monadic_context&, data* a, data* r) {
        return putinteger(r, a->Integer.number > 0, _BOOLEAN_, 0);
    }
    static uint32_t onreal(monadic_context&, data* a, data* r) {
        return putinteger(r, PROBABLE_R(a->Real.number), _BOOLEAN_, _PROBABLE_) | ISPROBABLE;
    }
    template <int N>
    static uint32_t onhyper(monadic_context& c, data* a, data* r) {
        hyper<N> h = readhyper<N>(a);
        for (double& x : h.x) x = PROBABLE_R(x);
        return puthyper<N>(c, a, r, h, _BOOLEAN_, _PROBABLE_) | ISPROBABLE;
    }
};

}  // namespace

void probably(pointer* sp, pointer* pc, pointer* quads) { MONADICS<probably_rules>(sp, pc, quads); }
