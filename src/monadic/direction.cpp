// direction.cpp: DIRECTION, the unit value in the direction of each number.
#include "core/operationtable.h"
#include "monadic/engine.h"
#include "number/math.h"

namespace {

// Reals give their INTEGER sign; a polar value gets the magnitude 1, any other
// hypercomplex value is divided by its magnitude (0 divided by 0 gives NaN),
// the value scaled first where its squares leave the range of doubles
// (unitof), so that values beyond the largest double and subnormal ones keep
// their direction.
struct direction_rules {
    static uint32_t oninteger(monadic_context&, data* a, data* r) {
        int32_t n = a->Integer.number;
        return putinteger(r, n > 0 ? 1 : n < 0 ? -1 : 0, a->head.subtype, a->head.subdetail & NOTNAMED);
    }
    static uint32_t onreal(monadic_context&, data* a, data* r) {
        double x = a->Real.number;
        return putinteger(r, x > 0.0 ? 1 : x < 0.0 ? -1 : 0, a->head.subtype, a->head.subdetail & NOTNAMED);
    }
    template <int N>
    static uint32_t onhyper(monadic_context& c, data* a, data* r) {
        hyper<N> h = readhyper<N>(a);
        uint16_t subtype = a->head.subtype;
        uint16_t subdetail = a->head.subdetail;
        if (subtype == _POLAR_) {
            h.x[0] = 1.0;
            // The octonion is rebuilt and loses its name; the other two keep the cell's.
            return puthyper<N>(c, a, r, h, _POLAR_, N == 8 ? uint16_t(subdetail & NOTNAMED) : subdetail);
        }
        unitof(h.x, N, h.x);
        uint16_t resultsubtype;
        if constexpr (N == 8)
            resultsubtype = subtype & (_CARTESIAN_ | _POLAR_) ? subtype : uint16_t(_NUMBER_);
        else
            resultsubtype = subtype == _CARTESIAN_ ? uint16_t(_CARTESIAN_) : uint16_t(_NUMBER_);
        return puthyper<N>(c, a, r, h, resultsubtype, subdetail & NOTNAMED);
    }
};

}  // namespace

void direction(pointer* sp, pointer* pc, pointer* quads) { MONADICS<direction_rules>(sp, pc, quads); }
