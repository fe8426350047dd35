// truncate.cpp: TRUNCATE, rounding toward zero component by component.
#include "core/operationtable.h"
#include "monadic/flooring.h"

namespace {

// Drops the fraction of a number through separate rules for integers, reals and hypercomplex
// values, handed to MONADICS together. Each rule gives the result the operand's subtype and, of
// its subdetail, only the PROPAG bits.
struct truncate_rules {
    static constexpr bool keeps_integers = true;

    static uint32_t oninteger(monadic_context&, data* a, data* r) {
        return putinteger(r, a->Integer.number, a->head.subtype, a->head.subdetail & PROPAG);
    }
    static uint32_t onreal(monadic_context&, data* a, data* r) {
        return putrounded(r, towardzero(a->Real.number), a->head.subtype, a->head.subdetail & PROPAG);
    }
    template <int N>
    static uint32_t onhyper(monadic_context& c, data* a, data* r) {
        hyper<N> h = readhyper<N>(a);
        // Parts are rounded independently of each other: 2.7 and -2.7 become 2 and -2.
        for (int i = 0; i < N; ++i) h.x[i] = towardzero(h.x[i]);
        return puthyper<N>(c, a, r, h, a->head.subtype, a->head.subdetail & PROPAG);
    }
};

}  // namespace

void Truncate(pointer* sp, pointer* pc, pointer* quads) { MONADICS<truncate_rules>(sp, pc, quads); }
