// binary.cpp: BINARY, marking characters and reals as binary data.
#include "core/operationtable.h"
#include "monadic/engine.h"

namespace {

// Hypercomplex values cannot be binary data.
struct binary_rules {
    static uint32_t onascii(monadic_context&, data* a, data* r) {
        copysame(a, r);
        r->head.subtype = _BINARY_;
        return HASASCII;
    }
    static uint32_t oninteger(monadic_context&, data* a, data* r) {
        copysame(a, r);
        r->head.subtype = _BINARY_;
        return HASINTEGER;
    }
    static uint32_t onreal(monadic_context&, data* a, data* r) {
        copysame(a, r);
        r->head.subtype = _BINARY_;
        return HASREAL;
    }
};

}  // namespace

void binary(pointer* sp, pointer* pc, pointer* quads) { MONADICS<binary_rules>(sp, pc, quads); }
