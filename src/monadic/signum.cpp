// signum.cpp: SIGNUM.
#include "core/operationtable.h"
#include "monadic/engine.h"

namespace {

// Reduces a number to its sign through one rule per numeric type, handed to MONADICS as
// signum_rules. A real is compared with 0 directly, so a NaN yields 0; wider values take the sign
// of their first cartesian part that is not zero. Of the operand's subdetail, the rules pass on
// only the PROPAG bits.
inline int32_t signof(double x) { return x > 0.0 ? 1 : x < 0.0 ? -1 : 0; }

// Every result is the INTEGER -1, 0 or 1; hypercomplex values are signed on
// their cartesian components.
struct signum_rules {
    static uint32_t oninteger(monadic_context&, data* a, data* r) {
        int32_t n = a->Integer.number;
        return putinteger(r, n > 0 ? 1 : n < 0 ? -1 : 0, _NUMBER_, a->head.subdetail & PROPAG);
    }
    static uint32_t onreal(monadic_context&, data* a, data* r) {
        return putinteger(r, signof(a->Real.number), _NUMBER_, a->head.subdetail & PROPAG);
    }
    static uint32_t oncomplex(monadic_context&, data* a, data* r) {
        hyper<2> h = cartesianparts<2>(a);
        int32_t sign;
        // The imaginary part decides only when the real part is 0: parts 0 and -3 give -1, while 2
        // and -3 give 1.
        if (h.x[0] == 0.0 && h.x[1] == 0.0)
            sign = 0;
        else if (h.x[0] > 0.0 || (h.x[0] == 0.0 && h.x[1] > 0.0))
            sign = 1;
        else
            sign = -1;
        return putinteger(r, sign, _NUMBER_, a->head.subdetail & PROPAG);
    }
    static uint32_t onquaternion(monadic_context&, data* a, data* r) {
        hyper<4> h = cartesianparts<4>(a);
        auto sign = static_cast<int32_t>(csgnquat(h.x[0], h.x[1], h.x[2], h.x[3]));
        return putinteger(r, sign, _NUMBER_, a->head.subdetail & PROPAG);
    }
    static uint32_t onoctonion(monadic_context& c, data* a, data* r) {
        hyper<8> h = cartesianparts<8>(a);
        auto sign = static_cast<int32_t>(
            csgnocto(h.x[0], h.x[1], h.x[2], h.x[3], h.x[4], h.x[5], h.x[6], h.x[7]));
        // The sign is already settled from h, a local copy of the eight parts, when dropocto
        // receives the operand.
        dropocto(c, a);
        return putinteger(r, sign, _NUMBER_, a->head.subdetail & PROPAG);
    }
};

}  // namespace

void signum(pointer* sp, pointer* pc, pointer* quads) { MONADICS<signum_rules>(sp, pc, quads); }
