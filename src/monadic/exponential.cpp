// exponential.cpp: EXPONENTIAL.
#include "core/operationtable.h"
#include "monadic/engine.h"

namespace {

// A sine of the imaginary part (or of the norm of the vector part) snaps to
// 0 only where it is the rounding of an exact zero beside a nonzero multiple
// of pi (sineof), so that a small part keeps its small sine; a cosine below
// 1e-15 is 0. A quaternion or octonion whose vector part is zero has a real
// exponential and gives a REAL cell.
struct exponential_rules {
    static uint32_t oninteger(monadic_context&, data* a, data* r) {
        return putreal(r, std::exp(static_cast<double>(a->Integer.number)), _NUMBER_,
                       a->head.subdetail & NOTNAMED);
    }
    static uint32_t onreal(monadic_context&, data* a, data* r) {
        return putreal(r, std::exp(a->Real.number), _NUMBER_, a->head.subdetail & NOTNAMED);
    }
    // e = exp(a) times a cosine or a sine (and a part of the direction, u),
    // 0 for a part that is exactly 0 even when e has overflowed (its
    // exponential beyond the range keeps its zero). Where e has overflowed
    // but the product need not (a sine of 1e-300 beside an a of 1000), the
    // factors are multiplied by exp(a/4) four times.
    static double timese(double a, double e, double part, double u = 1.0) {
        if (part == 0.0) return part;
        if (!std::isinf(e) || std::isinf(a)) [[likely]]
            return part * e * u;
        const double quarter = std::exp(a / 4.0);
        return ((part * quarter) * (u * quarter)) * quarter * quarter;
    }

    static uint32_t oncomplex(monadic_context& c, data* a, data* r) {
        hyper<2> h = cartesianparts<2>(a);
        double k = zeroed(std::cos(h.x[1]));
        double s = sineof(h.x[1]);
        double e = std::exp(h.x[0]);
        hyper<2> result{{timese(h.x[0], e, k), timese(h.x[0], e, s)}};
        uint16_t subtype = hyperresult<2>(a->head.subtype, result);
        return puthyper<2>(c, a, r, result, subtype, a->head.subdetail & NOTNAMED);
    }
    // e (cos v + sin v u) for the norm v of the vector part and its
    // direction u, taken from the scaled vector parts (unitof), so that
    // neither a vector part beyond the range of the squares nor a
    // subnormal one loses its digits; the sine and cosine of a large v from
    // all of its digits (sinecosineofnorm).
    template <int N>
    static uint32_t onhyper(monadic_context& c, data* a, data* r) {
        hyper<N> h = cartesianparts<N>(a);
        double e = std::exp(h.x[0]);
        double sine, cosine, v;
        sinecosineofnorm(h.x + 1, N - 1, sine, cosine, v);
        if (v == 0.0) {
            if constexpr (N == 8) dropocto(c, a);
            return putreal(r, e, _NUMBER_, a->head.subdetail & PROPAG);
        }
        double unit[N - 1];
        unitof(h.x + 1, N - 1, unit);
        const double s = snappedsine(sine, v);
        hyper<N> result;
        result.x[0] = timese(h.x[0], e, zeroed(cosine));
        for (int i = 1; i < N; ++i) result.x[i] = unit[i - 1] == 0.0 ? unit[i - 1] : timese(h.x[0], e, s, unit[i - 1]);
        uint16_t subtype = hyperresult<N>(a->head.subtype, result);
        return puthyper<N>(c, a, r, result, subtype, a->head.subdetail & NOTNAMED);
    }
};

}  // namespace

void exponential(pointer* sp, pointer* pc, pointer* quads) { MONADICS<exponential_rules>(sp, pc, quads); }
