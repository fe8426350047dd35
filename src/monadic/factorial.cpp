// factorial.cpp: FACTORIAL.
#include "core/operationtable.h"
#include "monadic/engine.h"
#include "monadic/flooring.h"

namespace {

// n! for the integers whose factorial fits 32 bits; 13 ... 20 are never read.
constexpr int32_t factorials[21] = {1, 1, 2, 6, 24, 120, 720, 5040, 40320, 362880, 3628800,
                                    39916800, 479001600};

// The kernels leave their verdict in aplerr: 36 for a negative whole number,
// 130 next to a pole of the complex factorial.
inline void checkkernel(monadic_context& c) {
    if (aplerr != 0) monadicrefuse(c, aplerr);
}

// Quaternions and octonions have no factorial.
struct factorial_rules {
    static constexpr bool reads_ct = true;
    static constexpr uint32_t refuses_values = 1u << INTEGER | 1u << REAL | 1u << COMPLEX;

    static uint32_t oninteger(monadic_context& c, data* a, data* r) {
        int32_t n = a->Integer.number;
        if (n >= 0 && n <= 12) return putinteger(r, factorials[n], _NUMBER_, a->head.subdetail & PROPAG);
        double value = factor(static_cast<double>(n));
        checkkernel(c);
        return putreal(r, value, _NUMBER_, a->head.subdetail & PROPAG);
    }
    static uint32_t onreal(monadic_context& c, data* a, data* r) {
        double value = factor(a->Real.number);
        checkkernel(c);
        return putreal(r, value, _NUMBER_, a->head.subdetail & PROPAG);
    }
    static uint32_t oncomplex(monadic_context& c, data* a, data* r) {
        hyper<2> z = cartesianparts<2>(a);
        hyper<2> result;
        gammax(z.x, result.x, 1, c.QuadCT);
        checkkernel(c);
        return puthyper<2>(c, a, r, result, _NUMBER_, a->head.subdetail & PROPAG);
    }
};

}  // namespace

void factorial(pointer* sp, pointer* pc, pointer* quads) { withtolerancekept<factorial_rules>(sp, pc, quads); }
