// negative.cpp: NEGATIVE.
#include "core/operationtable.h"
#include "monadic/engine.h"

namespace {

// Negation keeps _BINARY_ on integers, reals and characters (whose byte is
// negated modulo 256); other characters are refused. A polar value is negated
// in cartesian form and converted back.
struct negative_rules {
    static constexpr uint32_t refuses_values = 1u << ASCII;
    static uint32_t onascii(monadic_context& c, data* a, data* r) {
        if (a->head.subtype != _BINARY_) monadicrefuse(c, 164);
        unsigned char code = a->Ascii.character;
        copysame(a, r);
        r->Ascii.character = static_cast<unsigned char>(256 - code);
        return HASASCII;
    }
    static uint16_t subtypeof(const data* a) {
        return a->head.subtype == _BINARY_ ? uint16_t(_BINARY_) : uint16_t(_NUMBER_);
    }
    // The negation of the most negative integer, 2^31, is no 32-bit integer:
    // it is the REAL 2147483648, as a product by -1 beyond the integers is.
    // A _BINARY_ integer is a pattern of 32 bits, negated in two's complement
    // as a binary character's byte is: that one stays as it is.
    static uint32_t oninteger(monadic_context&, data* a, data* r) {
        const int32_t n = a->Integer.number;
        if (n == INT32_MIN && a->head.subtype != _BINARY_) [[unlikely]]
            return putreal(r, 2147483648.0, _NUMBER_, a->head.subdetail & PROPAG);
        return putinteger(r, int32_t(0u - uint32_t(n)), subtypeof(a), a->head.subdetail & PROPAG);
    }
    static uint32_t onreal(monadic_context&, data* a, data* r) {
        return putreal(r, -a->Real.number, subtypeof(a), a->head.subdetail & PROPAG);
    }
    template <int N>
    static uint32_t onhyper(monadic_context& c, data* a, data* r) {
        hyper<N> h = cartesianparts<N>(a);
        for (int k = 0; k < N; ++k) h.x[k] = -h.x[k];
        uint16_t subtype = hyperresult<N>(a->head.subtype, h);
        return puthyper<N>(c, a, r, h, subtype, a->head.subdetail & NOTNAMED);
    }
};

}  // namespace

void negative(pointer* sp, pointer* pc, pointer* quads) { MONADICS<negative_rules>(sp, pc, quads); }
