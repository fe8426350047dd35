// ascii.cpp: ENASCII and DEASCII, codes to characters and back, element by
// element through nested values of any depth, on the monadic template: in
// place when the top holds its block alone and is not mixed or nested, else
// into a new block, with the kind flags rebuilt from the cells.
//
// Both leave every cell they do not convert as it is, without a message, and
// neither takes COMPLEXED off a value. ENASCII reads #CT as it stands: a REAL
// is a code when it lies less than #CT above a whole number from 0 to 255
// (one-sided, so a value just below a code stays a number, and with #CT at 0
// or below no REAL is converted).
#include "core/operationtable.h"
#include "monadic/engine.h"

namespace {

// A cell left as it is. A new data block takes a reference of its own on an
// octonion's block, so that the converted value and the old block's other
// holders never write into one block.
uint32_t keepcell(monadic_context& c, data* argument, data* result) {
    if (c.newalloc) {
        *result = *argument;
        if (argument->head.type == OCTONION) holdblock(argument->Subarray.pointer);
    }
    return kindbit(argument->head.type) & HAS;
}

struct enasciirules {
    static constexpr bool reads_ct_as_is = true;
    static constexpr bool keeps_complexed = true;

    static uint32_t oninteger(monadic_context& c, data* a, data* r) {
        const int32_t n = a->Integer.number;
        if (n >= 0 && n <= 255) return putascii(r, static_cast<unsigned char>(n), _GENERIC_, 0);
        return keepcell(c, a, r);
    }
    static uint32_t onreal(monadic_context& c, data* a, data* r) {
        const double x = a->Real.number;
        const double whole = std::floor(x);
        if (x - whole < c.QuadCT && x >= 0.0 && x <= 255.0)
            return putascii(r, static_cast<unsigned char>(whole), _GENERIC_, 0);
        return keepcell(c, a, r);
    }
    static uint32_t onother(monadic_context& c, data* a, data* r) { return keepcell(c, a, r); }
};

struct deasciirules {
    static constexpr bool keeps_complexed = true;

    static uint32_t onascii(monadic_context&, data* a, data* r) {
        return putinteger(r, a->Ascii.character, _NUMBER_, a->head.subdetail & NOTNAMED);
    }
    static uint32_t oninteger(monadic_context& c, data* a, data* r) { return keepcell(c, a, r); }
    static uint32_t onreal(monadic_context& c, data* a, data* r) { return keepcell(c, a, r); }
    static uint32_t onother(monadic_context& c, data* a, data* r) { return keepcell(c, a, r); }
};

}  // namespace

void enascii(pointer** spp, pointer* pc, pointer* quads) { MONADICS<enasciirules>(*spp, pc, quads); }
void deascii(pointer** spp, pointer* pc, pointer* quads) { MONADICS<deasciirules>(*spp, pc, quads); }
