// naturallog.cpp: NATURALLOG.
#include "core/operationtable.h"
#include "monadic/engine.h"

namespace {

// Logarithms of 0 and of negative reals give the IEEE values; a quaternion or
// octonion with a zero vector part gives a REAL, or a COMPLEX for a negative
// real part. The logarithm of the magnitude is logmagnitudeof's (scaled
// beyond the range of the squares, from log1p beside 1), the angle atan2's,
// whose sign is that of the imaginary part however small it is.
struct naturallog_rules {
    static uint32_t oninteger(monadic_context&, data* a, data* r) {
        return putreal(r, std::log(static_cast<double>(a->Integer.number)), _NUMBER_,
                       a->head.subdetail & NOTNAMED);
    }
    static uint32_t onreal(monadic_context&, data* a, data* r) {
        return putreal(r, std::log(a->Real.number), _NUMBER_, a->head.subdetail & NOTNAMED);
    }
    static uint32_t oncomplex(monadic_context& c, data* a, data* r) {
        hyper<2> h = cartesianparts<2>(a);
        const complex_number logarithm = complexlog(h.x[0], h.x[1]);
        hyper<2> result{{logarithm.real, logarithm.imaginary}};
        uint16_t subtype = hyperresult<2>(a->head.subtype, result);
        return puthyper<2>(c, a, r, result, subtype, a->head.subdetail & NOTNAMED);
    }

    // The vector part of the logarithm: the angle a between the value and
    // its real axis along the direction u of the vector part, a u. Both come
    // from the vector parts scaled by a power of two, so that neither a part
    // beyond the range of the squares nor a subnormal one loses digits. Where
    // the vector part is small beside a positive real part, a is its norm v
    // over the real part c0, and a u is c / c0 times atan(v / c0) / (v / c0).
    // A NaN or infinite part is not scaled (fmax passes over a NaN, and the
    // largest of the others may be 0): IEEE arithmetic decides it.
    template <int N>
    static void vectorpart(const hyper<N>& h, hyper<N>& result) {
        constexpr int n = N - 1;
        const double c0 = h.x[0];
        double largest = 0.0;
        bool finite = std::isfinite(c0);
        for (int i = 1; i < N; ++i) {
            largest = std::fmax(largest, std::fabs(h.x[i]));
            finite &= std::isfinite(h.x[i]);
        }
        const int exponent = finite && largest > 0.0 ? std::ilogb(largest) : 0;
        double scaled[n], sum = 0.0;
        for (int i = 0; i < n; ++i) {
            scaled[i] = std::ldexp(h.x[i + 1], -exponent);
            sum += scaled[i] * scaled[i];
        }
        const double v = std::sqrt(sum), real = std::ldexp(c0, -exponent);
        if (c0 > 0.0 && real >= v) {
            const double ratio = v / real;
            const double f = ratio == 0.0 ? 1.0 : std::atan(ratio) / ratio;
            for (int i = 1; i < N; ++i) result.x[i] = f * (h.x[i] / c0);
            return;
        }
        const double angle = std::atan2(v, real);
        for (int i = 1; i < N; ++i) result.x[i] = angle * (scaled[i - 1] / v);
    }

    template <int N>
    static uint32_t onhyper(monadic_context& c, data* a, data* r) {
        hyper<N> h = cartesianparts<N>(a);
        uint16_t argumentsubtype = a->head.subtype;
        uint16_t subdetail = a->head.subdetail;
        double L = logmagnitudeof(h.x, N);
        double v = magnitudeof(h.x + 1, N - 1);
        if (v == 0.0) {
            if constexpr (N == 8) dropocto(c, a);
            if (h.x[0] < 0.0) {
                hyper<2> z{{L, PI}};
                uint16_t subtype = hyperresult<2>(argumentsubtype, z);
                return puthyper<2>(c, a, r, z, subtype, subdetail & NOTNAMED);
            }
            return putreal(r, L, _NUMBER_, subdetail & PROPAG);
        }
        hyper<N> result;
        result.x[0] = L;
        vectorpart<N>(h, result);
        uint16_t subtype = hyperresult<N>(argumentsubtype, result);
        return puthyper<N>(c, a, r, result, subtype, subdetail & NOTNAMED);
    }
};

}  // namespace

void naturallog(pointer* sp, pointer* pc, pointer* quads) { MONADICS<naturallog_rules>(sp, pc, quads); }
