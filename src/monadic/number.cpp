// number.cpp: NUMBER.
#include "core/operationtable.h"
#include "monadic/engine.h"

namespace {

// Binary characters become their codes; every number becomes a plain number,
// converted in nothing, with all its qualifiers cleared.
struct number_rules {
    static constexpr uint32_t refuses_values = 1u << ASCII;
    static uint32_t onascii(monadic_context& c, data* a, data* r) {
        if (a->head.subtype != _BINARY_) monadicrefuse(c, 811);
        return putinteger(r, a->Ascii.character, _BOOLEAN_, 0);
    }
    static uint32_t plain(data* a, data* r, uint32_t kind) {
        copysame(a, r);
        r->head.subtype = _NUMBER_;
        r->head.subdetail = 0;
        return kind;
    }
    static uint32_t oninteger(monadic_context&, data* a, data* r) { return plain(a, r, HASINTEGER); }
    static uint32_t onreal(monadic_context&, data* a, data* r) { return plain(a, r, HASREAL); }
    template <int N>
    static uint32_t onhyper(monadic_context& c, data* a, data* r) {
        if constexpr (N == 8) return puthyper<N>(c, a, r, readhyper<N>(a), _NUMBER_, 0);
        return plain(a, r, hyperbit<N>);
    }
};

}  // namespace

void number(pointer* sp, pointer* pc, pointer* quads) { MONADICS<number_rules>(sp, pc, quads); }
