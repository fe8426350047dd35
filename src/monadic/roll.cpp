// roll.cpp: ROLL.
#include "core/operationtable.h"
#include "monadic/roll.h"

namespace {

// 0 (and NaN) roll to NaN without a draw.
inline double rolled(double x) {
    // The comparison with 0.0 also holds for -0.0; a NaN equals nothing and needs its own test.
    if (x == 0.0 || std::isnan(x)) return NaN();
    return rollreal(x, monadicdraw());
}

struct roll_rules {
    static constexpr bool reads_io = true;
    static constexpr bool marks_probable = true;

    static uint32_t onascii(monadic_context&, data* a, data* r) { return putrandomcharacter(a, r); }
    static uint32_t oninteger(monadic_context&, data* a, data* r) {
        int32_t n = a->Integer.number;
        // An INTEGER cannot hold a NaN, so 0 gives a REAL while other integers stay integers. It
        // is marked _PROBABLE_ although nothing was drawn.
        if (n == 0) return putreal(r, NaN(), _NUMBER_, _PROBABLE_) | ISPROBABLE;
        return putinteger(r, rollinteger(n, monadicdraw()), _NUMBER_, _PROBABLE_) | ISPROBABLE;
    }
    static uint32_t onreal(monadic_context&, data* a, data* r) {
        return putreal(r, rolled(a->Real.number), _NUMBER_, _PROBABLE_) | ISPROBABLE;
    }
    template <int N>
    static uint32_t onhyper(monadic_context& c, data* a, data* r) {
        hyper<N> h = readhyper<N>(a);
        // Each component rolls with its own draw, and a zero one turns into NaN without touching
        // the others: 6i0 gives a rolled 6 beside a NaN.
        for (double& x : h.x) x = rolled(x);
        return puthyper<N>(c, a, r, h, _NUMBER_, _PROBABLE_) | ISPROBABLE;
    }
};

}  // namespace

void roll(pointer* sp, pointer* pc, pointer* quads) { MONADICS<roll_rules>(sp, pc, quads); }
